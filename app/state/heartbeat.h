#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/sources/speed_test.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ClockTimer;
class ProviderContainer;
struct HeartbeatArgs;

// This device's presence, as the heartbeat reports it to the maker's service. The holders live
// for the process; screens and players stamp them.

// The label of the activity on screen (a tab's name, "Adding a playlist", a title).
extern const SettableProvider<std::optional<QString>> currentActivityProvider;

// What plays now; the player, the live preview and NowPlayingScope stamp it and clear it.
struct NowWatching
{
    QString label;     // the title other devices are shown
    qint64 atMs = 0;   // when it was stamped, epoch milliseconds
    std::optional<QString> playlistId;
    bool operator==(const NowWatching &) const = default;
};
extern const SettableProvider<std::optional<NowWatching>> nowWatchingProvider;

// The last connection measurement of this run.
extern const SettableProvider<std::optional<SpeedResult>> connStatsProvider;
extern const Provider<std::shared_ptr<SpeedTestService>> speedTestServiceProvider;

// The heartbeat's timers and the presence stamps; tests put a FakeClock here.
extern const Provider<Clock *> heartbeatClockProvider;

// Reports this device's presence to the maker's service while the root chain lives: every 25 s
// while something is watched, every 60 s otherwise, and at once when what is watched, the
// activity or the running recording changes. The service's answer may ask for a speed test,
// whose result goes out at once in a second heartbeat, and its close order (through
// RemoteClose's counter) runs the close action. Ticks never overlap: one that comes while
// another runs is dropped.
//
// The close action belongs to the floor above (the adult lock); it is exitApp() alone until
// set. UI thread only.
class HeartbeatHost : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    static constexpr std::chrono::seconds kWatchingPeriod{25};
    static constexpr std::chrono::seconds kQuietPeriod{60};
    // A stamp older than this counts as nothing watched.
    static constexpr std::chrono::seconds kFreshFor{100};
    // Without input for longer than this, and with nothing watched, the screen is "Idle".
    static constexpr std::chrono::seconds kIdleAfter{120};

    using CloseApp = std::function<void(ProviderContainer &)>;

    explicit HeartbeatHost(QObject *parent = nullptr);
    ~HeartbeatHost() override;

    void setCloseApp(CloseApp close);

    // The application is going away (aboutToQuit): no more ticks, and when something was
    // marked as watched, the mark goes and one last heartbeat says so (not awaited).
    void detach();

    // A tick is running.
    bool busy() const { return m_busy; }

    // The stamp when it is at most kFreshFor old at `nowMs`, else none.
    static std::optional<NowWatching> _freshWatching(const std::optional<NowWatching> &watching, qint64 nowMs);
    // The screen text sent with a heartbeat, given the watching text. Needs the container.
    std::optional<QString> _screenLabel(const std::optional<QString> &watching) const;
    // The playlist whose line the report describes: the stamp's playlist when it is another
    // than the active one and can be found, else the active one.
    QCoro::Task<std::optional<Playlist>> _linePlaylist(std::optional<QString> watchingPlaylistId,
                                                       std::optional<Playlist> active) const;
    // The line key of a playlist; none for a blank id or when it cannot be had.
    QCoro::Task<std::optional<QString>> _lineKeyForPlaylist(std::optional<QString> playlistId) const;

protected:
    void onAttached(ProviderContainer &container) override;

private:
    struct LineReport;

    void armTimer(bool watching);
    void _ping();
    QCoro::Task<void> beat();
    QCoro::Task<LineReport> lineReport(std::optional<Playlist> playlist) const;
    void _closeApp();

    Clock *m_clock = nullptr;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_busy = false;
    bool m_detached = false;
    CloseApp m_closeApp;
    int m_closeOrders = 0;
    ProviderSubscription m_watchingSub;
    ProviderSubscription m_activitySub;
    ProviderSubscription m_recordingSub;
    QMetaObject::Connection m_closeConnection;
    QMetaObject::Connection m_quitConnection;
    LifeGuard m_life;
};

// Names the current activity while it exists and gives the previous name back when it goes:
//
//     ActivityScope { label: "🎬 " + film.name }
//
// A scope that goes while a later one is in force leaves the later one's name alone.
class ActivityScope : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)

public:
    explicit ActivityScope(QObject *parent = nullptr);
    ~ActivityScope() override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);

Q_SIGNALS:
    void labelChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    QString m_label;
    // What was named before this scope, once it has named its own.
    std::optional<std::optional<QString>> m_previous;
};

// Marks its label as playing while it exists, for screens that play audio without a player of
// their own, and keeps the mark fresh by stamping it again every 45 s. When it goes it clears
// the mark only while the mark is still its own.
class NowPlayingScope : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)

public:
    static constexpr std::chrono::seconds kRestampPeriod{45};

    explicit NowPlayingScope(QObject *parent = nullptr);
    ~NowPlayingScope() override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);

Q_SIGNALS:
    void labelChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void stamp();

    QString m_label;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace zv
