/*
 * Watches a running PlayerSession and decides what happens when playback fails, stalls, ends or
 * loses its line. Engine errors enter through onEngineError, which waits, schedules a reopen or
 * passes them to showError. Engine ticks refresh the up-next card and then go to
 * trackPlaybackHealth or, at the end, to onEnded, which closes the page or moves to the next
 * episode. The paths share m_error, m_playbackBegan, m_reconnectStep and the progress marks, so
 * their order matters. Coroutines check a life token after a wait before they touch the session.
 */
#include "features/player/player_session.h"

#include "core/async/clock.h"
#include "core/crash/scrub_secrets.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/text/provider_stubs.h"
#include "features/player/player_log.h"
#include "player/playback_diag.h"
#include "player/player_services.h"
#include "state/content_actions/playable_builders.h"
#include "state/maker_service.h"
#include "state/playlist_health.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "state/stream_health_memory.h"
#include "state/subtitle_prefs.h"

#include <algorithm>
#include <array>

using namespace std::chrono;

namespace zv {

namespace {

// Waits before each live reopen, 308 seconds in all. A step equal to kLadderSteps means the ladder
// is used up, a state showTakeover also sets.
constexpr std::array<int, 7> kLadderSeconds{8, 20, 40, 60, 60, 60, 60};
constexpr int kLadderSteps = int(kLadderSeconds.size());
// Twelve rearms of 5 s after the first wait keep one held error back for at most 65 s.
constexpr int kMaxGraceRearms = 12;
constexpr int kMaxDamageSkips = 5;

bool isStartCode(const QString &code)
{
    return code == QLatin1String("open_failed") || code == QLatin1String("first_frame_timeout")
        || code == QLatin1String("media_kit_error");
}

qint64 wholeSeconds(Duration d)
{
    return duration_cast<seconds>(d).count();
}

qint64 wholeMs(Duration d)
{
    return duration_cast<milliseconds>(d).count();
}

// Remembered without waiting; the database outlives nothing it is handed here.
void rememberStub(std::shared_ptr<AppDatabase> db, std::optional<QString> streamId, std::optional<QString> playlistId)
{
    if (!db)
        return;
    // Everything is passed as a parameter because the coroutine frame keeps parameters, while
    // captures would be gone with the temporary lambda. The shared pointer keeps the database
    // alive until the write is done.
    auto task = [](std::shared_ptr<AppDatabase> held, std::optional<QString> id,
                   std::optional<QString> playlist) -> QCoro::Task<void> {
        try {
            auto storing = recordProviderStub(*held, id, playlist);
            co_await storing;
        } catch (...) {
        }
    }(std::move(db), std::move(streamId), std::move(playlistId));
    Q_UNUSED(task)
}

} // namespace

Duration onDemandBarLength(std::optional<qint64> knownSeconds, bool catchup, Duration engineDuration)
{
    // With 3600 s known, an engine length of 5400 s wins, but one of 13 hours is ignored. Catch-up
    // keeps the known length whatever the engine reports, and a known 0 stays 0.
    if (!knownSeconds)
        return engineDuration;
    const Duration known = seconds(*knownSeconds);
    if (!catchup && *knownSeconds > 0 && engineDuration > known && engineDuration < hours(12))
        return engineDuration;
    return known;
}

// --- Errors ---------------------------------------------------------------------------------

void PlayerSession::onEngineError(const std::optional<PlayerError> &error)
{
    if (!m_mounted)
        return;

    // No error means the stream opened cleanly, so a waiting reopen is dropped; it would cut into
    // the picture that has just come back. The step is kept for now: a stream that fails again
    // within the minute goes on up the ladder.
    if (!error) {
        m_pendingErrorTimer.cancel();
        m_pendingError.reset();
        m_reconnectTimer.cancel();
        m_reconnectResetTimer.cancel();
        // The ladder starts again from its first step once a clean open has lasted a minute.
        m_reconnectResetTimer.start(60s, [this] { m_reconnectStep = 0; });
        m_error.reset();
        m_deliveryBlocked = false;
        rebuild();
        return;
    }

    // A software fallback needs the native-view engine, which this platform never makes.
    const QString &code = error->code();
    if (!isStartCode(code)) {
        showError(*error);
        return;
    }

    // Before playback has begun an error is held back for 5 s, since the picture may still come. A
    // further error during the wait replaces it and starts the wait and its rearms afresh.
    if (!m_playbackBegan && !m_error) {
        m_pendingError = error;
        m_pendingRearms = 0;
        m_pendingErrorTimer.start(5s, [this] { maybeShowPendingError(); });
        return;
    }

    // The first live failure waits 8 s, the second 20 s. After the seventh the step equals
    // kLadderSteps and errors fall through to the branches below.
    if (m_playable.kind == PlayKind::live && m_reconnectStep < kLadderSteps) {
        const seconds delay(kLadderSeconds[m_reconnectStep]);
        ++m_reconnectStep;
        // A minute still running from an earlier clean open would otherwise set the step back to 0
        // in the middle of the ladder.
        m_reconnectResetTimer.cancel();
        scheduleReopen(delay, {std::nullopt, true});
        return;
    }

    if (!m_playbackBegan && m_prerollReopens == 0) {
        m_prerollReopens = 1;
        qCDebug(lcPlayer).noquote() << QStringLiteral("PREROLL: no picture (%1) — one silent reopen").arg(code);
        scheduleReopen(600ms, {std::nullopt, true});
        return;
    }

    // A remote stream that is not live and fails mid-play is reopened where it was, at most once
    // in two minutes. After a reopen at 10:00, a failure at 11:30 shows the card, while one at
    // 12:30 is reopened again.
    if (m_playbackBegan && m_playable.kind != PlayKind::live && !isLocalFile() && m_lastPosition > Duration{0}
        && !m_exiting && !m_stoppedForCast) {
        if (m_midPlayReopenAt && nowMs() - *m_midPlayReopenAt < 120'000) {
            showError(*error);
            return;
        }
        m_midPlayReopenAt = nowMs();
        qCDebug(lcPlayer).noquote() << QStringLiteral("PLAYBACK: failed mid-play (%1) at %2s — one silent reopen there")
                                           .arg(code)
                                           .arg(wholeSeconds(m_lastPosition));
        if (m_playable.catchup) {
            // The same slice would start again from its beginning: move on to the programme time.
            const Duration at = m_lastPosition;
            // The position is captured now because ticks may change m_lastPosition during the 600
            // ms. Added to m_catchupOrigin it turns from a place in the slice into programme time.
            m_reconnectTimer.start(600ms, [this, at] {
                if (m_mounted && !m_exiting)
                    seekCatchup(m_catchupOrigin + at);
            });
            return;
        }
        scheduleReopen(600ms, {m_lastPosition, true});
        return;
    }

    showError(*error);
}

// Delayed reopens share m_reconnectTimer with the catch-up seek, so one cancel stops whichever is
// waiting. The session can begin to leave during the delay, hence the checks when it fires.
void PlayerSession::scheduleReopen(milliseconds delay, OpenOptions options)
{
    m_reconnectTimer.start(delay, [this, options] {
        if (!m_mounted || m_exiting)
            return;
        auto opening = openCurrent(options);
        Q_UNUSED(opening)
    });
}

void PlayerSession::maybeShowPendingError()
{
    if (!m_mounted || m_playbackBegan || !m_pendingError)
        return;
    if (m_engine->buffering() && m_pendingRearms < kMaxGraceRearms) {
        ++m_pendingRearms;
        m_pendingErrorTimer.start(5s, [this] { maybeShowPendingError(); });
        return;
    }
    // A copy is needed: showError takes a reference and resets m_pendingError before it stores the
    // error.
    const PlayerError pending = *m_pendingError;
    showError(pending);
}

void PlayerSession::showError(const PlayerError &error)
{
    if (!m_mounted)
        return;
    if (trySkipDamage(error))
        return;
    qCDebug(lcPlayer).noquote() << QStringLiteral("PLAYERCARD code=%1 pos=%2s playbackBegan=%3 sawFirstFrame=%4 "
                                                  "prerollReopens=%5 kind=%6")
                                       .arg(error.code())
                                       .arg(wholeSeconds(m_engine->position()))
                                       .arg(boolText(m_playbackBegan), boolText(m_sawFirstFrame))
                                       .arg(m_prerollReopens)
                                       .arg(playKindName(m_playable.kind));
    PlaybackDiag::note(QStringLiteral("card"), error.code());
    m_pendingError.reset();
    // Must be set before probeDeliveryForError, whose coroutine gives up if no error is showing
    // when the verdict arrives.
    m_error = error;
    rebuild();
    probeDeliveryForError(error);
    m_page.keepControls();
    if (!m_page.modalOpen())
        m_page.focusErrorCard();
    if (error.code() != QLatin1String("open_failed"))
        recordHealthFailure(error.code());
}

void PlayerSession::probeDeliveryForError(const PlayerError &error)
{
    const QString &code = error.code();
    const bool probed = code == QLatin1String("open_failed") || code == QLatin1String("first_frame_timeout")
        || code == QLatin1String("stream_froze") || code == QLatin1String("decode_failed");
    if (!probed || isLocalFile() || !streamIsOnActiveLine() || m_ref.read(playlistHealthProvider) != PlaylistHealth::ok)
        return;
    auto task = [](PlayerSession *self, LifeCheck alive, DeliveryProbeCall probe, QString url) -> QCoro::Task<void> {
        DeliveryVerdict verdict = DeliveryVerdict::unknown;
        try {
            auto probing = probe(url);
            verdict = co_await probing;
        } catch (...) {
            co_return;
        }
        // self may be gone after the wait, so alive has to be tested first. The error may also
        // have been cleared meanwhile, and then there is no card to mark as blocked.
        if (!alive || !self->m_mounted || !self->m_error || verdict != DeliveryVerdict::blocked)
            co_return;
        self->m_deliveryBlocked = true;
        self->rebuild();
    }(this, m_life.check(), m_ref.read(playerDeliveryProbeProvider), m_playable.url);
    Q_UNUSED(task)
}

bool PlayerSession::trySkipDamage(const PlayerError &error)
{
    if (!isLocalFile() || m_damageSkips >= kMaxDamageSkips)
        return false;
    const Duration position = m_engine->position();
    if (position <= Duration{0})
        return false;
    // In a 600 s recording, damage at 595 s moves playback to 598 s. At 597 s the target would be
    // 600 s, inside the last second, and the card is shown instead. With a length of 0 this end
    // check is left out.
    const Duration target = position + 3s;
    const Duration length = effectiveDuration();
    if (length >= 1us && target >= length - 1s)
        return false;
    ++m_damageSkips;
    qCDebug(lcPlayer).noquote() << QStringLiteral("RECORDING: damaged at %1s — skipping to %2s (attempt %3): %4")
                                       .arg(wholeSeconds(position))
                                       .arg(wholeSeconds(target))
                                       .arg(m_damageSkips)
                                       .arg(scrubSecrets(error.toString()));
    m_pendingError.reset();
    m_error.reset();
    rebuild();
    auto opening = openCurrent({target, false});
    Q_UNUSED(opening)
    return true;
}

Duration PlayerSession::effectiveDuration() const
{
    const Duration engineLength = m_engine ? m_engine->duration() : Duration{0};
    // For a recording file the stored length wins. Failing that, an engine length counts only
    // between 0 and 12 hours, and 0 stands for unknown.
    if (m_isRecordingFile) {
        if (m_recordingDuration)
            return *m_recordingDuration;
        return engineLength > Duration{0} && engineLength < hours(12) ? engineLength : Duration{0};
    }
    return onDemandBarLength(m_playable.durationSeconds, m_playable.catchup.has_value(), engineLength);
}

// --- Ticks ----------------------------------------------------------------------------------

void PlayerSession::onEngineTick()
{
    if (!m_mounted)
        return;
    LiveSupervisable &engine = *m_engine;
    const Duration position = engine.position();
    m_maxPositionMs = std::max(m_maxPositionMs, wholeMs(position));

    if (engine.videoTooHighRes() && m_playable.kind != PlayKind::live && !m_tooHighRes) {
        auto pausing = engine.pause();
        Q_UNUSED(pausing)
        m_tooHighRes = true;
        rebuild();
        showError(PlayerError(QStringLiteral("unsupported_format"), QStringLiteral("Video resolution exceeds this device")));
        return;
    }
    // Unsupported audio or video would move to a software engine, which needs the native-view
    // engine; the libmpv engine reports such streams through its errors instead.

    const bool waiting = engine.buffering() || engine.waitingOnSource();

    int recSeconds = -1;
    if (const auto recording = readRecordingForChannel(m_ref, m_playable.contentId.value_or(QString()), m_playable.title,
                                                       m_playable.playlistId);
        recording && recording->startedAtMs) {
        recSeconds = int((m_clock.nowMs() - *recording->startedAtMs) / 1000);
    }
    // -1 stands for no recording with a known start. Comparing with the old value lets the page
    // rebuild as the seconds go up, and once more when the recording stops.
    const int previousRecSeconds = std::exchange(m_recSecondsShown, recSeconds);

    bool upNextOpen = false;
    if (m_playable.kind != PlayKind::episode) {
        m_upNextShown = false;
    } else if (!m_episodeQueue || !m_episodeQueue->nextEpisode() || m_advancing || m_upNextDismissed || m_exiting) {
        // A page on its way out, as after a next episode that could not be built, offers none:
        // it would ask for that episode again on every tick until it has gone.
        m_upNextShown = false;
    } else {
        const Duration length = engine.duration();
        const Duration remaining = length - position;
        // The card opens with 50 s left and counts down to the 30 s mark: 42 s left shows 12. At
        // 30 s, once playback has begun, finishEpisode takes over.
        upNextOpen = length > Duration{0} && remaining > Duration{0} && remaining <= 50s;
        if (upNextOpen) {
            // Set only on the tick that opens the card, or the viewer's move between buttons would
            // be undone by the next tick. -1 leaves the keys to the controls already on screen.
            if (!m_upNextShown)
                m_upNextFocus = m_page.controlsVisible() ? -1 : 0;
            if (!m_upNextLabel)
                m_upNextLabel = m_episodeQueue->nextLabel();
            m_upNextCountdown = int(std::clamp<qint64>(wholeSeconds(remaining - 30s), 0, 20));
        }
        m_upNextShown = upNextOpen;
        if (upNextOpen && m_playbackBegan && remaining <= 30s) {
            finishEpisode();
            return;
        }
    }

    if (m_page.controlsVisible() || !m_sawFirstFrame || waiting != m_lastWaiting || m_error || recSeconds != previousRecSeconds
        || upNextOpen)
        rebuild();
    m_lastWaiting = waiting;

    if (!m_subtitlePrefApplied && !engine.subtitleTracks().isEmpty()) {
        m_subtitlePrefApplied = true;
        applySubtitlePref();
    }

    if (!engine.ended() || m_playable.kind == PlayKind::live || m_exiting) {
        trackPlaybackHealth();
        maybeRecordHistory(false);
        if (m_engine && m_engine->isPlaying() && !m_exiting
            && (!m_presenceStampedAt || nowMs() - *m_presenceStampedAt > 30'000))
            stampPresence();
        return;
    }
    onEnded();
}

// m_lastPosition still holds the previous tick's position until near the end, and the test for
// real playback depends on that. Updating it earlier would leave the two always equal, and
// playback would never count as begun.
void PlayerSession::trackPlaybackHealth()
{
    const Duration position = m_engine->position();
    const bool playing = m_engine->isPlaying();
    // Time spent paused must not count as a stall, so the progress clock restarts on resume.
    if (playing && !m_wasPlaying)
        m_lastProgressAt = nowMs();
    if (playing != m_wasPlaying)
        rebuild();
    m_wasPlaying = playing;

    if (!m_sawFirstFrame && (position > Duration{0} || playing)) {
        qCDebug(lcPlayer).noquote() << QStringLiteral("PREROLL: sawFirstFrame at pos=%1ms playing=%2 frames=-1")
                                           .arg(wholeMs(position))
                                           .arg(boolText(playing));
        m_sawFirstFrame = true;
        m_firstFramePosition = position;
        m_lastProgressAt = nowMs();
    }
    reportCatchupSlice();

    // A moved position while playing is stricter than the first-frame sign above, which playing
    // alone can satisfy. It ends the grace wait and clears an error already shown.
    const bool confirmed = playing && position > Duration{0} && position > m_lastPosition;
    if (!m_playbackBegan && confirmed) {
        m_pendingErrorTimer.cancel();
        m_pendingError.reset();
        qCDebug(lcPlayer).noquote() << QStringLiteral("PREROLL DOWN: playbackBegan at frames=%1 pos=%2ms playing=%3 buffering=null")
                                           .arg(m_engine->renderedFrames())
                                           .arg(wholeMs(position))
                                           .arg(boolText(playing));
        m_playbackBegan = true;
        m_error.reset();
        rebuild();
    }

    if (position != m_lastPosition) {
        m_lastPosition = position;
        m_lastProgressAt = nowMs();
        // checkForStall sets the flag for the desktop engine. The first movement clears the card,
        // but only if it still shows the stall and not a later error.
        if (m_stallCardClears) {
            m_stallCardClears = false;
            if (m_error && m_error->code() == QLatin1String("stream_froze")) {
                m_error.reset();
                rebuild();
            }
        }
    }

    // wholeSeconds cuts off the fraction, so this needs 20 full seconds past the first frame: from
    // 5 s it is recorded at 25 s.
    if (!m_healthSuccessRecorded && m_firstFramePosition && wholeSeconds(position - *m_firstFramePosition) > 19)
        recordHealthSuccess();
}

// --- Stream health --------------------------------------------------------------------------

void PlayerSession::recordHealthSuccess()
{
    // Set before the kind and id checks, so that a stream with nothing to record does not come
    // back here on later ticks.
    m_healthSuccessRecorded = true;
    if (m_playable.kind == PlayKind::live || m_playable.contentId.value_or(QString()).isEmpty())
        return;
    m_ref.read(streamHealthProvider.notifier())
        .recordSuccess(streamHealthKey(*m_playable.contentId, m_playable.playlistId, contentTypeOf(m_playable.kind)));
}

void PlayerSession::recordHealthFailure(const QString &code)
{
    if (m_exiting || m_healthFailureRecorded)
        return;
    if (m_playable.kind == PlayKind::live || m_playable.contentId.value_or(QString()).isEmpty())
        return;
    m_healthFailureRecorded = true;
    m_ref.read(streamHealthProvider.notifier())
        .recordFailure(streamHealthKey(*m_playable.contentId, m_playable.playlistId, contentTypeOf(m_playable.kind)),
                       streamFailureKind(code));
}

// --- Stall and line checks ------------------------------------------------------------------

void PlayerSession::checkForStall()
{
    if (m_multiViewActive || m_stoppedForCast || !m_mounted || m_exiting || m_error || !m_sawFirstFrame
        || !m_engine->isPlaying() || !m_lastProgressAt)
        return;
    const Duration length = m_engine->duration();
    if (length > Duration{0} && length - m_engine->position() <= 12s)
        return;
    const qint64 sinceMs = nowMs() - *m_lastProgressAt;
    if (sinceMs < 20'000)
        return;
    // After 45 s without movement the card comes up, unless the desktop engine says it is waiting
    // on its source, which buys it up to 90 s.
    if (m_engine->desktopMode() && m_engine->waitingOnSource() && sinceMs < 90'000)
        return;
    showError(PlayerError(QStringLiteral("stream_froze"), QStringLiteral("Playback stalled")));
    // Lets trackPlaybackHealth remove the card by itself when the position moves again.
    if (m_engine->desktopMode())
        m_stallCardClears = true;
}

void PlayerSession::checkLineTakenOver()
{
    if (!m_mounted || m_exiting || !dependsOnLine() || (m_error && m_error->code() == QLatin1String("taken_over")))
        return;
    auto asking = askLineTakenOver();
    Q_UNUSED(asking)
}

QCoro::Task<void> PlayerSession::askLineTakenOver()
{
    const auto alive = m_life.check();
    const std::shared_ptr<ZelvonetRepository> service = m_ref.read(zelvonetRepositoryProvider);
    LineBusyQuery query;
    query.playlistId = m_playable.playlistId.value_or(QString());
    query.recovering = !m_engine->isPlaying();
    LineBusyAnswer answer;
    try {
        auto asking = service->lineBusy(query);
        answer = co_await asking;
    } catch (...) {
        co_return;
    }
    if (!alive || !m_mounted || m_exiting || !answer.busy)
        co_return;
    m_lineCheckTimer.cancel();
    // showTakeover picks its wording by whether a value is present, so an empty name has to become
    // none.
    const auto text = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
    showTakeover(text(answer.watcher), text(answer.recording));
}

void PlayerSession::clearTakeover()
{
    m_takeoverRecording.reset();
    m_takeoverWatcher.reset();
    m_error.reset();
    // Undoes the used-up ladder from showTakeover, so live errors are retried from 8 s again.
    // Nothing is reopened here.
    m_reconnectStep = 0;
    Q_EMIT changed();
}

void PlayerSession::showTakeover(const std::optional<QString> &watcher, const std::optional<QString> &recording)
{
    if (!dependsOnLine() || !m_mounted)
        return;
    PlaybackDiag::note(QStringLiteral("takeover"));
    m_pendingError.reset();
    m_takeoverRecording = recording;
    m_takeoverWatcher = watcher;
    m_reconnectTimer.cancel();
    // The rewind would open the ladder again a minute after the last clean picture, and a
    // later engine error could then take the line back from the other device.
    m_reconnectResetTimer.cancel();
    // With the ladder used up, an error that follows the stop cannot schedule another live reopen.
    m_reconnectStep = kLadderSteps;
    m_ref.update(yieldedLineToOtherDevicePulseProvider, [](int pulse) { return pulse + 1; });
    auto stopping = m_engine->stop();
    Q_UNUSED(stopping)
    const QString message = recording
        ? *recording + QStringLiteral("\n\nWatch here and the recording will stop.")
        : watcher.value_or(QStringLiteral("Another device"))
            + QStringLiteral(" is now watching this playlist. This device stopped so it could — the line only allows "
                             "one at a time.");
    // Set directly, because showError would record a health failure although the stream itself is
    // not at fault.
    m_error = PlayerError(QStringLiteral("taken_over"), message);
    rebuild();
    m_page.showControls();
    if (!m_page.modalOpen())
        m_page.focusErrorCard();
}

// --- End of play ----------------------------------------------------------------------------

bool PlayerSession::endedFarTooEarly() const
{
    // A 10 s clip listed as 2700 s qualifies, as 200 is less than 2700. A 15 s clip listed as 300
    // s does not, as 300 is not less than 300. A missing catalogue length counts as 0 and never
    // qualifies.
    const qint64 catalogued = m_playable.durationSeconds.value_or(0);
    const Duration length = m_engine->duration();
    return catalogued >= 300 && length > Duration{0} && length <= 15s && m_maxPositionMs <= 15'000
        && 20 * wholeSeconds(length) < catalogued;
}

void PlayerSession::onEnded()
{
    // The finished episode stays on the engine while the next one is built; the advance leaves
    // by itself when there is nothing to play.
    if (m_playable.kind == PlayKind::episode && m_advancing)
        return;
    if (m_playable.kind == PlayKind::episode && m_episodeQueue && m_episodeQueue->nextEpisode() && !m_upNextDismissed) {
        finishEpisode();
        return;
    }
    if (m_playable.kind == PlayKind::vod && !isLocalFile() && !m_multiViewActive) {
        const Duration length = m_engine->duration();
        // A clip of 15 s or less is remembered even when the catalogue gives no length; the
        // message needs the stricter test. The page closes either way.
        if (length > Duration{0} && length <= 15s) {
            rememberStub(m_ref.read(appDatabaseProvider), m_playable.contentId, m_playable.playlistId);
            if (endedFarTooEarly())
                m_page.snack(QStringLiteral("This film is not available from your provider"));
        }
    }
    auto leaving = exit();
    Q_UNUSED(leaving)
}

void PlayerSession::finishEpisode()
{
    // A provider's short placeholder is not followed by the next episode: the page closes.
    if (endedFarTooEarly()) {
        m_upNextDismissed = true;
        m_upNextShown = false;
        rebuild();
        m_page.snack(QStringLiteral("This episode is not available from your provider"));
        auto leaving = exit();
        Q_UNUSED(leaving)
        return;
    }
    // Set before the task starts: ticks and onEnded hold back while it is true, so the same
    // episode is not asked for twice.
    m_advancing = true;
    m_upNextShown = false;
    rebuild();
    detail::detachTask(advanceEpisode(), "next episode");
}

void PlayerSession::playUpNextNow()
{
    // A second press while the switch runs does nothing.
    if (m_advancing || m_exiting)
        return;
    m_advancing = true;
    m_upNextShown = false;
    rebuild();
    detail::detachTask(advanceEpisode(), "next episode");
}

void PlayerSession::cancelUpNext()
{
    m_upNextShown = false;
    // Dismissal also counts at the end of the episode, where onEnded then closes the page instead
    // of advancing.
    m_upNextDismissed = true;
    rebuild();
}

void PlayerSession::setUpNextFocus(int focus)
{
    if (m_upNextFocus == focus)
        return;
    m_upNextFocus = focus;
    rebuild();
}

QCoro::Task<void> PlayerSession::advanceEpisode()
{
    Q_EMIT episodeAdvanceRequested();
    const auto alive = m_life.check();
    // Copied because the session's own queue may change during the waits below, while next and
    // series are still in use.
    const std::optional<EpisodeQueue> queue = m_episodeQueue;
    const std::optional<Episode> next = queue && queue->index >= 0 ? queue->nextEpisode() : std::nullopt;
    if (!next) {
        m_advancing = false;
        auto leaving = exit();
        co_await std::move(leaving);
        co_return;
    }

    std::optional<Playable> item;
    try {
        auto building = buildEpisodePlayable(m_ref, *next, queue->series, m_clock);
        item = co_await std::move(building);
    } catch (...) {
        item.reset();
    }
    if (!alive || !m_mounted)
        co_return;
    // A failed build ends like a missing next episode. The queue has not moved yet, so it still
    // points at the episode that was playing.
    if (!item) {
        m_advancing = false;
        auto leaving = exit();
        co_await std::move(leaving);
        co_return;
    }

    m_episodeQueue = queue->advance();
    m_upNextShown = false;
    m_upNextLabel.reset();
    // The next episode always starts from its beginning, whatever history holds.
    if (item->startAt > Duration{0}) {
        PlayableChanges fromStart;
        fromStart.startAt = Duration{0};
        item = item->copyWith(fromStart);
    }
    auto switching = switchToPlayable(std::move(*item));
    co_await std::move(switching);
    // True until the switch is done, so the old stream's end cannot start another advance.
    if (alive)
        m_advancing = false;
}

// The remembered choice for this show, once per open, as soon as the stream has subtitles.
void PlayerSession::applySubtitlePref()
{
    const QList<SubtitleTrackInfo> tracks = m_engine->subtitleTracks();
    const std::shared_ptr<SubtitlePrefs> prefs = m_ref.read(subtitlePrefsProvider);
    const std::optional<QString> choice =
        prefs->choiceFor(SubtitlePrefs::showKey(m_playable.contentId, m_playable.playlistId, m_playable.seriesId));
    // The stored choice is matched with this stream's tracks; without a change the engine's own
    // selection stays.
    const SubtitleApply apply = subtitleToApply(choice, tracks, m_playable.kind == PlayKind::live);
    if (!apply.change)
        return;
    detail::detachTask(m_engine->setSubtitle(apply.track), "remembered subtitle choice");
}

} // namespace zv
