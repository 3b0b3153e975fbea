/*
 * Plays one live preview and decides when it may open, when it has failed and when it must give
 * way. start() creates an engine and runStart() waits for earlier engines to let go, asks whether
 * the line is in use and opens the URL; the first frame makes the player ready, while an error or
 * time-out leads to failStart() and timed re-opens. Periodic checks then look for a taken line and
 * a frozen picture. Coroutines test the life guard and the generation or URL again after a wait,
 * because the channel may have changed meanwhile. Engines leave through detach() and then
 * teardown(), which runs on without the player.
 */
#include "features/live/live_preview_player.h"

#include "core/async/clock.h"
#include "core/async/settle_count.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "core/shell/decoder_barrier.h"
#include "features/player/player_routes.h"
#include "player/live_handoff.h"
#include "player/player_services.h"
#include "state/heartbeat.h"
#include "state/home/home_hero_preview.h"
#include "state/line_arbiter.h"
#include "state/live/live_clock.h"
#include "state/live/live_signals.h"
#include "state/maker_service.h"
#include "state/playlist_health.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QTimer>

using namespace std::chrono;

namespace zv {

Q_LOGGING_CATEGORY(lcLivePreview, "zv.live.preview")

namespace {

// Points at the newest engine without owning it, and empties itself if that engine is deleted.
// File-wide, so code without access to the player can reach the running preview.
QPointer<PlayerEngine> g_activePreviewEngine;
std::optional<FreeLineAnswer> g_lastFreeLineAnswer;
// Counts engines between the start of their disposal and its end; previewEnginesReleased() waits
// on it.
SettleCount g_previewEnginesLeaving;

constexpr auto kStartLimit = 15s;
constexpr auto kFreezePeriod = 3s;
constexpr auto kLineCheckPeriod = 12s;
constexpr auto kHeroLineCheckPeriod = 5s;
constexpr auto kClaimPeriod = 10s;
constexpr auto kStampPeriod = 45s;
constexpr auto kLineAnswerLimit = 3000ms;
constexpr auto kFreshFreeAnswer = 5s;
// Stall thresholds, checked every 3s. If successive checks see the picture stuck for 2s, 5s and
// 8s, the first does nothing, the second asks about the line and the third reloads, without asking
// again because 7s have not passed.
constexpr auto kStallAskAt = 4s;
constexpr auto kStallAskGap = 7s;
constexpr auto kStallReloadAt = 7s;
constexpr auto kReloadGap = 8s;
constexpr int kMaxHardReloads = 3;
constexpr auto kRecordingEndedReopen = 2s;
// Input older than this keeps the preview from claiming the line.
constexpr qint64 kIdleSecondsBeforeClaim = 90;

// Stands in when a busy answer carries no watcher name.
const QString kAnotherDevice = QStringLiteral("Another device");

QString livePreviewBool(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> livePreviewName(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

const Provider<LivePreviewEngineFactory> livePreviewEngineFactoryProvider =
    Provider<LivePreviewEngineFactory>([](Ref) -> LivePreviewEngineFactory {
        return [](const MpvPlayerEngine::Config &config) -> std::unique_ptr<PlayerEngine> {
            return std::make_unique<MpvPlayerEngine>(config);
        };
    }).named("livePreviewEngineFactoryProvider");

const SettableProvider<std::optional<QString>> livePreviewChannelRequestProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("livePreviewChannelRequestProvider");

PlayerEngine *activePreviewEngine()
{
    return g_activePreviewEngine.data();
}

QCoro::Task<void> previewEnginesReleased()
{
    return g_previewEnginesLeaving.settled();
}

std::optional<FreeLineAnswer> lastFreeLineAnswer()
{
    return g_lastFreeLineAnswer;
}

void setLastFreeLineAnswer(std::optional<FreeLineAnswer> answer)
{
    g_lastFreeLineAnswer = std::move(answer);
}

// An answer serves once: a match is used up even when it is too old, while one for another URL
// stays. Given at 1.0s and taken at 5.5s, its age of 4.5s is within 5s and gives true; a second
// call gives false. A negative age counts as stale.
bool takeLineAnsweredFree(const QString &url, const Clock &clock)
{
    if (!g_lastFreeLineAnswer || g_lastFreeLineAnswer->url != url)
        return false;
    const std::int64_t age = clock.monotonicMicros() - g_lastFreeLineAnswer->atMicros;
    g_lastFreeLineAnswer.reset();
    return age >= 0 && age <= duration_cast<microseconds>(kFreshFreeAnswer).count();
}

// An engine taken off the player, with its subscriptions, on its way out.
struct LivePreviewPlayer::Detached
{
    std::unique_ptr<PlayerEngine> engine;
    QMetaObject::Connection tick;
    QMetaObject::Connection error;
    bool parked = false;
};

LivePreviewPlayer::LivePreviewPlayer(QObject *parent) : ContainerBoundController(parent) {}

LivePreviewPlayer::~LivePreviewPlayer()
{
    dispose();
}

// --- Inputs ---------------------------------------------------------------------------------

void LivePreviewPlayer::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (!m_container || m_disposed)
        return;
    // A view changes the channel's inputs one binding at a time; the restart waits for the
    // turn to end so it reads the new channel's playlist and headers, not the old ones.
    if (!m_restartQueued) {
        // Several URL changes in one turn share a single restart. A change from A to B and back to
        // A restarts nothing, since m_startedUrl still equals m_url when the timer fires.
        m_restartQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_restartQueued = false;
            if (shown() && m_startedUrl != m_url)
                restartForUrl();
        });
    }
}

// Stores without restarting: the stream keeps the headers it was opened with, and runStart() reads
// these at the next open.
void LivePreviewPlayer::setHeaders(const QVariantMap &headers)
{
    if (headers == m_headers)
        return;
    m_headers = headers;
    Q_EMIT headersChanged();
}

// Takes effect at the next open, like the headers.
void LivePreviewPlayer::setUaFallback(bool on)
{
    if (on == m_uaFallback)
        return;
    m_uaFallback = on;
    Q_EMIT uaFallbackChanged();
}

void LivePreviewPlayer::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    Q_EMIT labelChanged();
}

void LivePreviewPlayer::setPlaylistId(const QString &id)
{
    if (id == m_playlistId)
        return;
    m_playlistId = id;
    Q_EMIT playlistIdChanged();
}

void LivePreviewPlayer::setHero(bool on)
{
    if (on == m_hero)
        return;
    m_hero = on;
    Q_EMIT heroChanged();
}

void LivePreviewPlayer::setAllowHandoffAdoption(bool on)
{
    if (on == m_allowAdoption)
        return;
    m_allowAdoption = on;
    Q_EMIT allowHandoffAdoptionChanged();
}

// --- What the view shows --------------------------------------------------------------------

LivePreviewPlayer::DisplayState LivePreviewPlayer::displayState() const
{
    // Tested before m_failed because showTakenAndTearDown() sets both, and the notice has to win
    // over the plain failure.
    if (m_takenBy)
        return m_takenRecording ? DisplayState::RecordingNotice : DisplayState::WatcherNotice;
    if (m_failed)
        return DisplayState::Failed;
    return m_ready ? DisplayState::Playing : DisplayState::Loading;
}

// A stream without a playlist id counts as being on the active line; one with an id needs an
// attached container to compare against.
bool LivePreviewPlayer::streamIsOnActiveLine() const
{
    if (m_playlistId.isEmpty())
        return true;
    return m_container && activePlaylistIdOf(m_container->read(activePlaylistProvider)) == m_playlistId;
}

QString LivePreviewPlayer::failureKey() const
{
    // The blocked message needs the playlist to be active still, so switching playlists after the
    // probe brings back the general text.
    if (m_blocked && streamIsOnActiveLine())
        return QStringLiteral("err_blocked_short");
    return QStringLiteral("unable_to_play");
}

QString LivePreviewPlayer::noticeTitle() const
{
    if (!m_takenBy)
        return {};
    // The name comes from another device: joined, never formatted into.
    return *m_takenBy + (m_takenRecording ? QStringLiteral(" is recording") : QStringLiteral(" is watching"));
}

QString LivePreviewPlayer::noticeHint() const
{
    if (!m_takenBy)
        return {};
    return m_takenRecording ? QStringLiteral("Watch here and the recording will stop")
                            : QStringLiteral("Only one device at a time");
}

bool LivePreviewPlayer::holdsLease() const
{
    return m_lease && !m_lease->released();
}

void LivePreviewPlayer::changed()
{
    // A player on its way out tells its view nothing more.
    if (m_disposed)
        return;
    Q_EMIT stateChanged();
    // The engine signal goes out just when the visible engine differs from the last one announced,
    // so ordinary state changes do not make the view rebind its video.
    if (videoEngine() != m_shownEngine) {
        m_shownEngine = videoEngine();
        Q_EMIT videoEngineChanged();
    }
}

void LivePreviewPlayer::setNotice(const LineBusyAnswer &answer)
{
    m_takenBy = answer.watcher.isEmpty() ? kAnotherDevice : answer.watcher;
    // An empty recording name becomes "none", which is how displayState() tells a watcher from a
    // recorder.
    m_takenRecording = livePreviewName(answer.recording);
}

// --- Life -----------------------------------------------------------------------------------

void LivePreviewPlayer::onAttached(ProviderContainer &container)
{
    // On a second attach the old run is shut down while m_container still points at the old
    // container, so its handoff and claim are withdrawn there.
    if (m_container)
        shutDown();
    m_disposed = false;
    m_container = &container;
    // The clock comes first because every timer below is built on it; shutDown() also takes a set
    // clock as the sign that the timers exist.
    m_clock = container.read(liveClockProvider);
    m_startTimer = std::make_unique<ClockTimer>(*m_clock);
    m_retryTimer = std::make_unique<ClockTimer>(*m_clock);
    m_freezeTimer = std::make_unique<ClockTimer>(*m_clock);
    m_claimTimer = std::make_unique<ClockTimer>(*m_clock);
    m_stampTimer = std::make_unique<ClockTimer>(*m_clock);
    m_lineCheckTimer = std::make_unique<ClockTimer>(*m_clock);
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->listen(activeRecordingsProvider, [this](const QList<ActiveRecording> *before, const QList<ActiveRecording> &now) {
        // The first call has no earlier list, so a missing one is passed on as such rather than as
        // an empty list.
        onRecordingsChanged(pcARecordingEnded(before ? std::optional(*before) : std::nullopt, now));
    });
    publishHandoff();
    if (!m_url.isEmpty())
        start();
}

void LivePreviewPlayer::dispose()
{
    if (m_disposed)
        return;
    // Set before shutting down, so changed() stays silent and a view being destroyed gets no
    // signals.
    m_disposed = true;
    shutDown();
}

void LivePreviewPlayer::shutDown()
{
    // No clock means the player was never attached: there are no timers, engine or claim to let
    // go.
    if (!m_clock)
        return;
    withdrawHandoff();
    m_retryTimer->cancel();
    m_startTimer->cancel();
    m_freezeTimer->cancel();
    releaseLine();
    m_lineCheckTimer->cancel();
    // The order is detach, tell the view, then dispose. The view hears of the change while the
    // engine still exists, and the player no longer holds it by the time disposal begins.
    Detached old = detach();
    clearShownState();
    teardownDetached(std::move(old), *m_clock);
    m_ref.reset();
    m_life.reset();
}

void LivePreviewPlayer::clearShownState()
{
    m_retryIndex = 0;
    m_ready = false;
    m_failed = false;
    m_blocked = false;
    m_takenBy.reset();
    m_takenRecording.reset();
    m_videoAttached = false;
    // Forgetting the started URL lets a later setUrl() to the same address count as a restart.
    m_startedUrl.clear();
    changed();
}

void LivePreviewPlayer::publishHandoff()
{
    // The hero preview publishes no handle.
    if (m_hero || !m_container)
        return;
    if (m_url.isEmpty()) {
        withdrawHandoff();
        return;
    }
    // The handle names the URL that plays; a new channel gets a new handle.
    m_handoff = std::make_shared<LivePreviewHandoff>(m_url);
    m_container->set(livePreviewHandoffProvider, m_handoff);
}

void LivePreviewPlayer::withdrawHandoff()
{
    // Cleared just when the provider still holds this player's own handle; a newer preview's
    // handle is left in place.
    if (m_container && m_handoff && m_container->read(livePreviewHandoffProvider) == m_handoff)
        m_container->set(livePreviewHandoffProvider, std::shared_ptr<LivePreviewHandoff>());
    m_handoff.reset();
}

// Swaps the stream after a URL change: everything tied to the old channel is stopped and cleared
// before the new handle is published and a new engine starts. An empty URL ends after the
// clean-up.
void LivePreviewPlayer::restartForUrl()
{
    Detached old = detach();
    m_startTimer->cancel();
    releaseLine();
    m_lineCheckTimer->cancel();
    m_retryTimer->cancel();
    clearShownState();
    teardownDetached(std::move(old), *m_clock);
    publishHandoff();
    if (m_url.isEmpty()) {
        // The freeze timer is stopped just on this path; otherwise start() arms it again through
        // startTimeout().
        m_freezeTimer->cancel();
        return;
    }
    start();
}

// Moves the engine and its connections out in one step, leaving the player empty, so a new engine
// can be created while the old one is still being disposed of.
LivePreviewPlayer::Detached LivePreviewPlayer::detach()
{
    Detached detached{std::move(m_engine), std::exchange(m_tickSub, {}), std::exchange(m_errorSub, {}), m_parked};
    m_engine.reset();
    return detached;
}

// Uses its arguments and the file's statics but no member, so it can finish after the player
// itself is gone.
QCoro::Task<void> LivePreviewPlayer::teardown(Detached detached, Clock &clock)
{
    if (!detached.engine)
        co_return;
    PlayerEngine *engine = detached.engine.release();
    // Cleared just if it still names this engine: a restart may already have put a newer one
    // there.
    if (g_activePreviewEngine == engine)
        g_activePreviewEngine.clear();
    QObject::disconnect(detached.tick);
    QObject::disconnect(detached.error);
    // Counted before the first wait, so anyone asking from now on waits for this engine too.
    g_previewEnginesLeaving.add();
    auto disposing = engine->dispose();
    co_await disposing;
    // Marks the moment the decoder was let go, which awaitDecoderRelease() relies on before the
    // next open. A parked engine does not mark it.
    if (!detached.parked)
        DecoderBarrier::markDecoderDisposed(clock);
    engine->deleteLater();
    g_previewEnginesLeaving.done();
}

void LivePreviewPlayer::teardownDetached(Detached detached, Clock &clock)
{
    // The coroutine starts at once and QCoro lets it run on when the task object is dropped.
    auto tearing = teardown(std::move(detached), clock);
    Q_UNUSED(tearing)
}

std::shared_ptr<ZelvonetRepository> LivePreviewPlayer::service() const
{
    return m_container->read(zelvonetRepositoryProvider);
}

// --- Start ----------------------------------------------------------------------------------

void LivePreviewPlayer::start()
{
    // A new start wipes an earlier notice or failure, so the view goes back to loading.
    if (noticeShowing() || m_failed) {
        m_takenBy.reset();
        m_takenRecording.reset();
        m_failed = false;
        m_blocked = false;
    }
    // Remembered so the queued check in setUrl() can tell whether this URL has been started
    // already.
    m_startedUrl = m_url;
    // Nothing is ever parked for a libmpv engine; the answer is always none.
    if (!m_hero && m_allowAdoption)
        Q_UNUSED(LiveHandoff::take(m_url));

    MpvPlayerEngine::Config config;
    config.hwdec = m_container->read(hardwareDecodingProvider) ? QStringLiteral("auto-safe") : QStringLiteral("no");
    config.isLive = true;
    config.desktop = true;
    config.clock = m_clock;
    m_engine = m_container->read(livePreviewEngineFactoryProvider)(config);
    // Each start takes a new number. A coroutine still waiting from an earlier start carries the
    // old one and stops at its next isCurrent() test instead of touching the new engine.
    const quint64 generation = ++m_generation;
    g_activePreviewEngine = m_engine.get();
    // Set before the URL opens, so a muted preview does not begin with sound.
    applyVolume();
    m_tickSub = connect(m_engine.get(), &PlayerEngine::listenable, this, &LivePreviewPlayer::onTick);
    m_errorSub = connect(m_engine.get(), &PlayerEngine::errorStream, this, &LivePreviewPlayer::onEngineError);
    // Armed before the line is asked about, so a start that hangs while waiting also ends in a
    // failure after 15s.
    startTimeout();
    changed();

    // The hero does not look at the stored answer, which also leaves it unused for the live
    // preview.
    const bool knownFree = !m_hero && takeLineAnsweredFree(m_url, *m_clock);
    auto starting = runStart(generation, knownFree);
    Q_UNUSED(starting)
}

QCoro::Task<LineBusyAnswer> LivePreviewPlayer::askLine(bool probing, bool bounded)
{
    const std::shared_ptr<ZelvonetRepository> repository = service();
    Clock &limitClock = *m_clock;
    LineBusyQuery query;
    query.playlistId = m_playlistId;
    query.probing = probing;
    LineBusyAnswer answer;
    try {
        // A start or re-open waits at most 3s for the answer, since the picture depends on it. The
        // background checks pass false and wait as long as the request takes.
        if (bounded) {
            auto asking = withTimeout(repository->lineBusy(query), kLineAnswerLimit, limitClock);
            answer = co_await asking;
        } else {
            auto asking = repository->lineBusy(query);
            answer = co_await asking;
        }
    } catch (...) {
        // A time-out or a failure reads as a free line.
        answer = LineBusyAnswer{};
    }
    co_return answer;
}

QCoro::Task<void> LivePreviewPlayer::runStart(quint64 generation, bool knownFree)
{
    const auto alive = m_life.check();
    LineBusyAnswer answer;
    // The player that just closed may still hold its connection.
    if (knownFree) {
        auto barrier = DecoderBarrier::awaitDecoderRelease(*m_clock);
        co_await barrier;
        auto playerGone = playerEnginesReleased();
        co_await playerGone;
        if (!alive || !isCurrent(generation))
            co_return;
    } else {
        // The question is sent before the two waits and read after them, so they overlap: a 2s
        // answer and a 1s decoder wait cost about 2s, not 3s.
        auto question = askLine(false, true);
        auto barrier = DecoderBarrier::awaitDecoderRelease(*m_clock);
        co_await barrier;
        auto playerGone = playerEnginesReleased();
        co_await playerGone;
        if (!alive || !isCurrent(generation))
            co_return;
        answer = co_await question;
        if (!alive || !isCurrent(generation))
            co_return;
    }

    // What holds a start back depends on the preview: any busy answer stops the hero, but a live
    // preview stops just for a recording. A line that is merely being watched does not prevent a
    // live start.
    if (answer.busy && !(answer.recording.isEmpty() && !m_hero)) {
        // Without cancelling these, the 15s limit would turn the notice into a failure.
        m_startTimer->cancel();
        m_freezeTimer->cancel();
        m_lineCheckTimer->cancel();
        // The engine is stopped but kept, unlike in showTakenAndTearDown(), where it is torn down.
        auto stopping = m_engine->stop();
        Q_UNUSED(stopping)
        setNotice(answer);
        qCDebug(lcLivePreview).noquote() << QStringLiteral("PREVIEW line held at start — \"%1\"").arg(m_label);
        changed();
        co_return;
    }

    if (m_hero) {
        // The old lease goes back first, so the hero does not compete with itself for the line.
        if (m_lease)
            m_lease->release();
        // A refusal leaves no lease and does not stop the preview.
        m_lease = m_container->read(lineArbiterProvider)->acquire(LineUser::preview, m_label);
    }
    // The video view enters the tree before the URL opens: libmpv waits for its render context.
    m_videoAttached = true;
    changed();
    // A zero wait returns to the event loop once, giving the view a turn to react to the signal.
    // The attached flag is tested again afterwards because that turn may have taken the video
    // away.
    auto frame = timerWait(0ms);
    co_await frame;
    if (!alive || !isCurrent(generation) || !m_videoAttached)
        co_return;

    OpenRequest request;
    request.url = m_url;
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.headers.append({it.key(), it.value().toString()});
    request.uaFallback = m_uaFallback;
    auto opening = m_engine->open(std::move(request));
    // Armed a second time so the 15s count from the open: time spent on the decoder and the line
    // does not shorten the wait for a picture.
    startTimeout();
    try {
        co_await opening;
    } catch (...) {
        // Failures arrive on the error stream.
    }
}

void LivePreviewPlayer::applyVolume()
{
    if (!m_engine)
        return;
    // The hero keeps a mute flag of its own, muted until the user asks for sound.
    const SettableProvider<bool> &mutedFlag =
        m_mutedProvider ? *m_mutedProvider : m_hero ? homeHeroMutedProvider : livePreviewMutedProvider;
    const bool muted = m_container->read(mutedFlag);
    try {
        // Called at start and again at the first picture, so a mute change made while loading is
        // honoured.
        auto setting = m_engine->setVolume(muted ? 0 : 100);
        Q_UNUSED(setting)
    } catch (...) {
    }
}

void LivePreviewPlayer::startTimeout()
{
    m_startTimer->start(kStartLimit, [this] {
        if (shown() && !m_ready)
            failStart();
    });
    m_freezeTimer->startPeriodic(kFreezePeriod, [this] { checkFreeze(); });
    // The reload allowance belongs to one opening; a new one gets all three again.
    m_hardReloads = 0;
    m_lastHardReloadAt.reset();
    // Left alone when running, so the second call during a start does not push the next line check
    // back.
    if (!m_lineCheckTimer->isActive())
        m_lineCheckTimer->startPeriodic(m_hero ? kHeroLineCheckPeriod : kLineCheckPeriod, [this] { checkLineTaken(); });
}

void LivePreviewPlayer::onTick()
{
    // Acts once per opening, on the first rendered frame. m_failed is not tested: a picture that
    // arrives after the time-out still turns the failure into playing.
    if (!shown() || !m_engine || m_ready || !m_engine->hasRenderedFirstFrame())
        return;
    m_ready = true;
    m_failed = false;
    m_blocked = false;
    m_takenBy.reset();
    m_takenRecording.reset();
    applyVolume();
    // After a picture, a later failure begins with the shortest delay again.
    m_retryIndex = 0;
    startClaimingLine();
    qCDebug(lcLivePreview).noquote() << QStringLiteral("PREVIEW first picture — \"%1\"").arg(m_label);
    changed();
}

void LivePreviewPlayer::onEngineError(const std::optional<PlayerError> &error)
{
    // A cleared error, or one after the picture: the engine heals and the watchdog watches.
    if (!error || m_ready || !shown())
        return;
    failStart();
}

void LivePreviewPlayer::failStart()
{
    m_failed = true;
    changed();
    // The probe runs beside the retry. If it finds the delivery blocked before the delay ends,
    // reopenIsStale() makes the waiting retry do nothing.
    auto probing = probeDelivery();
    Q_UNUSED(probing)
    scheduleRetry();
}

// --- Line taken -----------------------------------------------------------------------------

void LivePreviewPlayer::checkLineTaken()
{
    // With a failure or notice on screen no picture is using the line, so there is nothing to give
    // up.
    if (!shown() || m_failed)
        return;
    auto asking = askLineTaken(m_generation);
    Q_UNUSED(asking)
}

QCoro::Task<void> LivePreviewPlayer::askLineTaken(quint64 generation)
{
    const auto alive = m_life.check();
    auto question = askLine(false, false);
    const LineBusyAnswer answer = co_await question;
    // The state is tested again after the answer: the stream may have failed or been replaced
    // while the question was under way.
    if (!alive || !isCurrent(generation) || m_failed || m_parked || !answer.busy)
        co_return;
    showTakenAndTearDown(answer);
}

void LivePreviewPlayer::showTakenAndTearDown(const LineBusyAnswer &answer)
{
    m_freezeTimer->cancel();
    m_lineCheckTimer->cancel();
    releaseLine();
    // Set together with the notice so the line check and the claim timer stay idle; displayState()
    // still shows the notice.
    m_failed = true;
    setNotice(answer);
    qCDebug(lcLivePreview).noquote() << QStringLiteral("PREVIEW line taken — \"%1\"").arg(m_label);
    Detached taken = detach();
    m_videoAttached = false;
    changed();
    teardownDetached(std::move(taken), *m_clock);
}

// --- Freeze watchdog ------------------------------------------------------------------------

void LivePreviewPlayer::checkFreeze()
{
    if (!shown() || !m_engine || m_parked)
        return;
    auto checking = runFreezeCheck(m_generation);
    Q_UNUSED(checking)
}

QCoro::Task<void> LivePreviewPlayer::runFreezeCheck(quint64 generation)
{
    const auto alive = m_life.check();
    PlayerEngine *engine = m_engine.get();
    const std::optional<Duration> stalledFor = engine->pictureStalledFor();
    // At one check every 3s this logs about once in 30s.
    if (++m_checkTicks % 10 == 0) {
        const QString stalled = stalledFor ? QString::number(duration_cast<seconds>(*stalledFor).count()) : QStringLiteral("null");
        qCDebug(lcLivePreview).noquote() << QStringLiteral("PREVIEW check: ready=%1 failed=%2 playing=%3 buffering=%4 stalledFor=%5s")
                                               .arg(livePreviewBool(m_ready), livePreviewBool(m_failed),
                                                    livePreviewBool(engine->isPlaying()), livePreviewBool(engine->buffering()),
                                                    stalled);
    }
    // The watchdog looks after a picture that has been seen and is wanted. Before the first frame
    // the start limit applies, and a paused engine is not frozen.
    if (!m_ready || (m_failed && noticeShowing()) || !engine->wantsToPlay())
        co_return;

    // Compared for difference, not for growth, so a frame counter that starts over after a reload
    // also counts as recovery.
    if (m_hardReloads > 0 && engine->renderedFrames() != m_framesAtReload) {
        qCDebug(lcLivePreview).noquote() << QStringLiteral("preview freeze: recovered — frames advanced to %1%2")
                                               .arg(engine->renderedFrames())
                                               .arg(m_failed ? QStringLiteral(" (clearing a stale failure)") : QString());
        m_hardReloads = 0;
        m_framesAtReload = 0;
        // Frames moving again disprove a failure set when the reloads ran out, so the picture
        // comes back without a new start.
        if (m_failed) {
            m_failed = false;
            changed();
        }
    }
    if (m_failed || !stalledFor)
        co_return;
    Duration stall = *stalledFor;
    // An ended stream cannot recover by waiting, so its stall is raised to the reload threshold:
    // stuck for 1s counts as 7s, and this same check may ask and reload.
    if (engine->ended() && stall < kStallReloadAt)
        stall = kStallReloadAt;

    const std::int64_t now = m_clock->monotonicMicros();
    // Another device taking the line looks like a freeze, so that is asked before reloading. The
    // gap keeps the 3s checks from asking each time.
    if (stall >= kStallAskAt && (!m_lastBusyAskAt || now - *m_lastBusyAskAt >= microseconds(kStallAskGap).count())) {
        m_lastBusyAskAt = now;
        auto question = askLine(false, false);
        const LineBusyAnswer answer = co_await question;
        if (!alive || !isCurrent(generation) || m_parked)
            co_return;
        if (answer.busy) {
            showTakenAndTearDown(answer);
            co_return;
        }
    }

    if (stall >= kStallReloadAt) {
        // Read again because the question above may have taken a while.
        const std::int64_t at = m_clock->monotonicMicros();
        // Gives a reload time to show a picture. With checks every 3s, a picture that stays stuck
        // is reloaded at about 0s, 9s and 18s, and declared failed at about 27s.
        if (m_lastHardReloadAt && at - *m_lastHardReloadAt < microseconds(kReloadGap).count())
            co_return;
        if (m_hardReloads < kMaxHardReloads) {
            ++m_hardReloads;
            m_lastHardReloadAt = at;
            // The count before the reload is what the next checks compare with to notice recovery.
            m_framesAtReload = m_engine->renderedFrames();
            qCDebug(lcLivePreview).noquote() << QStringLiteral("preview freeze: picture stuck %1s%2 — HARD reload %3/%4")
                                                   .arg(duration_cast<seconds>(stall).count())
                                                   .arg(m_engine->ended() ? QStringLiteral(" (the source ENDED the stream)") : QString())
                                                   .arg(m_hardReloads)
                                                   .arg(kMaxHardReloads);
            auto reloading = m_engine->reloadLive(true);
            co_await reloading;
        } else {
            m_failed = true;
            changed();
        }
    } else if (m_hardReloads == 0) {
        m_framesAtReload = 0;
    }
}

// --- Presence -------------------------------------------------------------------------------

void LivePreviewPlayer::startClaimingLine()
{
    // The claim is tried on a 10s timer instead of at the first picture, so flicking through
    // channels does not announce each one.
    m_claimTimer->startPeriodic(kClaimPeriod, [this] {
        if (!shown() || m_failed || m_claimed)
            return;
        const QDateTime lastInput = m_container->read(lastInteractionAtProvider);
        const qint64 idle = (m_clock->nowMs() - lastInput.toMSecsSinceEpoch()) / 1000;
        // Whole seconds, strictly more: 90 idle seconds still claim, 91 do not. The timer keeps
        // running, so the claim follows once somebody uses the app again.
        if (idle > kIdleSecondsBeforeClaim) {
            qCDebug(lcLivePreview).noquote() << QStringLiteral("CLAIM skipped — idle %1s (auto-resume)").arg(idle);
            return;
        }
        m_claimed = true;
        // The label is kept as claimed, because m_label may already name the next channel when the
        // claim is released.
        m_claimedLabel = m_label;
        qCDebug(lcLivePreview).noquote() << QStringLiteral("CLAIM line — \"%1\"").arg(m_label);
        stampWatching();
        // The stamp is renewed every 45s with a fresh time for as long as the claim lasts.
        m_stampTimer->startPeriodic(kStampPeriod, [this] {
            if (shown() && m_claimed)
                stampWatching();
        });
    });
}

void LivePreviewPlayer::stampWatching()
{
    if (!shown())
        return;
    NowWatching watching;
    watching.label = m_claimedLabel;
    watching.atMs = m_clock->nowMs();
    watching.playlistId = livePreviewName(m_playlistId);
    m_container->set(nowWatchingProvider, std::optional<NowWatching>(watching));
}

// Stops claiming and gives back both holds, the hero's lease and the presence stamp. Calling it
// again does nothing more, since the lease and the claimed flag are cleared.
void LivePreviewPlayer::releaseLine()
{
    m_claimTimer->cancel();
    m_stampTimer->cancel();
    if (m_lease) {
        m_lease->release();
        m_lease.reset();
    }
    if (!m_claimed)
        return;
    m_claimed = false;
    if (m_parked || !m_container)
        return;
    // Only this preview's own stamp is cleared: a newer preview may have stamped meanwhile.
    QPointer<ProviderContainer> container = m_container;
    const QString key = m_claimedLabel;
    // Runs in a later turn and captures the container and label but not the player, which may be
    // gone by then. With the container as context, the call is dropped if the container is
    // destroyed first.
    QTimer::singleShot(0, container.data(), [container, key] {
        if (!container)
            return;
        const std::optional<NowWatching> now = container->read(nowWatchingProvider);
        if (now && now->label == key)
            container->set(nowWatchingProvider, std::optional<NowWatching>());
    });
}

// --- Re-opens -------------------------------------------------------------------------------

void LivePreviewPlayer::scheduleRetry()
{
    // An active timer ends the call here, so repeated errors neither use up several delays nor
    // push the pending re-open back.
    if (m_hero || !shown() || m_ready || !m_failed || m_parked || noticeShowing() || m_retryTimer->isActive())
        return;
    static const QList<seconds> loopbackDelays{2s, 4s, 8s, 15s};
    static const QList<seconds> providerDelays{8s, 30s};
    // A loopback address gets re-opens after 2s, 4s, 8s and 15s; any other gets two, after 8s and
    // 30s. After the last one the failure stays on screen.
    const QList<seconds> &delays = isLoopbackStreamUrl(m_url) ? loopbackDelays : providerDelays;
    if (m_retryIndex >= delays.size()) {
        qCDebug(lcLivePreview).noquote()
            << QStringLiteral("PREVIEW pc: no picture after %1 re-open(s) — keeping the placeholder").arg(m_retryIndex);
        return;
    }
    const seconds delay = delays[m_retryIndex];
    ++m_retryIndex;
    const QString reason = QStringLiteral("no picture, try %1").arg(m_retryIndex);
    // The URL is captured by value, so a retry meant for the previous channel is recognised as
    // stale.
    m_retryTimer->start(delay, [this, url = m_url, reason] {
        auto reopening = reopen(url, reason);
        Q_UNUSED(reopening)
    });
}

// Tells whether the reason for a re-open is gone: another URL, a picture, a blocked delivery or a
// notice. Asked before the line question and again after it.
bool LivePreviewPlayer::reopenIsStale(const QString &url) const
{
    return !shown() || m_url != url || m_parked || m_ready || !m_failed || m_blocked || noticeShowing();
}

QCoro::Task<void> LivePreviewPlayer::reopen(QString url, QString reason)
{
    const auto alive = m_life.check();
    if (reopenIsStale(url))
        co_return;
    // A loopback stream is re-opened without asking about the line.
    if (!isLoopbackStreamUrl(url)) {
        auto question = askLine(true, true);
        const LineBusyAnswer answer = co_await question;
        if (!alive || reopenIsStale(url))
            co_return;
        if (answer.busy) {
            qCDebug(lcLivePreview).noquote() << QStringLiteral("PREVIEW pc re-open (%1) held — the line is in use").arg(reason);
            // A busy line ends this attempt without a notice and without a new timer; the end of a
            // recording can start another through onRecordingsChanged().
            co_return;
        }
    }
    qCDebug(lcLivePreview).noquote() << QStringLiteral("PREVIEW pc re-open: %1").arg(reason);
    Detached old = detach();
    m_startTimer->cancel();
    // Cleared before the teardown, so the view shows loading rather than a failure while the old
    // engine goes.
    m_failed = false;
    m_blocked = false;
    m_videoAttached = false;
    changed();
    auto tearing = teardown(std::move(old), *m_clock);
    co_await tearing;
    // A URL change during the teardown may already have started an engine; starting again here
    // would replace it.
    if (!alive || !shown() || m_url != url || m_engine || m_parked)
        co_return;
    start();
}

void LivePreviewPlayer::onRecordingsChanged(bool aRecordingEnded)
{
    if (!aRecordingEnded || !shown() || m_hero || m_parked || m_ready || !m_failed || noticeShowing()
        || isLoopbackStreamUrl(m_url))
        return;
    m_retryTimer->cancel();
    // The end of a recording may have freed the line, so any pending delay gives way to a 2s one
    // and later failures get the full list of delays again.
    m_retryIndex = 0;
    m_retryTimer->start(kRecordingEndedReopen, [this, url = m_url] {
        auto reopening = reopen(url, QStringLiteral("a recording ended"));
        Q_UNUSED(reopening)
    });
}

QCoro::Task<void> LivePreviewPlayer::probeDelivery()
{
    const auto alive = m_life.check();
    // The probe runs just for an http or https address on the active playlist while that playlist
    // is healthy; otherwise the general failure text stays.
    if (!streamIsOnActiveLine() || m_container->read(playlistHealthProvider) != PlaylistHealth::ok
        || !m_url.startsWith(QLatin1String("http")))
        co_return;
    const DeliveryProbeCall probe = m_container->read(playerDeliveryProbeProvider);
    DeliveryVerdict verdict = DeliveryVerdict::unknown;
    try {
        auto probing = probe(m_url);
        verdict = co_await probing;
    } catch (...) {
        co_return;
    }
    // A picture or another channel may have arrived meanwhile. Just a clear "blocked" verdict
    // changes the message; an unknown one does not.
    if (!alive || !shown() || !m_failed || verdict != DeliveryVerdict::blocked)
        co_return;
    m_blocked = true;
    changed();
}

// --- Taking the line back -------------------------------------------------------------------

void LivePreviewPlayer::takeLineFromRecording()
{
    if (!shown())
        return;
    auto taking = runTakeLine();
    Q_UNUSED(taking)
}

QCoro::Task<void> LivePreviewPlayer::runTakeLine()
{
    const auto alive = m_life.check();
    m_takenBy.reset();
    m_takenRecording.reset();
    m_failed = false;
    m_blocked = false;
    changed();
    // Repository and playlist id are copied into the coroutine, so the remaining steps run even if
    // the player goes away.
    const std::shared_ptr<ZelvonetRepository> repository = service();
    const QString playlistId = m_playlistId;
    // Each step catches its own failure, so a failed switch request does not keep the recorders
    // from being told to stop.
    try {
        auto asking = repository->switchRequest();
        co_await asking;
    } catch (...) {
    }
    int stopped = 0;
    try {
        auto stopping = repository->stopOtherRecordings();
        stopped = co_await stopping;
    } catch (...) {
    }
    qCDebug(lcLivePreview).noquote() << QStringLiteral("TAKEOVER: ordered %1 recorder(s) to stop").arg(stopped);
    bool clear = false;
    try {
        auto waiting = repository->waitForRecordersToStop(playlistId);
        clear = co_await waiting;
    } catch (...) {
    }
    qCDebug(lcLivePreview).noquote() << QStringLiteral("TAKEOVER: line clear=%1").arg(livePreviewBool(clear));
    // Sent whether or not the line was reported clear: that result is just logged.
    if (alive && shown())
        Q_EMIT takenOver();
}

void LivePreviewPlayer::dontWatch()
{
    if (!m_takenRecording)
        return;
    // Just the recording is forgotten. m_takenBy stays, so the view moves from the recording
    // notice to the watcher notice and nothing starts playing.
    m_takenRecording.reset();
    changed();
}

} // namespace zv
