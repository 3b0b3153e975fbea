#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// What a catalogue shows in place of its content while the active playlist cannot be used: why
// (the provider does not answer, refuses the line, or the line expired), a recheck that works
// the health out afresh, and, when the provider does not answer and other playlists exist, a
// dialog to make another playlist active. The health itself is not kept here: the view follows
// it, so a recheck that heals the playlist lets the screen put its content back. UI thread only.
class PlaylistExpiredEmptyState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // The element the switch dialog opens over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(zv::PlaylistExpiredEmptyState::Health health READ health NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool checking READ checking NOTIFY checkChanged FINAL)
    Q_PROPERTY(bool rechecked READ rechecked NOTIFY checkChanged FINAL)
    // The switch dialog's rows in list order: {playlistId, name, active}.
    Q_PROPERTY(QVariantList switchRows READ switchRows NOTIFY rowsChanged FINAL)
    // The row that takes the focus: the first that is not the active playlist.
    Q_PROPERTY(int switchFocusRow READ switchFocusRow NOTIFY rowsChanged FINAL)

public:
    enum class Health { Ok, Expired, Refused, Unreachable };
    Q_ENUM(Health)

    // The longest wait for the account's new answer, and for the service's status.
    static constexpr int kAccountWaitMs = 12'000;
    static constexpr int kStatusWaitMs = 10'000;

    explicit PlaylistExpiredEmptyState(QObject *parent = nullptr);
    ~PlaylistExpiredEmptyState() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    Health health() const { return m_health; }
    QString title() const;
    QString message() const;
    bool canSwitch() const { return m_health == Health::Unreachable && m_switchRows.size() > 1; }
    bool checking() const { return m_checking; }
    bool rechecked() const { return m_rechecked; }
    QVariantList switchRows() const { return m_switchRows; }
    int switchFocusRow() const { return m_switchFocusRow; }

    // Starts a recheck; nothing while one runs.
    Q_INVOKABLE void recheck();
    // Opens the switch dialog; nothing with one playlist or none, or while it is open.
    Q_INVOKABLE void switchPlaylist();
    // The dialog's row: a playlist id. The dialog closes itself after it.
    Q_INVOKABLE void choose(const QString &playlistId);

    // The whole recheck; completes when checking is off again.
    QCoro::Task<void> runRecheck();
    // The whole switch: the dialog, the answer and making the playlist active.
    QCoro::Task<void> pickPlaylist();

Q_SIGNALS:
    void viewChanged();
    void textsChanged();
    void checkChanged();
    void rowsChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void setChecking(bool checking, bool rechecked);

    QPointer<QQuickItem> m_view;
    Health m_health = Health::Ok;
    bool m_checking = false;
    bool m_rechecked = false;
    QVariantList m_switchRows;
    int m_switchFocusRow = -1;
    bool m_dialogOpen = false;
    std::optional<QString> m_choice;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
