#pragma once

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/async/ready_latch.h"
#include "player/player_engine.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;

namespace zv {

class MpvCore;
class MpvVideoController;
class PlaybackDiagRecorder;

// The playback engine of this platform: one libmpv core per engine, tuned for IPTV, with
// HLS master fast start, single retries (master, browser agent) and live self-healing.
//
// Threads: the engine and its core belong to the UI thread. Render contexts live on render
// threads and reach the core only through the video controller. A reader on another thread
// (the diagnostics sampler) gets a client handle of its own (createClientHandle), so the
// core is never destroyed under it.
class MpvPlayerEngine : public LiveSupervisable
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that plays")
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged FINAL)

public:
    struct Config
    {
        // libmpv `hwdec`: "auto-safe" when hardware decoding is on, "no" when off.
        QString hwdec = QStringLiteral("no");
        // Large read-ahead and a patient first-picture limit (network films and episodes).
        bool deepBuffer = false;
        // Every engine built on this platform sets it: fast start, headers, error filtering,
        // retries, labelled tracks, external subtitles.
        bool desktop = false;
        bool fullPlayer = false;
        // Live supervision and recordability.
        bool isLive = false;
        // Seekable, patient first-picture limit.
        bool networkVod = false;
        // The first-picture limit, the live error confirmation and the stall watch run on it.
        Clock *clock = nullptr; // systemClock() when null
        // How long dispose waits for libmpv to stop and to let go of the core.
        std::chrono::milliseconds releaseLimit = std::chrono::seconds(3);
    };

    static constexpr const char *kDefaultAgent = "VLC/3.0.20 LibVLC/3.0.20";
    static constexpr const char *kBrowserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/122.0.0.0 Safari/537.36";

    explicit MpvPlayerEngine(Config config, QObject *parent = nullptr);
    // An engine not disposed by its owner lets go of its core without waiting.
    ~MpvPlayerEngine() override;

    QCoro::Task<void> open(OpenRequest request) override;
    QCoro::Task<void> play(std::source_location caller = std::source_location::current()) override;
    QCoro::Task<void> pause(std::source_location caller = std::source_location::current()) override;
    QCoro::Task<void> seek(Duration position, std::source_location caller = std::source_location::current()) override;
    QCoro::Task<void> stop(std::source_location caller = std::source_location::current()) override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> setAudioTrack(AudioTrackInfo track) override;
    QCoro::Task<void> setSubtitle(std::optional<SubtitleTrackInfo> track) override;
    QCoro::Task<bool> reloadLive(bool hard, std::source_location caller = std::source_location::current()) override;
    QQuickItem *buildVideo(VideoFit fit) override;
    QCoro::Task<void> dispose() override;

    // Plays a file of this computer. Only local-media callers use it; open() refuses every
    // address that is not http, https, rtmp, rtsp, udp or rtp. `path` must be absolute and
    // name a regular file.
    QCoro::Task<void> openLocalFile(QString path, Duration startPosition = Duration{0}) override;

    // While a start position is read on to, that position: the picture held is not yet it.
    Duration position() const override { return m_startRead ? m_startRead->target : m_position; }
    Duration duration() const override { return m_duration; }
    bool isPlaying() const override { return !m_paused && !m_ended && !m_startRead; }
    bool wantsToPlay() const override { return m_wantsToPlay; }
    bool ended() const override { return m_ended; }
    bool buffering() const override { return m_buffering || m_startRead; }
    bool hasRenderedFirstFrame() const override { return m_firstPicture; }
    qint64 renderedFrames() const override { return m_advances; }
    std::optional<Duration> pictureStalledFor() const override;
    QList<AudioTrackInfo> audioTracks() const override { return m_audioTracks; }
    QList<SubtitleTrackInfo> subtitleTracks() const override { return m_subtitleTracks; }
    bool canRecord() const override;
    bool isRecording() const override { return false; }
    int videoWidth() const override { return 0; }
    int videoHeight() const override { return 0; }
    bool videoTooHighRes() const override { return false; }
    bool videoUnsupported() const override { return false; }
    bool audioUnsupported() const override { return false; }

    bool desktop() const { return m_config.desktop; }
    bool desktopMode() const override { return m_config.desktop; }
    bool waitingOnSource() const override { return m_seeking || m_pausedForCache || buffering(); }
    bool seeking() const { return m_seeking; }
    bool pausedForCache() const { return m_pausedForCache; }
    // libmpv's core-idle as last reported: true while paused, buffering or idle.
    bool coreIdle() const { return m_coreIdle; }
    bool isDisposed() const { return m_disposed; }
    // The subtitle line showing now; the video view draws it (libmpv draws no subtitles).
    QString subtitleText() const { return m_subtitleText; }
    // The URL actually loaded: a fast-start variant, the requested URL, or the master after a retry.
    std::optional<QString> currentUrl() const { return m_currentUrl; }

    // The diagnostics recorder of this engine, when diagnostics are on; for tests.
    PlaybackDiagRecorder *recorder() const { return m_recorder.get(); }
    // A libmpv property as text, for diagnostics; none once disposed.
    std::optional<QString> propertyText(const QString &name) const;
    // A client handle of its own on this engine's core, for a reader on another thread, which
    // destroys it with mpv_destroy when done. Null once disposed.
    mpv_handle *createClientHandle(const char *name) const;

    // The video surface binding, made at the first use (buildVideo, a video item or a software
    // surface attaching). From then on libmpv decodes video, and loads wait for the render context.
    MpvVideoController *videoController();
    // How the picture fills its box: contain letterboxes, cover crops, fill stretches.
    void applyVideoFit(VideoFit fit);

    // Engines alive and not disposed, and disposal of all of them: the quit sequence's "player"
    // step. Each engine also registers its own step through the registrar when one is set.
    static int liveEngines();
    static QCoro::Task<void> disposeAll();
    using QuitStepRegistrar =
        std::function<std::function<void()>(const QString &name, std::function<QCoro::Task<void>()> action)>;
    // Answers the registrar it replaces, so a test can put it back.
    static QuitStepRegistrar setQuitStepRegistrar(QuitStepRegistrar registrar);

Q_SIGNALS:
    void subtitleTextChanged();

private:
    enum class Source { Network, LocalFile };
    QCoro::Task<void> openSource(OpenRequest request, Source source);
    QCoro::Task<void> loadSource(QString url);
    void applyTuning();
    void subscribe();
    void onProperty(quint64 id, const QVariant &value);
    void onLogMessage(const QString &prefix, const QString &level, const QString &text);
    void onErrorText(const QString &text);
    void onPosition(const QVariant &value);
    void markFirstPicture();
    void startFirstFrameTimer();
    void onFirstFrameTimeout();
    bool tryMasterRetry();
    bool tryBrowserRetry();
    QCoro::Task<void> runMasterRetry(quint64 generation);
    QCoro::Task<void> runBrowserRetry(quint64 generation);
    void confirmLiveError(const QString &text);
    void raiseHeal(const QString &reason);
    void onStallWatch();
    void onTrackList(const QVariant &value);
    void publishTracks();
    QCoro::Task<void> refreshSelection();
    QCoro::Task<void> addPendingSubtitles(quint64 generation);
    QCoro::Task<void> seekCorrection(Duration target);
    // Holds the picture until the stream is read up to the start read's target, then moves there.
    QCoro::Task<void> readOnTo(quint64 generation);
    void endStartRead();
    void onFileLoaded();
    void onFileEnded(int reason);
    // How far this file has been read, as libmpv answers now; zero when it cannot say.
    QCoro::Task<Duration> readUpTo();
    void cancelLiveTimers();
    void publishError(std::optional<PlayerError> error);
    void bump();
    void setBuffering(bool buffering);
    void setPaused(bool paused);
    void createRecorder();
    // The diagnostics recorder, when this engine has one.
    void record(const QString &name, const QString &detail = {}, std::optional<Duration> target = std::nullopt);
    qint64 nowUs() const;
    void releaseQuitStep();

    Config m_config;
    Clock &m_clock;
    LifeGuard m_life;
    std::unique_ptr<MpvCore> m_core;
    std::unique_ptr<PlaybackDiagRecorder> m_recorder;
    MpvVideoController *m_video = nullptr;
    std::function<void()> m_removeQuitStep;

    ClockTimer m_firstFrameTimer{m_clock};
    ClockTimer m_liveErrorTimer{m_clock};
    ClockTimer m_stallWatch{m_clock};
    // A start position being read on to: where, how far the open has got, and the latch that
    // wakes the hold to look again.
    struct StartRead
    {
        Duration target{0};
        // The file was asked for: the next file-loaded is its own.
        bool asked = false;
        // From then on what is read is this file's; before, it may be the previous source's.
        bool loaded = false;
        bool limitPassed = false;
        ReadyLatch wake;
    };
    std::shared_ptr<StartRead> m_startRead;
    ClockTimer m_startReadLimit{m_clock};
    std::optional<Duration> m_cacheTime;
    std::chrono::seconds m_firstFrameLimit;

    QList<AudioTrackInfo> m_audioTracks;
    QList<SubtitleTrackInfo> m_subtitleTracks;
    struct RawTrack
    {
        QString id;
        std::optional<QString> title;
        std::optional<QString> language;
    };
    QList<RawTrack> m_rawAudio;
    QList<RawTrack> m_rawSubtitles;
    std::optional<QString> m_selectedAid;
    std::optional<QString> m_selectedSid;

    bool m_paused = true;
    bool m_ended = false;
    bool m_buffering = false;
    bool m_coreIdleReported = false;
    bool m_coreIdle = false;
    bool m_seeking = false;
    bool m_pausedForCache = false;
    bool m_disposed = false;
    bool m_firstPicture = false;
    // libmpv has loaded the file last handed to it: positions from then on are that file's.
    bool m_fileLoaded = false;
    Duration m_position{0};
    Duration m_duration{0};
    std::optional<double> m_lastTimePos;
    QString m_subtitleText;

    quint64 m_openGeneration = 0;
    quint64 m_openRequests = 0;
    quint64 m_seekGeneration = 0;
    std::optional<QString> m_requestedUrl;
    std::optional<QString> m_currentUrl;
    bool m_wantsToPlay = false;
    qint64 m_advances = 0;
    std::optional<qint64> m_lastAdvanceUs;
    bool m_healRaised = false;
    qint64 m_advancesAtError = 0;
    double m_volume = 100;
    StreamHeaders m_requestHeaders;
    QString m_userAgent = QString::fromLatin1(kDefaultAgent);
    bool m_browserRetryAllowed = false;
    bool m_browserRetryUsed = false;
    bool m_masterRetryUsed = false;
    std::optional<qint64> m_errorsMutedUntilUs;
    QList<SubtitleSource> m_pendingSubtitles;
};

// Splits a user agent off request headers: every entry named "user-agent" in any letter case
// is removed; the last one's trimmed value is the agent unless it is blank.
std::pair<std::optional<QString>, StreamHeaders> splitStreamAgent(const StreamHeaders &headers);

// Why a request cannot be handed to libmpv (a scheme outside http, https, rtmp, rtsp, udp and
// rtp, control characters in the URL, a header name that is no token, CR, LF or NUL in a
// header); none when it can.
std::optional<QString> refuseStreamRequest(const QString &url, const StreamHeaders &headers,
                                           const std::optional<QString> &userAgent);

// The first-picture-independent stall rule of live supervision.
bool liveStreamStalled(qint64 advances, std::optional<Duration> stalledFor);

// libmpv complaints that never fail a playback.
bool isBenignMpvError(const QString &text);

} // namespace zv
