/*
 * Cuts a transport stream into numbered segments and writes the playlists that list them. Incoming
 * bytes are aligned to packets by their sync byte; each packet may then update the clock or the
 * table PIDs, may close the open segment, and is added last, so the packet that causes a cut
 * begins the next segment. Finished segments pass the warm-up drop and then enter a sliding
 * window, which the id lookup and the media playlist read. There is no locking, so feeding and
 * reading must not overlap.
 */
#include "data/sources/ts_segmenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zv {

namespace {

constexpr std::uint8_t kSyncByte = 0x47;
constexpr std::int64_t kPcrWrap = std::int64_t(1) << 33;
constexpr std::int64_t kPcrHalfWrap = std::int64_t(1) << 32;
constexpr double kPcrHz = 90'000.0;

std::uint8_t at(QByteArrayView packet, qsizetype i)
{
    return static_cast<std::uint8_t>(packet[i]);
}

int low13(QByteArrayView packet, qsizetype i)
{
    return ((at(packet, i) & 0x1f) << 8) | at(packet, i + 1);
}

int low12(QByteArrayView packet, qsizetype i)
{
    return ((at(packet, i) & 0x0f) << 8) | at(packet, i + 1);
}

bool isVideoStreamType(int type)
{
    switch (type) {
    case 0x01: // MPEG-1
    case 0x02: // MPEG-2
    case 0x10: // MPEG-4 part 2
    case 0x1B: // H.264
    case 0x24: // HEVC
    case 0xEA: // VC-1
        return true;
    default:
        return false;
    }
}

// Where the table id of a PAT or PMT section in this packet sits, if inside it.
std::optional<qsizetype> sectionStart(QByteArrayView packet, const TsPacketFields &fields)
{
    // Four header bytes, plus the length byte and the field it counts when there is an adaptation
    // field. A length of 183 or more leaves no payload, and the check below refuses it.
    qsizetype pos = fields.hasAdaptation ? 5 + fields.adaptationLength : 4;
    if (pos >= kTsPacketSize)
        return std::nullopt;
    // In a packet that starts a section, the first payload byte says how many bytes to skip before
    // the table id.
    if (fields.unitStart)
        pos += at(packet, pos) + 1;
    if (pos >= kTsPacketSize)
        return std::nullopt;
    return pos;
}

// Where a section's entries end: at its CRC, or the packet's end if it claims more.
qsizetype sectionEnd(QByteArrayView packet, qsizetype start)
{
    // The length counts from the byte after its own field, three bytes into the section, and
    // includes the four CRC bytes: start + 3 + length - 4. A PAT with one program has length 13,
    // so from start 5 its entries run from 13 to 17.
    return std::min<qsizetype>(start + low12(packet, start + 1) - 1, kTsPacketSize);
}

std::optional<qint64> wholeNumber(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Leaves room for one more digit of any value: the largest number that passes,
        // 922337203685477579, grows to at most 9223372036854775799.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// Reads fixed offsets up to byte 10 without checking the size, so the caller must pass a whole
// packet, as onPacket makes sure of.
TsPacketFields readTsPacket(QByteArrayView packet)
{
    TsPacketFields fields;
    fields.unitStart = (at(packet, 1) & 0x40) != 0;
    fields.pid = low13(packet, 1);
    const int control = (at(packet, 3) >> 4) & 0x3;
    fields.hasAdaptation = control == 2 || control == 3;
    fields.hasPayload = control == 1 || control == 3;
    if (!fields.hasAdaptation)
        return fields;
    fields.adaptationLength = at(packet, 4);
    // The raw length stays in the result even when it is out of range, since sectionStart uses it
    // to find or refuse the payload. Length 0 is valid stuffing of one byte and has no flags to
    // read.
    if (fields.adaptationLength < 1 || fields.adaptationLength > 183)
        return fields;
    const std::uint8_t flags = at(packet, 5);
    fields.randomAccess = (flags & 0x40) != 0;
    // The flag alone is not enough: a field shorter than flags plus six PCR bytes would have us
    // read payload as a clock.
    if ((flags & 0x10) != 0 && fields.adaptationLength >= 7) {
        // The 33 bits lie in four whole bytes and the top bit of a fifth, hence shifts of 25, 17,
        // 9 and 1.
        fields.pcrBase = (std::int64_t(at(packet, 6)) << 25) | (std::int64_t(at(packet, 7)) << 17)
            | (std::int64_t(at(packet, 8)) << 9) | (std::int64_t(at(packet, 9)) << 1) | (at(packet, 10) >> 7);
    }
    return fields;
}

// For a length of 1000, "bytes=0-499" gives [0, 499], "bytes=500-" gives [500, 999] and
// "bytes=-200" gives [800, 999].
std::optional<ByteSlice> byteSliceFor(QByteArrayView rangeHeader, qint64 length)
{
    if (length <= 0 || !rangeHeader.startsWith("bytes="))
        return std::nullopt;
    const QByteArrayView rest = rangeHeader.sliced(6);
    const qsizetype dash = rest.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const std::optional<qint64> first = wholeNumber(rest.first(dash));
    const std::optional<qint64> last = wholeNumber(rest.sliced(dash + 1));
    const qint64 lastByte = length - 1;
    if (dash == 0 && last) {
        // A suffix range: the last N bytes. None of them is no slice at all, so the whole.
        if (*last == 0)
            return std::nullopt;
        return ByteSlice{std::max<qint64>(0, length - *last), lastByte};
    }
    ByteSlice slice{first.value_or(0), std::min(last.value_or(lastByte), lastByte)};
    if (slice.last < slice.first)
        slice = ByteSlice{0, lastByte};
    return slice;
}

TsSegmenter::TsSegmenter(Events events)
    : m_events(std::move(events))
{
}

void TsSegmenter::log(const QString &line) const
{
    if (m_events.log)
        m_events.log(line);
}

void TsSegmenter::push(QByteArrayView bytes)
{
    // The carry and the new bytes are scanned as one run without joining them: only a packet
    // that straddles the two is put together, in a buffer of its own.
    const qsizetype carried = m_carry.size();
    const qsizetype total = carried + bytes.size();
    const auto byteAt = [&](qsizetype i) { return static_cast<std::uint8_t>(i < carried ? m_carry[i] : bytes[i - carried]); };
    qsizetype pos = 0;
    while (total - pos >= kTsPacketSize) {
        // Out of step, the scan moves on one byte at a time until a sync byte turns up, then goes
        // by whole packets again.
        if (byteAt(pos) != kSyncByte) {
            ++pos;
            continue;
        }
        if (pos >= carried) {
            onPacket(bytes.sliced(pos - carried, kTsPacketSize));
        } else {
            // The loop condition guarantees that the new bytes hold the remainder: with 100 bytes
            // carried and pos at 0, 100 come from the carry and 88 from the piece.
            const qsizetype fromCarry = carried - pos;
            std::memcpy(m_joined.data(), m_carry.constData() + pos, fromCarry);
            std::memcpy(m_joined.data() + fromCarry, bytes.data(), kTsPacketSize - fromCarry);
            onPacket(QByteArrayView(m_joined.data(), kTsPacketSize));
        }
        pos += kTsPacketSize;
    }
    // Fewer than a packet's bytes are left here, so the carry stays below 188 bytes between calls.
    // The other branch is a piece too short to complete the carried packet.
    if (pos >= carried) {
        m_carry = bytes.sliced(pos - carried).toByteArray();
    } else {
        m_carry.remove(0, pos);
        m_carry.append(bytes);
    }
}

void TsSegmenter::onPacket(QByteArrayView packet)
{
    if (packet.size() != kTsPacketSize || at(packet, 0) != kSyncByte)
        return;
    const TsPacketFields fields = readTsPacket(packet);
    // Until a PMT names the clock's PID, a PCR from any PID is taken; afterwards only that PID
    // counts, so two clocks do not mix.
    if (fields.pcrBase && (fields.pid == m_pcrPid || m_pcrPid < 0)) {
        m_lastPcr = pcrSeconds(*fields.pcrBase);
        // A segment opened before any clock was known gets its start from the first PCR that
        // arrives.
        if (m_open && !m_openStartPcr)
            m_openStartPcr = m_lastPcr;
    }

    if (fields.pid == 0) {
        m_patCopy = packet.toByteArray();
        parsePat(packet, fields);
    } else if (fields.pid == m_pmtPid) {
        m_pmtCopy = packet.toByteArray();
        parsePmt(packet, fields);
    } else if (fields.pid == m_videoPid && fields.unitStart && fields.hasPayload) {
        // Without a clock the elapsed time reads as 0, so only the byte limit can cut.
        const double d = m_lastPcr && m_openStartPcr ? *m_lastPcr - *m_openStartPcr : 0.0;
        const bool openHasBytes = m_open && !m_open->isEmpty();
        // Cuts happen only where a video unit starts. At 2.0 seconds a random access point cuts
        // and a plain unit start waits; at 4.2 seconds either one cuts.
        if (openHasBytes
            && ((d >= 1.5 && (fields.randomAccess || d >= 4.0)) || d >= 8.0 || m_open->size() >= kSegmentByteLimit))
            finishSegment(d);
    }
    addToSegment(packet);
}

void TsSegmenter::parsePat(QByteArrayView packet, const TsPacketFields &fields)
{
    const std::optional<qsizetype> start = sectionStart(packet, fields);
    if (!start || *start + 8 > kTsPacketSize)
        return;
    const qsizetype end = sectionEnd(packet, *start);
    // Entries of four bytes follow an eight-byte section header. Program 0 points to network
    // information, not to a PMT, so the first other program is taken.
    for (qsizetype e = *start + 8; e + 4 <= end; e += 4) {
        const int program = (at(packet, e) << 8) | at(packet, e + 1);
        if (program != 0) {
            m_pmtPid = low13(packet, e + 2);
            return;
        }
    }
}

void TsSegmenter::parsePmt(QByteArrayView packet, const TsPacketFields &fields)
{
    const std::optional<qsizetype> start = sectionStart(packet, fields);
    if (!start || *start + 12 > kTsPacketSize)
        return;
    const qsizetype p = *start;
    const qsizetype end = sectionEnd(packet, p);
    m_pcrPid = low13(packet, p + 8);
    // Skips the twelve fixed bytes and the program descriptors. Each entry is five bytes plus its
    // own descriptors, so one with 6 descriptor bytes puts the next entry 11 bytes on.
    for (qsizetype e = p + 12 + low12(packet, p + 10); e + 5 <= end; e += 5 + low12(packet, e + 3)) {
        const int type = at(packet, e);
        // The first video stream found is kept until reset(), even if a later PMT lists others;
        // the clock's PID above follows each PMT.
        if (m_videoPid < 0 && isVideoStreamType(type)) {
            m_videoPid = low13(packet, e + 1);
            m_videoStreamType = type;
            log(QStringLiteral("PMT videoPid=%1 streamType=0x%2 pcrPid=%3").arg(m_videoPid).arg(type, 0, 16).arg(m_pcrPid));
        }
    }
}

// Changes the wrap state, so bases must be given once each and in stream order.
double TsSegmenter::pcrSeconds(std::int64_t base)
{
    // Only a fall of more than half the range is a wrap; a small step back is left as it is. From
    // 8589934000 to 500 the offset grows by 2^33, and the clock moves on by 1092 ticks, about 12
    // ms.
    if (m_lastRawBase && base < *m_lastRawBase - kPcrHalfWrap)
        m_wrapOffset += double(kPcrWrap);
    m_lastRawBase = base;
    return (double(base) + m_wrapOffset) / kPcrHz;
}

void TsSegmenter::startSegment()
{
    m_open.emplace();
    m_openStartPcr = m_lastPcr;
    if (m_patCopy)
        m_open->append(*m_patCopy);
    if (m_pmtCopy)
        m_open->append(*m_pmtCopy);
}

void TsSegmenter::addToSegment(QByteArrayView packet)
{
    // If the limit is reached with no video unit start to cut at, the open bytes are discarded and
    // a new segment begins, which keeps memory bounded.
    if (!m_open || m_open->size() >= kSegmentByteLimit)
        startSegment();
    m_open->append(packet);
}

void TsSegmenter::finishSegment(double d)
{
    if (!m_open)
        return;
    // Moved out first, because startSegment() replaces the open buffer.
    QByteArray bytes = std::move(*m_open);
    m_open.reset();
    // Dropped segments take no id, so the first one kept is number 0.
    if (m_warmUpDropped < kWarmUpSegments) {
        ++m_warmUpDropped;
        startSegment();
        if (m_warmUpDropped == kWarmUpSegments)
            log(QStringLiteral("warm-up drop done (%1 segs); serving from #%2").arg(kWarmUpSegments).arg(m_nextId));
        if (m_events.segmentFinished)
            m_events.segmentFinished();
        return;
    }
    // A missing, backward or jumping clock gives no usable length, so 4 seconds stands in.
    const double duration = d > 0 && d <= 8.0 ? d : 4.0;
    m_segments.push_back(TsSegment{m_nextId++, std::move(bytes), duration, m_nextIsDiscontinuity});
    m_nextIsDiscontinuity = false;
    while (m_segments.size() > kKeptSegments) {
        // Counted before the segment goes, since the playlist must still number the
        // discontinuities that have left the window.
        if (m_segments.front().discontinuity)
            ++m_discontinuitiesGone;
        m_segments.pop_front();
    }
    // The next segment is opened before the event fires, so a callback finds the window and the
    // open segment up to date.
    startSegment();
    if (m_events.segmentFinished)
        m_events.segmentFinished();
}

// The pointer refers into the window and holds only until that segment slides out or reset() is
// called.
const TsSegment *TsSegmenter::segmentById(std::int64_t id) const
{
    if (m_segments.empty() || id < m_segments.front().id || id > m_segments.back().id)
        return nullptr;
    // Ids run without gaps, so the place follows from the id.
    return &m_segments[static_cast<std::size_t>(id - m_segments.front().id)];
}

// All three go together: an old raw base could make the new stream's first PCR look like a wrap.
void TsSegmenter::dropClock()
{
    m_lastPcr.reset();
    m_lastRawBase.reset();
    m_wrapOffset = 0;
}

void TsSegmenter::newConnection()
{
    m_carry.clear();
    m_open.reset();
    m_openStartPcr.reset();
    dropClock();
    // With nothing kept yet there is no earlier segment to break from. PIDs, table copies, kept
    // segments and numbering all carry on.
    if (m_nextId > 0)
        m_nextIsDiscontinuity = true;
}

void TsSegmenter::reset()
{
    m_carry.clear();
    m_patCopy.reset();
    m_pmtCopy.reset();
    m_pmtPid = m_videoPid = m_videoStreamType = m_pcrPid = -1;
    dropClock();
    m_segments.clear();
    m_nextId = 0;
    m_open.reset();
    m_openStartPcr.reset();
    m_nextIsDiscontinuity = false;
    m_discontinuitiesGone = 0;
}

QByteArray TsSegmenter::masterPlaylist() const
{
    // Every type but HEVC, including -1 while no video is known, gets the avc1 string. Bandwidth
    // and resolution are fixed text, not measured.
    const QByteArray codec = m_videoStreamType == 0x24 ? "hvc1.1.6.L93.B0" : "avc1.64001f";
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=4000000,CODECS=\"" + codec
        + ",mp4a.40.2\",RESOLUTION=1280x720\nmedia.m3u8\n";
}

std::optional<QByteArray> TsSegmenter::mediaPlaylist() const
{
    if (m_segments.empty())
        return std::nullopt;
    double longest = 0;
    for (const TsSegment &segment : m_segments)
        longest = std::max(longest, segment.duration);
    // Rounded up so that no listed segment is longer than the target: a longest duration of 4.2
    // gives 5.
    const int target = std::clamp(static_cast<int>(std::ceil(longest)), 1, 30);
    QByteArray text;
    text.reserve(96 + 32 * qsizetype(m_segments.size()));
    // No playlist type: an EVENT playlist promises that segments stay, and this window slides.
    text += "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(target)
        + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(m_segments.front().id) + '\n';
    // Leaving the tag out means 0 to a player, so it is written only once a marked segment has
    // gone.
    if (m_discontinuitiesGone > 0)
        text += "#EXT-X-DISCONTINUITY-SEQUENCE:" + QByteArray::number(m_discontinuitiesGone) + '\n';
    for (const TsSegment &segment : m_segments) {
        if (segment.discontinuity)
            text += "#EXT-X-DISCONTINUITY\n";
        text += "#EXTINF:" + QByteArray::number(segment.duration, 'f', 3) + ",\ns" + QByteArray::number(segment.id) + ".ts\n";
    }
    return text;
}

} // namespace zv
