#pragma once

#include "data/models/subtitle_source.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <utility>

class QQuickItem;

namespace zv {

// Durations of playback: microseconds are fine enough everywhere.
using Duration = std::chrono::microseconds;

// Request headers in the caller's order; a later entry of the same name wins where it matters.
using StreamHeaders = QList<std::pair<QString, QString>>;

// What went wrong with a playback. Callers branch on `code` alone; two errors are never
// compared. The message is a text, or the text form of the failure object kept beside it
// (an open that threw, a first-picture time-out).
class PlayerError
{
public:
    PlayerError(QString code, QString message, std::exception_ptr failure = {});

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    std::exception_ptr failure() const { return m_failure; }

    // "PlayerError(<code>: <message>)"
    QString toString() const;

private:
    QString m_code;
    QString m_message;
    std::exception_ptr m_failure;
};

// The failure carried by a "first_frame_timeout" error; its text is "No first frame within <n>s".
class FirstFrameTimeout : public std::runtime_error
{
public:
    explicit FirstFrameTimeout(std::chrono::seconds limit);
    std::chrono::seconds limit() const { return m_limit; }

private:
    std::chrono::seconds m_limit;
};

// Thrown by operations that may no longer be called on a disposed engine.
class EngineDisposedError : public std::logic_error
{
public:
    EngineDisposedError() : std::logic_error("the player engine is disposed") {}
};

struct AudioTrackInfo
{
    QString id{};                  // libmpv: the track number as text, or "auto" / "no"
    std::optional<QString> title{}; // the computed label, or the raw title
    std::optional<QString> language{};
    bool selected = false;

    // title, else language, else "Auto" for the automatic entry, else "Track <id>"
    QString label() const;
    bool operator==(const AudioTrackInfo &) const = default;
};

struct SubtitleTrackInfo
{
    QString id{};
    std::optional<QString> title{};
    std::optional<QString> language{};
    bool selected = false;

    // title, else language, else "Track <id>"
    QString label() const;
    bool operator==(const SubtitleTrackInfo &) const = default;
};

// One request to play a source.
struct OpenRequest
{
    QString url{};
    // May carry a user agent under any capitalisation of "User-Agent".
    StreamHeaders headers{};
    // Allows one retry with a browser agent when the caller gave no agent, and HLS fast start.
    bool uaFallback = false;
    Duration startPosition{0};
    // The source cannot be asked for a position (a catch-up slice): the start position is
    // reached within what has been read from the beginning, the picture held until then.
    bool readToStart = false;
    // Added as selectable subtitle tracks once the first picture shows.
    QList<SubtitleSource> subtitles{};
};

// Every screen that shows moving pictures drives them through this interface, never through
// the decoding library. The screen that creates an engine owns it and disposes it.
// UI thread only; nothing here blocks.
//
// Signals: `listenable` fires whenever any observed value changes; `errorStream` carries a
// PlayerError for a failure and nullopt when no error stands any more (a new open began, the
// first picture arrived, a stalled live stream moves again). Both are broadcasts: a late
// subscriber does not see earlier values.
class PlayerEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that plays")
    Q_PROPERTY(bool playing READ isPlaying NOTIFY listenable FINAL)
    Q_PROPERTY(bool buffering READ buffering NOTIFY listenable FINAL)
    Q_PROPERTY(bool ended READ ended NOTIFY listenable FINAL)
    Q_PROPERTY(bool hasRenderedFirstFrame READ hasRenderedFirstFrame NOTIFY listenable FINAL)
    Q_PROPERTY(double positionMs READ positionMs NOTIFY listenable FINAL)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY listenable FINAL)

public:
    enum class VideoFit { Contain, Cover, Fill };
    Q_ENUM(VideoFit)

    using QObject::QObject;
    ~PlayerEngine() override = default;

    // Plays the request's URL from its start position, replacing whatever played before.
    // Publishes nullopt on errorStream before loading; when loading fails it publishes a
    // "media_kit_error" first and then throws. A newer open, stop or dispose silently
    // supersedes an open still under way.
    virtual QCoro::Task<void> open(OpenRequest request) = 0;
    // `caller` names who asked, for the playback diagnostics.
    virtual QCoro::Task<void> play(std::source_location caller = std::source_location::current()) = 0;
    virtual QCoro::Task<void> pause(std::source_location caller = std::source_location::current()) = 0;
    virtual QCoro::Task<void> seek(Duration position, std::source_location caller = std::source_location::current()) = 0;
    // Back to idle; the engine can open again. Never throws.
    virtual QCoro::Task<void> stop(std::source_location caller = std::source_location::current()) = 0;
    // Clamped to 0..100.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    // The track with the same id, else automatic selection.
    virtual QCoro::Task<void> setAudioTrack(AudioTrackInfo track) = 0;
    // nullopt turns subtitles off; an id no longer present turns them off too.
    virtual QCoro::Task<void> setSubtitle(std::optional<SubtitleTrackInfo> track) = 0;
    // Reopens the current source in place; true when it was reloaded and is still current.
    // Never throws.
    virtual QCoro::Task<bool> reloadLive(bool hard, std::source_location caller = std::source_location::current()) = 0;
    // The video surface of this engine as a new item, unparented; the caller places it.
    virtual QQuickItem *buildVideo(VideoFit fit) = 0;
    // Ends the engine for good. Afterwards open, stop, setVolume and dispose do nothing,
    // reloadLive answers false, queries keep their last values, and play, pause, seek and
    // track selection throw EngineDisposedError.
    virtual QCoro::Task<void> dispose() = 0;

    virtual Duration position() const = 0;
    virtual Duration duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool wantsToPlay() const = 0;
    virtual bool ended() const = 0;
    virtual bool buffering() const = 0;
    virtual bool hasRenderedFirstFrame() const = 0;
    virtual qint64 renderedFrames() const = 0;
    virtual std::optional<Duration> pictureStalledFor() const = 0;
    virtual QList<AudioTrackInfo> audioTracks() const = 0;
    virtual QList<SubtitleTrackInfo> subtitleTracks() const = 0;
    virtual bool canRecord() const = 0;
    virtual bool isRecording() const = 0;
    virtual int videoWidth() const = 0;
    virtual int videoHeight() const = 0;
    virtual bool videoTooHighRes() const = 0;
    virtual bool videoUnsupported() const = 0;
    virtual bool audioUnsupported() const = 0;

    double positionMs() const { return position().count() / 1000.0; }
    double durationMs() const { return duration().count() / 1000.0; }

Q_SIGNALS:
    void listenable();
    void errorStream(const std::optional<zv::PlayerError> &error);
};

// The engine as the full-screen player holds it: what its supervision reads beyond the
// common contract, and local files, which open() refuses.
class LiveSupervisable : public PlayerEngine
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that plays")
public:
    using PlayerEngine::PlayerEngine;

    // Plays a file of this computer; `path` must be absolute and name a regular file.
    virtual QCoro::Task<void> openLocalFile(QString path, Duration startPosition) = 0;
    // Built for the desktop player (every engine of this platform is).
    virtual bool desktopMode() const = 0;
    // Seeking, paused for its cache, or buffering: the source is slow, not the engine stuck.
    virtual bool waitingOnSource() const = 0;
};

} // namespace zv
