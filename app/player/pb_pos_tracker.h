#pragma once

#include <QList>

#include <cstdint>
#include <optional>

namespace zv {

// What the position tracker found, in this order (the index is used by the recorder).
enum class PbFind { stop, vhold, back, skip };

struct PbPosFinding
{
    PbFind kind = PbFind::stop;
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t ms = 0;
    bool noAudio = false; // a stop decided without usable audio
    bool operator==(const PbPosFinding &) const = default;
};

// The counters of one period; the tracker counts the first two, the recorder the rest.
struct PbPosCounts
{
    int positions = 0;
    std::int64_t maxStep = 0;
    int stops = 0;
    std::int64_t stopMs = 0;
    std::int64_t maxStop = 0;
    int noAudioStops = 0;
    int vholds = 0;
    std::int64_t vholdMs = 0;
    std::int64_t maxVhold = 0;
    int backs = 0;
    std::int64_t maxBack = 0;
    int forwards = 0;
    bool operator==(const PbPosCounts &) const = default;
};

// Tells, for one recorded playback, whether the picture really played: stops (the position
// fell behind the clock), picture holds, and steps back or jumps forward no seek explains. A
// suspected gap waits 400 ms for the position to catch up, then for an audio sample after it
// (at most 3 s): audio that stood still too makes it a stop, audio that went on a hold; without
// usable audio the catch-up alone decides. It only computes: no timers, no output.
//
// Times `t` are whole milliseconds since the playback began on the recorder's monotonic clock;
// positions are whole milliseconds of media time. UI thread only.
class PbPosTracker
{
public:
    static constexpr std::int64_t stopFloorMinMs = 80;
    static constexpr std::int64_t holdMinMs = 150;
    static constexpr std::int64_t confirmAfterMs = 400;
    static constexpr std::int64_t backTolMs = 50;
    static constexpr std::int64_t jumpTolMs = 1'000;
    static constexpr std::int64_t audioWaitMs = 3'000;
    static constexpr std::int64_t settleMaxMs = 10'000;
    static constexpr std::int64_t seekGraceMs = 2'500;

    void pos(std::int64_t t, std::int64_t position);
    void setRunning(bool running, std::int64_t t);
    // An open, reload, retry or reopen began, or the playback stopped.
    void resetForOpen(std::int64_t t);
    void resetForSeek(std::int64_t t, std::optional<std::int64_t> target);
    // The open finished and playback started.
    void opened();
    // `cont`: no action and no play/pause change since the previous sample; `ok`: libmpv was
    // neither paused nor seeking, and the playback neither paused nor opening.
    void audio(std::int64_t t, std::optional<double> pts, bool cont, bool ok);
    void setFps(std::optional<double> fps);
    // Decides what can be decided; `final` at the end of the playback.
    void settle(std::int64_t t, bool final);

    QList<PbPosFinding> takeFindings();
    PbPosCounts takeUpdates();
    bool hasOpenWork() const;

    std::int64_t frameMs() const;
    std::int64_t stopFloor() const;
    // Whether playback runs, and the time of the last position taken while it ran.
    bool running() const { return m_running; }
    std::optional<std::int64_t> lastT() const { return m_lastT; }

    // For tests.
    bool settling() const { return m_settling; }
    int recentStopCount() const { return int(m_recentStops.size()); }
    int audioSampleCount() const { return int(m_audio.size()); }

private:
    enum class Settle { plain, target, open };
    struct Gap
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::int64_t posAtEnd = 0;
        std::int64_t missing = 0;
        std::int64_t catchUp = 0;
        std::int64_t net = 0;
    };
    struct AudioSample
    {
        bool cont = false;
        bool ok = false;
        std::optional<double> pts;
        std::int64_t t = 0;
    };

    void follow(std::int64_t t, std::int64_t p);
    void confirm(int pendingIndex);
    void confirmPending(std::int64_t t, bool force);
    void trySettle(std::int64_t t, std::int64_t p, std::int64_t prevP, std::int64_t dt, std::int64_t dp);
    void reset(std::int64_t t);
    void addGap(std::int64_t start, std::int64_t end, std::int64_t posAtEnd, std::int64_t missing);
    void decideBlind(const Gap &gap);
    void held(const Gap &gap);
    void stop(const Gap &gap, bool noAudio);
    void find(PbFind kind, std::int64_t from, std::int64_t to, std::int64_t ms);

    double m_frameDurationMs = 40.0;
    bool m_running = true;
    std::optional<std::int64_t> m_lastT;
    std::optional<std::int64_t> m_lastPos;
    bool m_settling = true;
    Settle m_settleKind = Settle::plain;
    bool m_settleArmed = true;
    std::optional<std::int64_t> m_seekTarget;
    std::int64_t m_settleSince = 0;
    std::optional<std::int64_t> m_seekAt;
    QList<Gap> m_pending;
    QList<Gap> m_confirmed;
    QList<AudioSample> m_audio;
    QList<PbPosFinding> m_findings;
    QList<PbPosFinding> m_recentStops;
    PbPosCounts m_counts;
};

} // namespace zv
