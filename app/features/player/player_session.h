#pragma once

#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/reactive/holder_engine.h"
#include "features/player/player_launch.h"
#include "player/player_engine.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class HistoryRepository;
class LineLease;
class ProviderContainer;
class ScreenAwake;

// The length of an on-demand item's seek bar: the catalogue's length, unless the stream runs
// longer (and under 12 hours) for an item that is not catch-up; the engine's without one.
Duration onDemandBarLength(std::optional<qint64> knownSeconds, bool catchup, Duration engineDuration);

// What the session needs of the page that shows it. The controls, cards and snack bar of the
// player screen answer through here; until they exist the defaults do nothing.
class PlayerPage
{
public:
    virtual ~PlayerPage() = default;

    // The page's route is the top route of its navigator.
    virtual bool routeIsCurrent() const = 0;
    // Closes the page's route, handing `result` to whoever pushed it.
    virtual void popWith(std::optional<Playable> result) = 0;

    virtual void keepControls() {}
    virtual void showControls() {}
    virtual void scheduleHide() {}
    virtual void focusErrorCard() {}
    virtual void snack(const QString &text) { Q_UNUSED(text) }
    virtual bool modalOpen() const { return false; }
    virtual bool controlsVisible() const { return false; }
    // A new engine is wired to the page: it starts at the session volume.
    virtual void applyVolume() {}
};

// How the application stands, as the page hears it: paused covers hidden and suspended; focus
// moving to another window (inactive) changes nothing.
enum class AppLifecycle { resumed, inactive, paused, detached };

// The state and rules of one full-screen player page: it opens the item on its own engine,
// retries, keeps the stream playing through errors, stalls and reconnects, watches for another
// device taking the provider line, and leaves resume points, recent channels and presence
// behind. The page's screen pieces (keys, controls, guide, zapping …) work on the same object.
//
// Every timer runs on the clock of playerClockProvider, each its own; the engine comes from
// playerEngineFactoryProvider. UI thread only.
class PlayerSession : public QObject
{
    Q_OBJECT

public:
    PlayerSession(ProviderContainer &ref, PlayerScreenArgs args, PlayerPage &page, QObject *parent = nullptr);
    ~PlayerSession() override; // disposes when the page did not

    // The page appeared: engine, lease, holds, timers, the first open.
    void start();
    // The page goes away, with or without exit().
    void dispose();
    // Back, close, end of play: saves, stops, gives the window back and pops the page.
    QCoro::Task<void> exit();
    void didChangeAppLifecycleState(AppLifecycle state);
    // The page's route began to close.
    void routeClosing();
    // The error card's retry.
    QCoro::Task<void> retryOpen();

    LiveSupervisable *engine() const { return m_engine.get(); }
    const Playable &playable() const { return m_playable; }
    const std::optional<PlayerError> &error() const { return m_error; }
    bool mounted() const { return m_mounted; }
    bool exiting() const { return m_exiting; }
    bool sawFirstFrame() const { return m_sawFirstFrame; }
    bool playbackBegan() const { return m_playbackBegan; }
    int reconnectStep() const { return m_reconnectStep; }
    bool upNextShown() const { return m_upNextShown; }
    int upNextCountdown() const { return m_upNextCountdown; }
    const std::optional<QString> &upNextLabel() const { return m_upNextLabel; }
    // The up-next card's button with the focus: 0 Play now, 1 Dismiss, -1 none (the controls
    // have it).
    int upNextFocus() const { return m_upNextFocus; }
    void setUpNextFocus(int focus);
    bool advancing() const { return m_advancing; }
    const std::optional<EpisodeQueue> &episodeQueue() const { return m_episodeQueue; }
    // The card's two actions: the next episode now (once: a running advance is not doubled),
    // or no card and no advance for the rest of this episode.
    void playUpNextNow();
    void cancelUpNext();
    bool deliveryBlocked() const { return m_deliveryBlocked; }
    bool casting() const { return m_casting; }
    // A receiver on the network can reach this item: not the recorder's relay on this machine,
    // not a local file.
    bool castable() const;
    // The item is with a receiver: the local engine stays stopped, and the stall check and the
    // silent reopen keep quiet.
    bool stoppedForCast() const { return m_stoppedForCast; }
    // Raises the hand-off flag, then stops the local engine.
    QCoro::Task<void> handOffForCast();
    // The item comes back from the sheet unplayed: it reopens here at `position` (a catch-up
    // item on a slice rebuilt to start there) unless it is too large for this decoder, then the
    // hand-off flag is lowered.
    QCoro::Task<void> resumeAfterCast(Duration position);
    // The casting screen, and the viewer's presence stamped now and every 30 s while it shows.
    void setCasting(bool on);
    bool tooHighRes() const { return m_tooHighRes; }
    bool isRecordingFile() const { return m_isRecordingFile; }
    bool isLocalFile() const;
    bool streamIsOnActiveLine() const;
    const std::optional<QString> &takeoverRecording() const { return m_takeoverRecording; }
    const std::optional<QString> &takeoverWatcher() const { return m_takeoverWatcher; }
    // Taking the line back: the takeover, the card and the reconnect ladder go in one change.
    void clearTakeover();
    // The provider address to go back to when the recording watched through the relay stops.
    const std::optional<QString> &recordingLiveUrl() const { return m_recordingLiveUrl; }
    void setRecordingLiveUrl(std::optional<QString> url) { m_recordingLiveUrl = std::move(url); }
    // The length the seek bar and the seek rules use.
    Duration effectiveDuration() const;
    // The viewer paused or played: the watch position is written at once.
    void saveWatchPositionNow() { maybeRecordHistory(true); }
    // The viewer chose subtitles in this open: the remembered choice is not applied over it.
    void markSubtitlePrefApplied() { m_subtitlePrefApplied = true; }
    bool holdsLineLease() const;
    std::shared_ptr<LineLease> lineLease() const { return m_lineLease; }

    // Opens the current item (Zapping, up next and the guide switch items through here too).
    struct OpenOptions
    {
        std::optional<Duration> resumeFrom;
        bool keepReconnectBudget = false;
    };
    QCoro::Task<void> openCurrent(OpenOptions options);

    // Zapping through the list the player was opened from. A request while a zap runs only
    // moves its target; the loop then goes straight to the latest one.
    const std::optional<LiveZapContext> &zapContext() const { return m_zapContext; }
    bool zapping() const { return m_zapping; }
    QCoro::Task<void> zapTo(int index, bool keepUi = true);
    QCoro::Task<void> zapNext();
    QCoro::Task<void> zapPrev();
    // Puts another item on screen (the guide, recording and up next go through here).
    QCoro::Task<void> switchToPlayable(Playable playable);
    // Another list to zap through, from its first entry; the item on screen keeps playing.
    void replaceZapContext(LiveZapContext zap);

    // Multi-view over the player: its engine stopped and supervision suspended (nothing opens
    // or reloads) until it ends; then the item opens again directly, its start judged afresh.
    bool multiViewActive() const { return m_multiViewActive; }
    QCoro::Task<void> suspendForMultiView();
    void endMultiView();
    QCoro::Task<void> reopenAfterMultiView();

    // Catch-up moves inside the programme by opening new slices of it. The programme position
    // at which the open slice's stream starts (the whole minute its address names); the position
    // being skipped to; whether a skip is pending.
    Duration catchupOrigin() const { return m_catchupOrigin; }
    const std::optional<Duration> &catchupSeekTarget() const { return m_catchupSeekTarget; }
    bool catchupSkipping() const { return m_catchupSkipping; }
    // The programme position shown for the engine at `enginePosition` in the open slice.
    Duration catchupPosition(Duration enginePosition) const;
    // Moves a catch-up item to programme position `target`; a burst of seeks within 600 ms
    // opens one slice, at the last target.
    void seekCatchup(Duration target);
    // Opens `slice` on the engine at its offset: the address's whole minute, and the seconds
    // past it by the engine; bounded to 20 s.
    QCoro::Task<void> openCatchupSlice(CatchupSlice slice);

Q_SIGNALS:
    // Something the page shows changed.
    void changed();
    // An advance to the next episode began.
    void episodeAdvanceRequested();

private:
    // Classification of the item on screen.
    bool isLiveNetwork() const;
    bool dependsOnLine() const;
    bool isTooHighRes(const Playable &item) const;
    bool isRecordingPlayable() const;

    void wireEngine();
    // The position the engine opens at; a catch-up item is rebuilt to begin at the whole minute
    // of `start`, and the engine opens at the seconds past it.
    Duration resliceCatchup(Duration start);
    void resetCatchup();
    void reportCatchupSlice();
    void resetCatchupReport();
    QCoro::Task<void> tryOpen(Duration start);
    QCoro::Task<void> probeRecordingDuration(QString url);
    void restoreBrowseChrome();
    void releasePcFullscreen();
    void rebuild();

    // Supervision.
    void onEngineError(const std::optional<PlayerError> &error);
    void maybeShowPendingError();
    void showError(const PlayerError &error);
    void probeDeliveryForError(const PlayerError &error);
    bool trySkipDamage(const PlayerError &error);
    void applySubtitlePref();
    void onEngineTick();
    void trackPlaybackHealth();
    void recordHealthSuccess();
    void recordHealthFailure(const QString &code);
    void checkForStall();
    void checkLineTakenOver();
    QCoro::Task<void> askLineTakenOver();
    void showTakeover(const std::optional<QString> &watcher, const std::optional<QString> &recording);
    bool endedFarTooEarly() const;
    void onEnded();
    void finishEpisode();
    // Plays the next episode of the queue from its beginning, or leaves when there is none.
    QCoro::Task<void> advanceEpisode();
    void scheduleReopen(std::chrono::milliseconds delay, OpenOptions options);

    // History, presence, play reports.
    // Answers whether the entry was written; a failed write is not thrown.
    QCoro::Task<bool> writeHistory(qint64 seconds);
    void maybeRecordHistory(bool force);
    void recordLiveView();
    void stampPresence();
    void clearPresence();
    void reportTrendingPlay();
    void pushCrossDeviceHistory(bool force);

    qint64 nowMs() const;

    ProviderContainer &m_ref;
    PlayerScreenArgs m_args;
    PlayerPage &m_page;
    Clock &m_clock;
    LifeGuard m_life;
    bool m_started = false;
    bool m_mounted = false;
    bool m_disposed = false;

    std::unique_ptr<LiveSupervisable> m_engine;
    Playable m_playable;
    bool m_softwareFallback = false;
    bool m_adoptHandoff = false;
    bool m_handedBack = false;
    bool m_fullscreenHolderIn = false;
    std::optional<LiveZapContext> m_zapContext;
    int m_zapTarget = 0;
    bool m_zapping = false;
    std::optional<EpisodeQueue> m_episodeQueue;
    bool m_advancing = false;
    bool m_upNextShown = false;
    std::optional<QString> m_upNextLabel;
    bool m_upNextDismissed = false;
    int m_upNextCountdown = 20;
    int m_upNextFocus = 0;
    bool m_subtitlePrefApplied = false;
    bool m_exiting = false;
    bool m_engineLeavingNoted = false;
    std::optional<PlayerError> m_error;
    QMetaObject::Connection m_errorSub;
    QMetaObject::Connection m_tickSub;
    ProviderSubscription m_settingsSub;
    int m_openRetries = 0;
    std::optional<PlayerError> m_pendingError;
    ClockTimer m_pendingErrorTimer;
    int m_pendingRearms = 0;
    int m_reconnectStep = 0;
    ClockTimer m_reconnectTimer;
    ClockTimer m_reconnectResetTimer;
    int m_prerollReopens = 0;
    std::optional<qint64> m_midPlayReopenAt;
    bool m_healthFailureRecorded = false;
    bool m_healthSuccessRecorded = false;
    ClockTimer m_stallTimer;
    ClockTimer m_lineCheckTimer;
    bool m_stallCardClears = false;
    std::optional<QString> m_takeoverRecording;
    std::optional<QString> m_takeoverWatcher;
    bool m_deliveryBlocked = false;
    int m_damageSkips = 0;
    bool m_tooHighRes = false;
    bool m_wasPlaying = false;
    bool m_sawFirstFrame = false;
    bool m_playbackBegan = false;
    std::optional<Duration> m_firstFramePosition;
    Duration m_lastPosition{0};
    std::optional<qint64> m_lastProgressAt;
    qint64 m_maxPositionMs = 0;
    bool m_lastWaiting = false;
    int m_recSecondsShown = -1;
    bool m_isRecordingFile = false;
    std::optional<Duration> m_recordingDuration;
    bool m_multiViewActive = false;
    bool m_stoppedForCast = false;
    bool m_casting = false;
    ClockTimer m_castPresenceTimer;
    bool m_inPip = false;
    bool m_pausedInBackground = false;
    std::optional<Duration> m_backgroundResumeAt;
    HistoryThrottle m_historyThrottle;
    std::shared_ptr<HistoryRepository> m_historyRepo;
    std::optional<qint64> m_presenceStampedAt;
    std::shared_ptr<LineLease> m_lineLease;
    bool m_pcFullscreenHeld = false;
    std::optional<QString> m_recordingLiveUrl;
    std::unique_ptr<ScreenAwake> m_screenAwake;
    Duration m_catchupOrigin{0};
    std::optional<Duration> m_catchupSeekTarget;
    bool m_catchupSkipping = false;
    ClockTimer m_catchupSeekTimer;
    // The open slice's one log line of where it plays: written, and the position it moves on from.
    bool m_catchupReported = false;
    std::optional<Duration> m_catchupReportFrom;
};

} // namespace zv
