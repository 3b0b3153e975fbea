#pragma once

#include "player/mpv_player_engine.h"

#include <QList>
#include <QString>

#include <functional>

namespace zv {
class Clock;
}

namespace zv::test {

// A scripted engine for the player page's timing rules, which libmpv cannot follow on a fake
// clock. It keeps what libmpv would report (position, playing, buffering, ended, errors) as the
// test sets it, and announces a cleared error when an open starts and at the first picture, as
// the real engine does.
class FakePlayerEngine final : public LiveSupervisable
{
    Q_OBJECT
public:
    struct Open
    {
        QString url;
        Duration start{0};
        bool local = false;
        std::int64_t atMs = 0; // on the engine's clock, monotonic
        bool readToStart = false;
        StreamHeaders headers{};
        QList<SubtitleSource> subtitles{};
    };

    FakePlayerEngine(Clock &clock, MpvPlayerEngine::Config config, QObject *parent = nullptr);

    // Script. Opens that throw: the next `throwingOpens` (-1: every one).
    int throwingOpens = 0;
    // An open starts playing at its start position; off: no picture until the test says so.
    bool autoPlay = true;
    // While set the playhead stays where it is although the engine plays.
    bool frozen = false;
    // While set an open waits until releaseOpens() lets it finish (or fail).
    bool holdOpens = false;
    void releaseOpens(bool fail);

    // Moves the playhead by `by` while playing (not frozen, not ended), then ticks.
    void advance(Duration by);
    void tick() { Q_EMIT listenable(); }
    void fail(const QString &code, const QString &message = QStringLiteral("stream error"));
    void setPlaying(bool playing) { m_playing = playing; }
    void setPosition(Duration position) { m_position = position; }
    void setDuration(Duration duration) { m_duration = duration; }
    void setBuffering(bool buffering) { m_buffering = buffering; }
    void setWaitingOnSource(bool waiting) { m_waiting = waiting; }
    void setEnded(bool ended) { m_ended = ended; }

    const MpvPlayerEngine::Config &config() const { return m_config; }
    const QList<Open> &opens() const { return m_opens; }
    int stops() const { return m_stops; }
    // When each hard or soft reload came, monotonic ms on the engine's clock.
    const QList<std::int64_t> &reloads() const { return m_reloads; }
    const QList<double> &volumes() const { return m_volumes; }
    // Every seek, play and pause asked for, in order.
    const QList<Duration> &seeks() const { return m_seeks; }
    int plays() const { return m_plays; }
    int pauses() const { return m_pauses; }
    // The tracks the stream offers, and each subtitle choice made (none: off).
    QList<AudioTrackInfo> audio;
    QList<SubtitleTrackInfo> subtitles;
    const QList<std::optional<SubtitleTrackInfo>> &subtitleChoices() const { return m_subtitleChoices; }
    bool disposed() const { return m_disposed; }

    QCoro::Task<void> open(OpenRequest request) override;
    QCoro::Task<void> openLocalFile(QString path, Duration startPosition) override;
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

    Duration position() const override { return m_position; }
    Duration duration() const override { return m_duration; }
    bool isPlaying() const override { return m_playing && !m_ended; }
    bool wantsToPlay() const override { return m_playing; }
    bool ended() const override { return m_ended; }
    bool buffering() const override { return m_buffering; }
    bool hasRenderedFirstFrame() const override { return m_firstPicture; }
    qint64 renderedFrames() const override { return m_frames; }
    // Since the playhead last moved (or a reload began), as libmpv tells it; none before that.
    std::optional<Duration> pictureStalledFor() const override;
    QList<AudioTrackInfo> audioTracks() const override { return audio; }
    QList<SubtitleTrackInfo> subtitleTracks() const override { return subtitles; }
    bool canRecord() const override { return false; }
    bool isRecording() const override { return false; }
    int videoWidth() const override { return 0; }
    int videoHeight() const override { return 0; }
    bool videoTooHighRes() const override { return false; }
    bool videoUnsupported() const override { return false; }
    bool audioUnsupported() const override { return false; }
    bool desktopMode() const override { return m_config.desktop; }
    bool waitingOnSource() const override { return m_waiting || m_buffering; }

Q_SIGNALS:
    void opensReleased(bool fail);
    // An open began (before it finishes or fails).
    void opened(const QString &url);

private:
    QCoro::Task<void> record(QString url, Duration start, bool local, bool readToStart = false, StreamHeaders headers = {},
                            QList<SubtitleSource> subtitles = {});

    Clock &m_clock;
    MpvPlayerEngine::Config m_config;
    QList<Open> m_opens;
    int m_stops = 0;
    bool m_disposed = false;
    bool m_playing = false;
    bool m_ended = false;
    bool m_buffering = false;
    bool m_waiting = false;
    bool m_firstPicture = false;
    Duration m_position{0};
    Duration m_duration{0};
    qint64 m_frames = 0;
    std::optional<std::int64_t> m_lastMoveUs;
    QList<std::int64_t> m_reloads;
    QList<double> m_volumes;
    QList<Duration> m_seeks;
    int m_plays = 0;
    int m_pauses = 0;
    QList<std::optional<SubtitleTrackInfo>> m_subtitleChoices;
};

} // namespace zv::test
