#include "state/heartbeat.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/crash/crash_log.h"
#include "core/reactive/provider_container.h"
#include "core/shell/desktop_exit.h"
#include "core/shell/remote_close.h"
#include "data/line_id.h"
#include "data/repositories/playlist_repository.h"
#include "data/repositories/zelvonet_repository.h"
#include "state/cross_device_history.h"
#include "state/maker_service.h"
#include "state/playlist_health.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcHeartbeat, "zv.state.heartbeat")

const QString kHome = QStringLiteral("Home");

QString healthName(PlaylistHealth health)
{
    switch (health) {
    case PlaylistHealth::ok:
        return QStringLiteral("ok");
    case PlaylistHealth::expired:
        return QStringLiteral("expired");
    case PlaylistHealth::refused:
        return QStringLiteral("refused");
    case PlaylistHealth::unreachable:
        return QStringLiteral("unreachable");
    }
    return QStringLiteral("ok");
}

// The host of a server address, which may lack its scheme; empty when there is none.
QString hostOfServer(const QString &server)
{
    if (server.isEmpty())
        return {};
    const QUrl url(server.contains(QLatin1String("://")) ? server : QStringLiteral("http://") + server);
    return url.isValid() ? url.host() : QString();
}

QString playlistLabel(const QString &name, const QString &host)
{
    if (host.isEmpty())
        return name;
    if (name.isEmpty())
        return host;
    return name + QStringLiteral(" · ") + host;
}

QString okOrEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("EMPTY") : QStringLiteral("ok");
}

} // namespace

const SettableProvider<std::optional<QString>> currentActivityProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("currentActivityProvider");
const SettableProvider<std::optional<NowWatching>> nowWatchingProvider =
    SettableProvider<std::optional<NowWatching>>(std::optional<NowWatching>()).named("nowWatchingProvider");
const SettableProvider<std::optional<SpeedResult>> connStatsProvider =
    SettableProvider<std::optional<SpeedResult>>(std::optional<SpeedResult>()).named("connStatsProvider");
const Provider<std::shared_ptr<SpeedTestService>> speedTestServiceProvider =
    Provider<std::shared_ptr<SpeedTestService>>([](Ref &) { return std::make_shared<SpeedTestService>(); })
        .named("speedTestServiceProvider");
const Provider<Clock *> heartbeatClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("heartbeatClockProvider");

// --- HeartbeatHost ---------------------------------------------------------------------------

// What one heartbeat says about the line in use.
struct HeartbeatHost::LineReport
{
    std::optional<QString> playlist;
    std::optional<QString> lineKey;
    std::optional<QString> lineScope;
};

HeartbeatHost::HeartbeatHost(QObject *parent)
    : ContainerBoundController(parent)
    , m_closeApp([](ProviderContainer &) { exitApp(); })
{
}

HeartbeatHost::~HeartbeatHost()
{
    QObject::disconnect(m_closeConnection);
    QObject::disconnect(m_quitConnection);
}

void HeartbeatHost::setCloseApp(CloseApp close)
{
    m_closeApp = std::move(close);
}

void HeartbeatHost::onAttached(ProviderContainer &container)
{
    m_clock = container.read(heartbeatClockProvider);
    m_timer = std::make_unique<ClockTimer>(*m_clock);
    m_detached = false;
    armTimer(container.read(nowWatchingProvider).has_value());

    m_watchingSub = container.listen(nowWatchingProvider, [this](const std::optional<NowWatching> *previous,
                                                                 const std::optional<NowWatching> &next) {
        if (m_detached)
            return;
        const bool was = previous && previous->has_value();
        if (was != next.has_value())
            armTimer(next.has_value());
        const std::optional<QString> before = was ? std::optional<QString>((*previous)->label) : std::nullopt;
        const std::optional<QString> after = next ? std::optional<QString>(next->label) : std::nullopt;
        if (before != after)
            _ping();
    });
    m_activitySub = container.listen(currentActivityProvider, [this](const std::optional<QString> *previous,
                                                                     const std::optional<QString> &next) {
        if (!m_detached && (!previous || *previous != next))
            _ping();
    });
    m_recordingSub = container.listen(activeRecordingProvider, [this](const std::optional<ActiveRecording> *previous,
                                                                      const std::optional<ActiveRecording> &next) {
        const bool was = previous && previous->has_value();
        if (!m_detached && was != next.has_value())
            _ping();
    });

    QObject::disconnect(m_closeConnection);
    m_closeOrders = RemoteClose::requested().value();
    m_closeConnection = connect(&RemoteClose::requested(), &ObservableBase::changed, this, [this] {
        const int orders = RemoteClose::requested().value();
        const bool more = orders > m_closeOrders;
        m_closeOrders = orders;
        if (more)
            _closeApp();
    });
    if (!m_quitConnection && QCoreApplication::instance())
        m_quitConnection = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &HeartbeatHost::detach);
}

void HeartbeatHost::armTimer(bool watching)
{
    if (!m_timer)
        return;
    m_timer->startPeriodic(watching ? kWatchingPeriod : kQuietPeriod, [this] { _ping(); });
}

void HeartbeatHost::detach()
{
    m_detached = true;
    if (m_timer)
        m_timer->cancel();
    ProviderContainer *scope = container();
    if (!scope || scope->isDisposed() || !scope->read(nowWatchingProvider))
        return;
    scope->set(nowWatchingProvider, std::optional<NowWatching>());
    auto sending = [](std::shared_ptr<ZelvonetRepository> service) -> QCoro::Task<void> {
        auto beating = service->heartbeat(HeartbeatArgs{});
        co_await std::move(beating);
    }(scope->read(zelvonetRepositoryProvider));
    Q_UNUSED(sending)
}

void HeartbeatHost::_closeApp()
{
    ProviderContainer *scope = container();
    if (!scope || scope->isDisposed())
        return;
    m_closeApp(*scope);
}

void HeartbeatHost::_ping()
{
    ProviderContainer *scope = container();
    if (!scope || scope->isDisposed() || m_detached)
        return;
    refreshCrossDeviceHistoryIfStale(*scope);
    if (m_busy)
        return;
    m_busy = true;
    auto ticking = beat();
    Q_UNUSED(ticking)
}

std::optional<NowWatching> HeartbeatHost::_freshWatching(const std::optional<NowWatching> &watching, qint64 nowMs)
{
    if (!watching || nowMs - watching->atMs > std::chrono::milliseconds(kFreshFor).count())
        return std::nullopt;
    return watching;
}

std::optional<QString> HeartbeatHost::_screenLabel(const std::optional<QString> &watching) const
{
    ProviderContainer *scope = container();
    if (!scope)
        return std::nullopt;
    if (const std::optional<ActiveRecording> recording = scope->read(activeRecordingProvider))
        return QStringLiteral("● Recording: ") + recording->title;
    const std::optional<QString> activity = scope->read(currentActivityProvider);
    if (activity && *activity != kHome)
        return activity;
    if (!watching || watching->isEmpty()) {
        const qint64 lastInput = scope->read(lastInteractionAtProvider).toMSecsSinceEpoch();
        if (m_clock->nowMs() - lastInput > std::chrono::milliseconds(kIdleAfter).count())
            return QStringLiteral("Idle");
    }
    return activity;
}

QCoro::Task<std::optional<Playlist>> HeartbeatHost::_linePlaylist(std::optional<QString> watchingPlaylistId,
                                                                  std::optional<Playlist> active) const
{
    const QString id = watchingPlaylistId.value_or(QString());
    if (id.isEmpty() || (active && active->id == id))
        co_return active;
    ProviderContainer *scope = container();
    if (!scope)
        co_return active;
    try {
        const std::shared_ptr<PlaylistRepository> playlists = scope->read(playlistRepositoryProvider);
        auto finding = playlists->byId(id);
        std::optional<Playlist> found = co_await std::move(finding);
        if (found)
            co_return found;
    } catch (...) {
    }
    co_return active;
}

QCoro::Task<std::optional<QString>> HeartbeatHost::_lineKeyForPlaylist(std::optional<QString> playlistId) const
{
    const QString id = playlistId.value_or(QString()).trimmed();
    ProviderContainer *scope = container();
    if (id.isEmpty() || !scope)
        co_return std::nullopt;
    const std::shared_ptr<PlaylistRepository> playlists = scope->read(playlistRepositoryProvider);
    auto keying = playlists->lineKeyOf(id);
    std::optional<QString> key = co_await std::move(keying);
    co_return key;
}

QCoro::Task<HeartbeatHost::LineReport> HeartbeatHost::lineReport(std::optional<Playlist> playlist) const
{
    LineReport report;
    ProviderContainer *scope = container();
    if (!playlist || !scope)
        co_return report;
    const QString server = playlist->serverUrl.value_or(QString()).trimmed();
    const QString host = hostOfServer(server);
    report.playlist = playlistLabel(playlist->name, host);

    QString user = playlist->username.value_or(QString());
    QString m3u = playlist->m3uUrl.value_or(QString());
    std::optional<LineId> line;
    try {
        const std::shared_ptr<PlaylistRepository> playlists = scope->read(playlistRepositoryProvider);
        auto resolving = playlists->resolveXtreamConfig(*playlist);
        const std::optional<XtreamConfig> config = co_await std::move(resolving);
        QString lineServer = config && !config->base.isEmpty() ? config->base : server;
        if (config) {
            user = config->username;
        } else {
            auto reading = playlists->getCreds(playlist->id);
            const std::optional<XtreamCreds> creds = co_await std::move(reading);
            const QString stored = creds && creds->m3uUrl ? creds->m3uUrl->trimmed() : QString();
            if (!stored.isEmpty()) {
                lineServer = stored;
                m3u = stored;
            }
        }
        line = lineIdFor(lineServer, config ? config->username : QString());
    } catch (...) {
        line.reset();
    }
    if (line && !line->key.isEmpty()) {
        report.lineKey = line->key;
        report.lineScope = line->scope;
        qCDebug(lcHeartbeat).noquote() << QStringLiteral("LINEKEY ok — ") + line->key.left(8) + QStringLiteral("… type=")
                                              + playlist->type + QStringLiteral(" scope=") + line->scope;
    } else {
        qCDebug(lcHeartbeat).noquote() << QStringLiteral("LINEKEY null — host=") + okOrEmpty(host) + QStringLiteral(" user=")
                                              + okOrEmpty(user) + QStringLiteral(" m3u=") + okOrEmpty(m3u)
                                              + QStringLiteral(" type=") + playlist->type;
    }
    co_return report;
}

QCoro::Task<void> HeartbeatHost::beat()
{
    const LifeCheck alive = m_life.check();
    // The scope after a wait; none when the host or its container went meanwhile.
    const auto resumed = [this, &alive]() -> ProviderContainer * {
        if (!alive)
            return nullptr;
        ProviderContainer *scope = container();
        if (!scope || scope->isDisposed()) {
            m_busy = false;
            return nullptr;
        }
        return scope;
    };
    try {
        ProviderContainer *scope = container();
        const std::optional<NowWatching> watching = _freshWatching(scope->read(nowWatchingProvider), m_clock->nowMs());
        const std::optional<QString> watchingText = watching ? std::optional<QString>(watching->label) : std::nullopt;
        const std::optional<SpeedResult> lastSpeed = scope->read(connStatsProvider);
        const AsyncValue<std::optional<Playlist>> activeValue = scope->read(activePlaylistProvider);
        const std::optional<Playlist> active = activeValue.valueOrNull() ? *activeValue.valueOrNull() : std::nullopt;

        auto choosing = _linePlaylist(watching ? watching->playlistId : std::nullopt, active);
        const std::optional<Playlist> playlist = co_await std::move(choosing);
        if (!resumed())
            co_return;
        auto describing = lineReport(playlist);
        const LineReport line = co_await std::move(describing);
        if (!(scope = resumed()))
            co_return;

        const std::optional<ActiveRecording> recording = scope->read(activeRecordingProvider);
        const QList<ActiveRecording> running = scope->read(activeRecordingsProvider);
        std::optional<QString> recordingLineKey;
        if (recording) {
            auto keying = _lineKeyForPlaylist(recording->playlistId);
            recordingLineKey = co_await std::move(keying);
            if (!resumed())
                co_return;
        }
        QStringList recordingLineKeys;
        for (const ActiveRecording &each : running) {
            auto keying = _lineKeyForPlaylist(each.playlistId);
            const std::optional<QString> key = co_await std::move(keying);
            if (!resumed())
                co_return;
            if (key && !key->isEmpty() && !recordingLineKeys.contains(*key))
                recordingLineKeys.append(*key);
        }

        scope = container();
        std::optional<qint64> expires;
        const AsyncValue<std::optional<XtreamAccount>> account = scope->read(activePlaylistAccountProvider);
        if (account.valueOrNull() && *account.valueOrNull())
            expires = (*account.valueOrNull())->expiryEpoch();
        const PlaylistHealth health = scope->read(playlistHealthProvider);
        const std::optional<QString> probeFailure = PlaylistRepository::lastProbeReason();
        const std::optional<QString> reachFailure = PlaylistRepository::lastReachFailure();
        const bool refused = health == PlaylistHealth::refused || health == PlaylistHealth::expired;
        const std::optional<QString> probeError =
            refused ? (probeFailure ? probeFailure : reachFailure) : (reachFailure ? reachFailure : probeFailure);

        HeartbeatArgs args;
        args.watching = watchingText;
        args.recording = recording ? std::optional<QString>(recording->title) : std::nullopt;
        args.screen = _screenLabel(watchingText);
        args.playlist = line.playlist;
        args.lineKey = line.lineKey;
        args.lineScope = line.lineScope;
        args.recordingLineKey = recordingLineKey;
        args.recordingLineKeys = recordingLineKeys;
        args.playlistExpires = expires;
        args.playlistHealth = healthName(health);
        args.probeError = probeError;
        if (lastSpeed) {
            args.downKbps = lastSpeed->downKbps();
            if (lastSpeed->latencyMs)
                args.rttMs = *lastSpeed->latencyMs;
        }

        const std::shared_ptr<ZelvonetRepository> service = scope->read(zelvonetRepositoryProvider);
        auto sending = service->heartbeat(args);
        const bool speedTestAsked = co_await std::move(sending);
        if (!(scope = resumed()))
            co_return;
        if (!speedTestAsked) {
            m_busy = false;
            co_return;
        }

        const std::shared_ptr<SpeedTestService> speedTest = scope->read(speedTestServiceProvider);
        auto measuring = speedTest->measure();
        const std::optional<SpeedResult> measured = co_await std::move(measuring);
        if (!(scope = resumed()))
            co_return;
        if (!measured) {
            m_busy = false;
            co_return;
        }
        scope->set(connStatsProvider, measured);

        const std::optional<NowWatching> fresh = _freshWatching(scope->read(nowWatchingProvider), m_clock->nowMs());
        const std::optional<QString> freshText = fresh ? std::optional<QString>(fresh->label) : std::nullopt;
        HeartbeatArgs second;
        second.watching = freshText;
        second.recording = args.recording;
        second.screen = _screenLabel(freshText);
        second.playlist = args.playlist;
        second.lineKey = args.lineKey;
        second.lineScope = args.lineScope;
        second.recordingLineKey = args.recordingLineKey;
        second.recordingLineKeys = args.recordingLineKeys;
        second.playlistExpires = args.playlistExpires;
        second.downKbps = measured->downKbps();
        if (measured->latencyMs)
            second.rttMs = *measured->latencyMs;
        // Its answer is not acted on, so one order runs at most one test.
        const std::shared_ptr<ZelvonetRepository> reporter = scope->read(zelvonetRepositoryProvider);
        auto reporting = reporter->heartbeat(second);
        co_await std::move(reporting);
        if (alive)
            m_busy = false;
    } catch (...) {
        if (alive)
            m_busy = false;
        CrashLog::record(QStringLiteral("heartbeat"), std::current_exception(), QString());
    }
}

// --- ActivityScope ---------------------------------------------------------------------------

ActivityScope::ActivityScope(QObject *parent) : ContainerBoundController(parent) {}

ActivityScope::~ActivityScope()
{
    ProviderContainer *scope = container();
    if (!scope || !m_previous)
        return;
    // After the element is gone, so a scope that replaces this one has named its own first.
    QPointer<ProviderContainer> guard(scope);
    QTimer::singleShot(0, scope, [guard, label = m_label, previous = *m_previous] {
        if (!guard || guard->isDisposed())
            return;
        if (guard->read(currentActivityProvider) == std::optional<QString>(label))
            guard->set(currentActivityProvider, previous);
    });
}

void ActivityScope::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    const QString old = m_label;
    m_label = label;
    Q_EMIT labelChanged();
    ProviderContainer *scope = container();
    if (scope && m_previous && scope->read(currentActivityProvider) == std::optional<QString>(old))
        scope->set(currentActivityProvider, std::optional<QString>(m_label));
}

void ActivityScope::onAttached(ProviderContainer &container)
{
    if (!m_previous)
        m_previous = container.read(currentActivityProvider);
    container.set(currentActivityProvider, std::optional<QString>(m_label));
}

// --- NowPlayingScope -------------------------------------------------------------------------

NowPlayingScope::NowPlayingScope(QObject *parent) : ContainerBoundController(parent) {}

NowPlayingScope::~NowPlayingScope()
{
    m_timer.reset();
    ProviderContainer *scope = container();
    if (!scope)
        return;
    QPointer<ProviderContainer> guard(scope);
    QTimer::singleShot(0, scope, [guard, label = m_label] {
        if (!guard || guard->isDisposed())
            return;
        const std::optional<NowWatching> now = guard->read(nowWatchingProvider);
        if (now && now->label == label)
            guard->set(nowWatchingProvider, std::optional<NowWatching>());
    });
}

void NowPlayingScope::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    Q_EMIT labelChanged();
    if (container())
        stamp();
}

void NowPlayingScope::onAttached(ProviderContainer &container)
{
    m_timer = std::make_unique<ClockTimer>(*container.read(heartbeatClockProvider));
    m_timer->startPeriodic(kRestampPeriod, [this] {
        ProviderContainer *scope = this->container();
        if (!scope)
            return;
        const std::optional<NowWatching> now = scope->read(nowWatchingProvider);
        if (now && now->label == m_label)
            stamp();
    });
    stamp();
}

void NowPlayingScope::stamp()
{
    ProviderContainer *scope = container();
    if (!scope || !m_timer)
        return;
    scope->set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{m_label, m_timer->clock().nowMs(), std::nullopt}));
}

} // namespace zv
