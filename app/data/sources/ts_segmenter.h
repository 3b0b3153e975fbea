#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace zv {

inline constexpr int kTsPacketSize = 188;

// One kept segment of the relayed stream: a whole number of packets, PAT and PMT first.
struct TsSegment
{
    std::int64_t id = 0;
    QByteArray bytes;
    double duration = 0;
    // The first segment after the source was joined again: its timestamps do not follow on.
    bool discontinuity = false;
};

// What one packet's header and adaptation field say.
struct TsPacketFields
{
    bool unitStart = false;
    int pid = -1;
    bool hasAdaptation = false;
    bool hasPayload = false;
    int adaptationLength = 0;
    bool randomAccess = false;
    // The 33-bit base; only from an adaptation field long enough to hold it.
    std::optional<std::int64_t> pcrBase;
};
TsPacketFields readTsPacket(QByteArrayView packet);

// The slice of a segment of `length` bytes a "range" header asks for, as [first, last]; none to
// answer with the whole segment and 200.
struct ByteSlice
{
    qint64 first = 0;
    qint64 last = 0;
};
std::optional<ByteSlice> byteSliceFor(QByteArrayView rangeHeader, qint64 length);

// Turns a live MPEG transport stream into short segments cut at video access points and keeps
// the latest ones, as the cast relay serves them. No sockets and no clock: the relay feeds it
// the pulled bytes and answers requests from what it keeps. Packets go through as views of the
// bytes handed in; only the carry, the PAT and PMT copies and the segment buffers hold bytes.
class TsSegmenter
{
public:
    static constexpr int kKeptSegments = 100;
    static constexpr int kWarmUpSegments = 3;
    static constexpr qsizetype kSegmentByteLimit = 12 * 1024 * 1024;

    struct Events
    {
        std::function<void(const QString &line)> log;
        // A segment was finished, kept or dropped as warm-up.
        std::function<void()> segmentFinished;
    };

    explicit TsSegmenter(Events events = {});

    // Bytes of the stream in any pieces: whole packets go on, the rest waits for the next piece.
    void push(QByteArrayView bytes);
    void onPacket(QByteArrayView packet);

    // The source was joined again: the open segment and the clock are dropped, since the new
    // connection's timestamps need not follow the old ones, and the next kept segment says so.
    void newConnection();
    // Back to nothing known, as for a new source. The warm-up is not done again.
    void reset();

    const std::deque<TsSegment> &segments() const { return m_segments; }
    const TsSegment *segmentById(std::int64_t id) const;
    bool hasMedia() const { return !m_segments.empty(); }
    int segmentCount() const { return static_cast<int>(m_segments.size()); }
    int videoPid() const { return m_videoPid; }
    int videoStreamType() const { return m_videoStreamType; }
    int pmtPid() const { return m_pmtPid; }
    int pcrPid() const { return m_pcrPid; }
    std::optional<double> lastPcr() const { return m_lastPcr; }
    qsizetype openSegmentBytes() const { return m_open ? m_open->size() : 0; }
    qsizetype carryBytes() const { return m_carry.size(); }

    QByteArray masterPlaylist() const;
    // None while no segment is kept.
    std::optional<QByteArray> mediaPlaylist() const;

    // Seconds of a raw PCR base on one continuous clock across its 33-bit wraps.
    double pcrSeconds(std::int64_t base);

private:
    void parsePat(QByteArrayView packet, const TsPacketFields &fields);
    void parsePmt(QByteArrayView packet, const TsPacketFields &fields);
    void startSegment();
    void addToSegment(QByteArrayView packet);
    void finishSegment(double duration);
    void dropClock();
    void log(const QString &line) const;

    Events m_events;
    QByteArray m_carry;
    std::array<char, kTsPacketSize> m_joined{};
    std::optional<QByteArray> m_patCopy;
    std::optional<QByteArray> m_pmtCopy;
    int m_pmtPid = -1;
    int m_videoPid = -1;
    int m_videoStreamType = -1;
    int m_pcrPid = -1;
    std::optional<double> m_lastPcr;
    std::optional<std::int64_t> m_lastRawBase;
    double m_wrapOffset = 0;
    std::deque<TsSegment> m_segments;
    std::int64_t m_nextId = 0;
    int m_warmUpDropped = 0;
    std::optional<QByteArray> m_open;
    std::optional<double> m_openStartPcr;
    bool m_nextIsDiscontinuity = false;
    // Marked segments that have slid out of the window.
    int m_discontinuitiesGone = 0;
};

} // namespace zv
