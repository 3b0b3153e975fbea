#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/player/player_launch.h"
#include "features/player/player_session.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class NavRoute;

// The full-screen player page's controller: it owns the page's session and stands for the
// page towards it (its route, its pop, later its controls and cards). The page makes it with
// the launch the player entry pushed and itself as `page`; the session starts once both are
// set and the controller is attached. UI thread only.
class PlayerScreenController : public zv::ContainerBoundController, public PlayerPage
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::PlayerLaunch *launch READ launch WRITE setLaunch NOTIFY launchChanged FINAL)
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged FINAL)
    Q_PROPERTY(zv::PlayerEngine *engine READ engine NOTIFY engineChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged FINAL)

public:
    explicit PlayerScreenController(QObject *parent = nullptr);
    ~PlayerScreenController() override;

    PlayerLaunch *launch() const { return m_launch; }
    void setLaunch(PlayerLaunch *launch);
    QQuickItem *page() const { return m_pageItem; }
    void setPage(QQuickItem *page);
    PlayerEngine *engine() const;
    QString title() const;
    bool hasError() const;
    QString errorCode() const;
    QString errorMessage() const;

    PlayerSession *session() const { return m_session.get(); }

    // Back and the close button: saves, stops and closes the page.
    Q_INVOKABLE void back();
    // The error card's retry.
    Q_INVOKABLE void retry();

    bool routeIsCurrent() const override;
    void popWith(std::optional<Playable> result) override;

Q_SIGNALS:
    void launchChanged();
    void pageChanged();
    void engineChanged();
    void stateChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void startWhenReady();
    NavRoute *route() const;
    bool resolveRoute();
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<PlayerLaunch> m_launch;
    QPointer<QQuickItem> m_pageItem;
    ProviderContainer *m_container = nullptr;
    std::unique_ptr<PlayerSession> m_session;
    QPointer<NavRoute> m_route;
    QMetaObject::Connection m_routeLookup;
};

} // namespace zv
