#pragma once

#include "player/player_engine.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;

namespace zv {

class Clock;

// Watches the playbacks of one libmpv engine of the full-screen desktop player while playback
// diagnostics are on, and writes their account through PlaybackDiag::out: a header, one line
// per event, one per sampled period, a summary, and at the end of a long enough playback a
// report for the crash log. It only observes: it never changes playback, and no failure leaves
// it. UI thread only.
class PlaybackDiagRecorder
{
public:
    // A libmpv property of the engine as text; none once the engine is disposed.
    using PropertyReader = std::function<QCoro::Task<std::optional<QString>>(QString name)>;
    // A new client handle on the engine's core, owned by the caller; null once disposed.
    using HandleProvider = std::function<QCoro::Task<mpv_handle *>()>;

    struct Begin
    {
        QString url;
        QString userAgent; // empty when none is sent
        int headerCount = 0;
        QString hwdec;
        bool live = false;
        bool networkVod = false;
        bool deepBuffer = false;
        bool variant = false; // the engine loads another URL than the one asked for
        Duration start{0};
    };

    // `clock` defaults to systemClock().
    PlaybackDiagRecorder(PropertyReader reader, HandleProvider handles, Clock *clock = nullptr);
    ~PlaybackDiagRecorder();
    PlaybackDiagRecorder(const PlaybackDiagRecorder &) = delete;
    PlaybackDiagRecorder &operator=(const PlaybackDiagRecorder &) = delete;

    void beginPlayback(const Begin &begin);
    void event(const QString &name, const QString &detail = {}, std::optional<Duration> target = std::nullopt);
    // `notAsked`: playback stopped while the app wanted it to play and the stream had not ended.
    void onPlaying(bool playing, bool notAsked);
    void onBuffering(bool on);
    void onPosition(Duration position);
    void onCacheEnd(Duration cacheEnd);
    void onMpvLog(const QString &prefix, const QString &level, const QString &text);
    void onMpvError(const QString &text, bool beforeFirstFrame, bool benign);
    void stopPlayback(const QString &caller);
    void endPlayback(const QString &reason);
    void dispose();

    // Every sampling stop begun so far has finished, or 3 s passed. Never fails.
    QCoro::Task<void> samplerStopped();
    // Every report handed over so far has been answered, or 6 s passed. Never fails.
    QCoro::Task<void> reportsDone();
    // One sample read on the UI thread.
    QCoro::Task<void> sampleNow();

    // PlaybackDiag::note: the event goes to every recorder with an open playback.
    static void noteOpenRecorders(const QString &kind, const QString &detail);
    // Recorders with an open playback, and whether the lag probe runs; for tests.
    static int openRecorders();
    static bool probeRunning();

    // The current playback's id ("#3.1"); empty without one. For tests.
    QString playbackId() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

// Cuts report lines into crash-log parts of at most 3,736 characters, at most 12 parts, each
// headed "PBDIAG-REPORT <id> part k/N".
QStringList pbChunkReport(const QStringList &lines, const QString &reportId);

} // namespace zv
