#pragma once

#include "core/async/clock.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "data/models/shared_programme.h"
#include "features/friends/shared_programme_line.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The time the shared channel page reads the programme against; tests put a FakeClock here.
extern const Provider<Clock *> sharedChannelClockProvider;

// What the shared channel page shows, as one object QML hands to its controller. Owned by the
// route that shows the page.
class SharedChannelLaunch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by openSharedChannelScreen")

public:
    SharedChannelLaunch(LiveChannel channel, std::optional<QString> sharedBy, std::optional<SharedProgramme> programme,
                        QObject *parent = nullptr);

    const LiveChannel &channel() const { return m_channel; }
    const std::optional<QString> &sharedBy() const { return m_sharedBy; }
    const std::optional<SharedProgramme> &programme() const { return m_programme; }

private:
    LiveChannel m_channel;
    std::optional<QString> m_sharedBy;
    std::optional<SharedProgramme> m_programme;
};

// The page of a shared channel matched to one of the user's own: the channel, what was on when
// it was shared, Watch and the heart. The heart is the channel's favourite on its own playlist
// (the search that matched it may have looked in another playlist than the active one), the
// active one's only for a channel that names none. It follows the active playlist and the
// favourite state; the programme line is drawn against the clock as of each of those changes,
// nothing ticks. UI thread only.
class SharedChannelController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::SharedChannelLaunch *launch READ launch WRITE setLaunch NOTIFY launchChanged FINAL)
    // The page the controller acts for: Watch plays only while it is shown.
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString channelName READ channelName NOTIFY launchChanged FINAL)
    // The channel as the TV-set tile reads it.
    Q_PROPERTY(QVariantMap tileChannel READ tileChannel NOTIFY launchChanged FINAL)
    // The friend's name; empty for a sent share, and then no banner shows.
    Q_PROPERTY(QString sharedBy READ sharedBy NOTIFY launchChanged FINAL)
    Q_PROPERTY(bool hasProgramme READ hasProgramme NOTIFY launchChanged FINAL)
    Q_PROPERTY(zv::SharedProgrammeLineState *line READ line CONSTANT FINAL)
    // Where the heart is stored.
    Q_PROPERTY(QString favouritePlaylistId READ favouritePlaylistId NOTIFY stateChanged FINAL)
    // False while the favourite state loads.
    Q_PROPERTY(bool favourite READ favourite NOTIFY stateChanged FINAL)

public:
    explicit SharedChannelController(QObject *parent = nullptr);
    ~SharedChannelController() override;

    SharedChannelLaunch *launch() const { return m_launch; }
    void setLaunch(SharedChannelLaunch *launch);
    QObject *view() const { return m_view; }
    void setView(QObject *view);

    QString channelName() const;
    QVariantMap tileChannel() const;
    QString sharedBy() const;
    bool hasProgramme() const;
    SharedProgrammeLineState *line() const { return m_line; }
    QString favouritePlaylistId() const { return m_favouritePlaylistId; }
    bool favourite() const { return m_favourite; }

    Q_INVOKABLE void watch();
    Q_INVOKABLE void toggleFavourite();
    // The same, completing when done (tests).
    QCoro::Task<void> watchNow();
    QCoro::Task<void> toggleFavouriteNow();

Q_SIGNALS:
    void launchChanged();
    void viewChanged();
    void stateChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void bindState();
    void rebuild();

    QPointer<SharedChannelLaunch> m_launch;
    QPointer<QObject> m_view;
    SharedProgrammeLineState *m_line;
    QString m_favouritePlaylistId;
    bool m_favourite = false;
    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
