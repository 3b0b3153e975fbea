/*
 * Runs one full-screen player page from its first open to its disposal. start() takes the shared
 * holds (fullscreen, line lease, screen awake), builds and wires the engine, then goes to
 * openCurrent(), which resets the state of one open and leaves the engine call and its retries to
 * tryOpen(). The page can close while a coroutine is suspended, so code after a co_await tests the
 * life check before it touches members. exit() saves, stops the engine and pops the page;
 * dispose() gives the holds back and passes the engine to a detached task. A count shared by all
 * sessions tracks engines on their way out, and playerEnginesReleased() waits on it.
 */
#include "features/player/player_session.h"

#include "core/async/clock.h"
#include "core/async/settle_count.h"
#include "core/async/timeout.h"
#include "core/crash/scrub_secrets.h"
#include "core/reactive/provider_container.h"
#include "core/shell/decoder_barrier.h"
#include "core/shell/device_tier.h"
#include "core/shell/fullscreen_player.h"
#include "core/shell/screen_awake.h"
#include "core/text/high_res_rules.h"
#include "features/player/player_log.h"
#include "features/player/player_routes.h"
#include "player/player_fullscreen.h"
#include "player/player_services.h"
#include "state/cast_service_provider.h"
#include "state/line_arbiter.h"
#include "state/live/live_signals.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "state/subtitle_prefs.h"

#include <QUrl>

using namespace std::chrono;

namespace zv {

namespace {

// A path of this computer, as opposed to an address the engine fetches (http, rtmp, udp …).
std::optional<QString> localPathOf(const QString &url)
{
    if (url.startsWith(QLatin1String("file://")))
        return QUrl(url).toLocalFile();
    if (url.contains(QLatin1String("://")))
        return std::nullopt;
    return url;
}

QString describe(std::exception_ptr failure)
{
    // An exception_ptr can only be read by throwing it again. A null pointer, or a thrown object
    // that is no std::exception, ends at the fixed text below.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// Hands the engine its own end: disposal is bounded, and the page need not wait for it.
// Engines on their way out: left by the viewer, or being disposed.
SettleCount g_playerEnginesLeaving;

// `noted`: the engine was counted as leaving already.
void disposeDetached(std::unique_ptr<LiveSupervisable> engine, bool noted)
{
    // Without an engine there is nothing to wait for, but a leave counted by exit() must still be
    // settled, or waiters would stay blocked on it.
    if (!engine) {
        if (noted)
            g_playerEnginesLeaving.done();
        return;
    }
    // The task below calls done() once, so an engine that exit() has already counted must not be
    // added again.
    if (!noted)
        g_playerEnginesLeaving.add();
    // The engine goes in as a parameter, not a capture: the lambda object dies at the end of this
    // statement, while parameters live in the coroutine's frame until it finishes.
    auto task = [](LiveSupervisable *owned) -> QCoro::Task<void> {
        auto disposing = owned->dispose();
        co_await disposing;
        owned->deleteLater();
        // Settled only after dispose() has completed, so waiters are held for as long as the
        // engine may keep its connection.
        g_playerEnginesLeaving.done();
    }(engine.release());
    Q_UNUSED(task)
}

// Makes the settings row's always-on switch that of the subtitle choices; false while the row
// is still loading. A failed read counts as off.
bool takeSubtitleSwitch(SubtitlePrefs &prefs, const AsyncValue<std::optional<AppSetting>> &settings)
{
    if (settings.isLoading())
        return false;
    // An absent row is treated like a failed one: both leave the switch off.
    const std::optional<AppSetting> *row = settings.hasError() ? nullptr : settings.valueOrNull();
    prefs.setAlwaysOn(row && *row && (*row)->subtitlesEnabled);
    return true;
}

} // namespace

QCoro::Task<void> playerEnginesReleased()
{
    return g_playerEnginesLeaving.settled();
}

// Only binds references and copies; the holds are taken in start(). Members initialise in
// declaration order, which the list relies on: m_args before m_playable (args itself is moved from
// by then) and m_clock before the timers built on it.
PlayerSession::PlayerSession(ProviderContainer &ref, PlayerScreenArgs args, PlayerPage &page, QObject *parent)
    : QObject(parent), m_ref(ref), m_args(std::move(args)), m_page(page), m_clock(*ref.read(playerClockProvider)),
      m_playable(m_args.playable), m_pendingErrorTimer(m_clock), m_reconnectTimer(m_clock),
      m_reconnectResetTimer(m_clock), m_stallTimer(m_clock), m_lineCheckTimer(m_clock), m_catchupSeekTimer(m_clock),
      m_castPresenceTimer(m_clock)
{
}

PlayerSession::~PlayerSession()
{
    dispose();
}

qint64 PlayerSession::nowMs() const
{
    // Monotonic, so a change of the system time cannot bend intervals. The division truncates:
    // 1500900 µs gives 1500 ms.
    return m_clock.monotonicMicros() / 1000;
}

bool PlayerSession::holdsLineLease() const
{
    // The pointer stays set after a release, so having a lease object is not enough to hold the
    // line.
    return m_lineLease && !m_lineLease->released();
}

// --- Classification -------------------------------------------------------------------------

bool PlayerSession::isLiveNetwork() const
{
    return m_playable.kind == PlayKind::live && m_playable.isNetwork();
}

bool PlayerSession::isLocalFile() const
{
    // The recorder's relay runs on this machine, so its address counts as local whatever its
    // scheme.
    return !m_playable.isNetwork() || m_playable.isLocalRelay();
}

bool PlayerSession::dependsOnLine() const
{
    if (!isLocalFile())
        return true;
    // A recording watched through the local relay still holds the provider line.
    return m_playable.kind == PlayKind::live && m_playable.isLocalRelay();
}

bool PlayerSession::streamIsOnActiveLine() const
{
    // An item that names no playlist cannot be on another one, so it counts as being on the active
    // line.
    if (!m_playable.playlistId)
        return true;
    const auto active = m_ref.read(activePlaylistProvider);
    const std::optional<Playlist> *playlist = active.valueOrNull();
    // Two kinds of absence answer false here: no value available from the provider (null pointer)
    // and no active playlist (empty optional).
    return playlist && *playlist && (*playlist)->id == *m_playable.playlistId;
}

bool PlayerSession::isTooHighRes(const Playable &item) const
{
    if (item.kind == PlayKind::live || !item.isNetwork())
        return false;
    // Zero or less is taken as an unknown size and refuses nothing. With 1500 MB a high-resolution
    // film is turned down; with 1600 MB, or a reading of 0, it is tried.
    const int ram = DeviceTier::ramMb();
    if (ram <= 0 || ram >= 1600)
        return false;
    // The item's own flag wins; otherwise the text decides. The space keeps the last word of the
    // title apart from the first of the subtitle.
    return item.highRes || looksHighRes(item.title + u' ' + item.subtitle.value_or(QString()));
}

// --- Start ----------------------------------------------------------------------------------

void PlayerSession::start()
{
    if (m_started)
        return;
    m_started = true;
    // Has to be set before the first open: openCurrent() returns at once, and rebuild() emits
    // nothing, while the page is not mounted.
    m_mounted = true;

    setFullPlayerOpen(true);
    FullscreenPlayer::enter(this);
    // Remembers that exit is still owed, so that routeClosing() and dispose() between them call it
    // once.
    m_fullscreenHolderIn = true;
    m_ref.set(liveTabActiveProvider, false);

    m_playable = m_args.playable;
    m_zapContext = m_args.zap;
    m_episodeQueue = m_args.episodes;
    m_recordingLiveUrl = m_args.recordingLiveUrl;
    m_historyRepo = m_ref.read(historyRepositoryProvider);
    {
        // Not awaited: a stream whose tracks come first simply has no remembered choice yet.
        const std::shared_ptr<SubtitlePrefs> prefs = m_ref.read(subtitlePrefsProvider);
        prefs->load();
        // The settings row may still be on its way: its switch is taken when it comes, so
        // that every open from then on sees it.
        if (!takeSubtitleSwitch(*prefs, m_ref.read(settingsProvider)))
            m_settingsSub = m_ref.listen(settingsProvider,
                                         [this, prefs](const AsyncValue<std::optional<AppSetting>> *,
                                                       const AsyncValue<std::optional<AppSetting>> &next) {
                                             // Closes itself on the first settled value, be it a
                                             // row or an error. If none comes, dispose() closes
                                             // it.
                                             if (takeSubtitleSwitch(*prefs, next))
                                                 m_settingsSub.close();
                                         });
    }

    PlayerFullscreen::enter();
    m_pcFullscreenHeld = true;

    const bool network = m_playable.isNetwork();
    if (network) {
        // An older lease is given up before the new one is asked for, so the session does not
        // compete with itself for the line. Local items take no lease.
        if (m_lineLease)
            m_lineLease->release();
        m_lineLease = m_ref.read(lineArbiterProvider)->acquire(LineUser::playback, playKindName(m_playable.kind));
    }

    m_isRecordingFile = !network && m_playable.url.toLower().endsWith(QLatin1String(".ts"));
    m_tooHighRes = isTooHighRes(m_playable);
    if (m_isRecordingFile) {
        // Dropping a QCoro task does not cancel it: the probe runs on by itself, which is why it
        // carries its own life check.
        auto probing = probeRecordingDuration(m_playable.url);
        Q_UNUSED(probing)
    }

    qCDebug(lcPlayer).noquote() << QStringLiteral("XENGINE isNetwork=%1 mpvVod=false localRecording=%2 isNetworkLive=%3 "
                                                  "softwareFallback=%4 -> mpv (linux)")
                                       .arg(boolText(network), boolText(m_isRecordingFile), boolText(isLiveNetwork()),
                                            boolText(m_softwareFallback));

    MpvPlayerEngine::Config config;
    config.hwdec = m_ref.read(hardwareDecodingProvider) ? QStringLiteral("auto-safe") : QStringLiteral("no");
    config.isLive = isLiveNetwork();
    // A network film gets both this and the deep buffer; a live channel and a local file get
    // neither.
    config.networkVod = m_playable.kind != PlayKind::live && network;
    config.deepBuffer = config.networkVod;
    config.desktop = true;
    config.fullPlayer = true;
    config.clock = &m_clock;
    m_engine = m_ref.read(playerEngineFactoryProvider)(config);
    // Only a native-view engine could adopt a handed-over preview; none exists here.
    m_adoptHandoff = false;

    // Wired before the first open, so that no tick or error of that open is missed.
    wireEngine();

    auto opening = openCurrent({});
    Q_UNUSED(opening)
    m_page.scheduleHide();

    if (m_playable.kind != PlayKind::live)
        m_stallTimer.startPeriodic(3s, [this] { checkForStall(); });
    m_lineCheckTimer.startPeriodic(12s, [this] { checkLineTakenOver(); });

    m_screenAwake = std::make_unique<ScreenAwake>();
    m_screenAwake->hold(QStringLiteral("Playing video"));
    // Picture-in-picture has no facility on this desktop.
}

void PlayerSession::wireEngine()
{
    // Both connections are kept because the engine can outlive the session in its detached task;
    // dispose() cuts them before letting it go.
    m_tickSub = connect(m_engine.get(), &PlayerEngine::listenable, this, &PlayerSession::onEngineTick);
    m_errorSub = connect(m_engine.get(), &PlayerEngine::errorStream, this, &PlayerSession::onEngineError);
    m_page.applyVolume();
}

// --- Opening --------------------------------------------------------------------------------

QCoro::Task<void> PlayerSession::openCurrent(OpenOptions options)
{
    if (m_multiViewActive) {
        qCDebug(lcPlayer) << "_openCurrent BLOCKED — supervision suspended (Multi-View)";
        co_return;
    }
    if (m_exiting || !m_mounted)
        co_return;
    const auto alive = m_life.check();

    // A reopen that keeps the budget goes on from its present reconnect step. Any other open, such
    // as the error card's retry, starts again from step 0 and drops a reopen still waiting on the
    // timer.
    if (!options.keepReconnectBudget) {
        m_reconnectStep = 0;
        m_prerollReopens = 0;
        m_midPlayReopenAt.reset();
        m_reconnectTimer.cancel();
        m_reconnectResetTimer.cancel();
        m_stallCardClears = false;
    }

    // Such an item never reaches the engine. The flags are cleared here as well because this path
    // returns before the common reset, and the refusal must not inherit the previous item's state.
    if (m_tooHighRes) {
        m_historyThrottle.reset();
        m_healthFailureRecorded = false;
        m_sawFirstFrame = false;
        m_playbackBegan = false;
        m_page.keepControls();
        recordHealthFailure(QStringLiteral("unsupported_format"));
        m_error = PlayerError(QStringLiteral("unsupported_format"), QStringLiteral("Video resolution exceeds this device"));
        rebuild();
        // The error card must not pull the focus out of an open modal.
        if (!m_page.modalOpen())
            m_page.focusErrorCard();
        co_return;
    }

    if (m_ref.read(castServiceProvider) && castable()) {
        m_adoptHandoff = false;
        m_page.showControls();
        CastMediaRequest request;
        request.live = m_playable.kind == PlayKind::live;
        request.startAt = request.live ? Duration{0} : m_playable.startAt;
        request.subtitle = m_playable.shownSubtitle();
        request.title = m_playable.shownTitle();
        request.url = m_playable.url;
        // Raised before the wait, so the stall check and the silent reopen keep quiet while the
        // receiver answers. It stays up when the receiver accepts and is lowered on refusal.
        m_stoppedForCast = true;
        const PlayerCast cast = m_ref.read(playerCastProvider);
        auto casting = cast(m_ref, request);
        const bool started = co_await casting;
        if (!alive || !m_mounted || m_exiting)
            co_return;
        if (started) {
            setCasting(true);
            co_return;
        }
        // Refused there: it plays here.
        m_stoppedForCast = false;
    }
    // The item plays on this machine after all, so a casting screen left from an earlier open has
    // to go.
    if (m_casting)
        setCasting(false);

    m_historyThrottle.reset();
    reportTrendingPlay();
    stampPresence();
    recordLiveView();

    m_healthFailureRecorded = false;
    m_healthSuccessRecorded = false;
    m_sawFirstFrame = false;
    m_playbackBegan = false;
    m_subtitlePrefApplied = false;
    m_upNextShown = false;
    m_upNextDismissed = false;
    m_upNextLabel.reset();
    m_upNextFocus = 0;
    m_upNextCountdown = 20;
    m_firstFramePosition.reset();
    m_lastPosition = Duration{0};
    m_lastProgressAt.reset();
    // An error of the previous stream that was still waiting to be shown must not appear over the
    // new one.
    m_pendingErrorTimer.cancel();
    m_pendingError.reset();

    // A catch-up item begins at the wanted position by its address; the engine opens it at 0.
    const Duration start = resliceCatchup(options.resumeFrom ? *options.resumeFrom
                                                             : (m_playable.kind == PlayKind::live ? Duration{0}
                                                                                                  : m_playable.startAt));

    // dispose() marks the decoder as given up through the same barrier; an open soon after another
    // player closed waits here first. The page may be gone afterwards, hence the checks.
    auto barrier = DecoderBarrier::awaitDecoderRelease(m_clock);
    co_await barrier;
    if (!alive || !m_mounted || m_exiting)
        co_return;
    m_openRetries = 0;
    auto opening = tryOpen(start);
    co_await opening;
}

QCoro::Task<void> PlayerSession::tryOpen(Duration start)
{
    const auto alive = m_life.check();
    // Kept in a variable because C++ does not allow co_await inside a catch handler, and the retry
    // below has to sleep.
    std::exception_ptr failure;
    try {
        if (const std::optional<QString> path = localPathOf(m_playable.url)) {
            auto opening = m_engine->openLocalFile(*path, start);
            co_await opening;
        } else {
            OpenRequest request;
            request.url = m_playable.url;
            for (auto it = m_playable.headers.cbegin(); it != m_playable.headers.cend(); ++it)
                request.headers.append({it.key(), it.value()});
            request.uaFallback = m_playable.uaFallback;
            request.startPosition = start;
            // A re-sliced catch-up address cannot be asked for a position inside it.
            request.readToStart = m_playable.catchup && m_playable.catchup->streamStart();
            request.subtitles = m_playable.subtitles;
            auto opening = m_engine->open(request);
            co_await opening;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !m_mounted || m_exiting)
        co_return;
    if (!failure) {
        m_error.reset();
        rebuild();
        m_openRetries = 0;
        co_return;
    }
    // Reached with 3 on the fourth failure. The waits before the retries are 300, 1200 and 2700
    // ms, so the card appears after four tries and 4.2 s of waiting, plus the time of the tries
    // themselves.
    if (m_openRetries > 2) {
        showError(PlayerError(QStringLiteral("open_failed"), describe(failure), failure));
        recordHealthFailure(QStringLiteral("open_failed"));
        co_return;
    }
    const int n = ++m_openRetries;
    auto waiting = m_clock.sleep(milliseconds(n * n * 300));
    co_await waiting;
    if (!alive || !m_mounted || m_exiting)
        co_return;
    auto again = tryOpen(start);
    co_await again;
}

QCoro::Task<void> PlayerSession::retryOpen()
{
    // Read before openCurrent(), which sets m_lastPosition back to 0. A film that had reached 95 s
    // resumes there; one that made no progress passes no position and falls back to its startAt.
    const bool fromStart = m_playable.kind == PlayKind::live || m_lastPosition <= Duration{0};
    OpenOptions options;
    if (!fromStart)
        options.resumeFrom = m_lastPosition;
    m_error.reset();
    if (m_mounted)
        rebuild();
    m_page.showControls();
    auto opening = openCurrent(options);
    co_await opening;
}

// `url` is taken by value so that the coroutine owns its copy, even if the item on screen changes
// during the wait.
QCoro::Task<void> PlayerSession::probeRecordingDuration(QString url)
{
    const auto alive = m_life.check();
    m_isRecordingFile = true;
    m_damageSkips = 0;
    m_recordingDuration.reset();
    QVariantMap poster;
    try {
        auto asking = pcRecordingPoster(url);
        poster = co_await asking;
    } catch (...) {
        // The length is a refinement only: when the probe fails it stays unset and playback is not
        // touched.
        co_return;
    }
    if (!alive || !m_mounted)
        co_return;
    bool ok = false;
    const qint64 ms = poster.value(QStringLiteral("durationMs")).toLongLong(&ok);
    // A missing or non-numeric entry clears `ok`; zero and negative lengths are ignored as well.
    if (ok && ms > 0) {
        m_recordingDuration = milliseconds(ms);
        rebuild();
    }
}

// --- Application state ----------------------------------------------------------------------

void PlayerSession::didChangeAppLifecycleState(AppLifecycle state)
{
    if (m_casting || !m_mounted)
        return;
    if (state == AppLifecycle::paused) {
        // A second pause must not overwrite the saved position with that of an engine already
        // stopped.
        if (m_pausedInBackground || m_inPip)
            return;
        m_pausedInBackground = true;
        const Duration position = m_engine->position();
        // Live network streams keep no position, so they reopen without one; a film paused at
        // 12:30 comes back at 12:30.
        m_backgroundResumeAt = isLiveNetwork() ? std::nullopt : std::optional<Duration>(position);
        if (m_playable.tracksHistory() && position >= 1s)
            maybeRecordHistory(true);
        else if (m_playable.kind == PlayKind::live)
            pushCrossDeviceHistory(true);
        auto stopping = m_engine->stop();
        Q_UNUSED(stopping)
        return;
    }
    if (state == AppLifecycle::resumed && m_pausedInBackground) {
        m_pausedInBackground = false;
        const std::optional<Duration> resumeAt = std::exchange(m_backgroundResumeAt, std::nullopt);
        // Reopening would take the line back from the other device merely because the window
        // returned. The takeover card stays until the viewer acts.
        if (m_error && m_error->code() == QLatin1String("taken_over"))
            return;
        m_sawFirstFrame = false;
        m_playbackBegan = false;
        OpenOptions options;
        options.resumeFrom = resumeAt;
        auto opening = openCurrent(options);
        Q_UNUSED(opening)
    }
}

// --- Exit and disposal ----------------------------------------------------------------------

QCoro::Task<void> PlayerSession::exit()
{
    if (m_exiting || !m_started)
        co_return;
    // Set before the first wait, so a second Back finds the exit running and a suspended open
    // gives up when it resumes.
    m_exiting = true;
    const auto alive = m_life.check();
    m_reconnectTimer.cancel();
    clearPresence();

    const Duration position = m_engine->position();
    if (m_playable.tracksHistory() && position >= 1s) {
        const qint64 seconds = duration_cast<std::chrono::seconds>(position).count();
        try {
            // At most 3 s, so a slow store cannot keep the viewer on the page; a failed or
            // timed-out write does not stop the exit.
            auto writing = withTimeout(writeHistory(seconds), 3s, m_clock);
            co_await writing;
        } catch (...) {
        }
        if (!alive)
            co_return;
        maybeRecordHistory(true);
    } else if (m_playable.kind == PlayKind::live) {
        pushCrossDeviceHistory(true);
    }

    // Parking the engine for the preview needs the native-view engine: always stop here.
    auto stopping = m_engine->stop();
    co_await stopping;
    if (!alive)
        co_return;
    // A stopped core can hold its connection until it is disposed, after the page's fade; the
    // screen below waits for that before it opens a stream of its own.
    if (!m_engineLeavingNoted) {
        // Counted before the page is popped, so the screen below already finds this engine leaving
        // when it asks. The flag tells dispose() not to count it twice.
        g_playerEnginesLeaving.add();
        m_engineLeavingNoted = true;
    }

    restoreBrowseChrome();
    if (m_mounted) {
        // Only a live item is handed back, and only while this page is on top; whoever opened the
        // player then learns which channel was on last.
        const bool returnItem = m_page.routeIsCurrent() && m_playable.kind == PlayKind::live;
        m_page.popWith(returnItem ? std::optional<Playable>(m_playable) : std::nullopt);
    }
}

void PlayerSession::routeClosing()
{
    if (m_fullscreenHolderIn) {
        m_fullscreenHolderIn = false;
        FullscreenPlayer::exit(this);
    }
    // A page closed from outside (replaced by another player) lets go of its stream now, not
    // after its fade: on a line that allows one connection the two would overlap.
    if (!m_exiting)
        dispose();
}

void PlayerSession::restoreBrowseChrome()
{
    releasePcFullscreen();
}

void PlayerSession::releasePcFullscreen()
{
    // exit() and dispose() can both come through here; the flag pairs the one enter() with one
    // leave().
    if (!m_pcFullscreenHeld)
        return;
    m_pcFullscreenHeld = false;
    PlayerFullscreen::leave();
}

void PlayerSession::dispose()
{
    // routeClosing(), the page and the destructor may each call this: the first call does the
    // work. A session that was never started has taken nothing and gives nothing back.
    if (!m_started || m_disposed)
        return;
    m_disposed = true;
    setFullPlayerOpen(false);
    if (m_fullscreenHolderIn) {
        m_fullscreenHolderIn = false;
        FullscreenPlayer::exit(this);
    }
    if (m_lineLease)
        m_lineLease->release();
    // The timer callbacks capture this session, so they are cancelled before it can go away.
    m_pendingErrorTimer.cancel();
    m_reconnectTimer.cancel();
    m_reconnectResetTimer.cancel();
    m_stallTimer.cancel();
    m_lineCheckTimer.cancel();
    m_catchupSeekTimer.cancel();
    m_castPresenceTimer.cancel();
    if (m_screenAwake)
        m_screenAwake->release();
    releasePcFullscreen();
    disconnect(m_errorSub);
    disconnect(m_tickSub);
    m_settingsSub.close();

    // Must be read before the engine is moved out below; afterwards m_engine is null.
    const Duration position = m_engine ? m_engine->position() : Duration{0};
    if (m_playable.tracksHistory() && position > Duration{0}) {
        // Not awaited, because disposal also runs from the destructor and cannot suspend.
        auto writing = writeHistory(duration_cast<std::chrono::seconds>(position).count());
        Q_UNUSED(writing)
    }
    // Passes on whether exit() has counted this engine, and lowers the flag in the same step.
    disposeDetached(std::move(m_engine), std::exchange(m_engineLeavingNoted, false));
    if (!m_handedBack)
        DecoderBarrier::markDecoderDisposed(m_clock);
    if (!m_exiting)
        restoreBrowseChrome();
    clearPresence();
    // From here rebuild() is silent, and coroutines still suspended find their life check ended
    // and return without touching the session.
    m_mounted = false;
    m_life.reset();
}

void PlayerSession::rebuild()
{
    if (m_mounted)
        Q_EMIT changed();
}

} // namespace zv
