// The relay's stream logic on packets built here: where segments are cut and how long they are
// said to be, which adaptation fields give a clock, the wrap of the 33-bit clock and a source
// joined again, the kept window and the playlists, and the byte ranges of a segment.

#include "data/sources/ts_segmenter.h"

#include <QList>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace zv::test::ts_segmenter_test {

constexpr int kPmtPid = 0x1000;
constexpr int kVideoPid = 0x100;
constexpr int kAudioPid = 0x101;
constexpr std::int64_t kPcrWrap = std::int64_t(1) << 33;

struct PacketSpec
{
    int pid = kVideoPid;
    bool unitStart = false;
    // -1: no adaptation field; with a PCR and no length given, the 7 bytes it needs.
    int adaptationLength = -1;
    bool randomAccess = false;
    bool pcrFlag = false;
    std::int64_t pcrBase = 0;
};

QByteArray packet(const PacketSpec &spec)
{
    // Payload and stuffing bytes that would read as a clock, should a reader take them for one.
    QByteArray p(kTsPacketSize, char(0x5a));
    p[0] = char(0x47);
    p[1] = char((spec.unitStart ? 0x40 : 0) | ((spec.pid >> 8) & 0x1f));
    p[2] = char(spec.pid & 0xff);
    const int length = spec.adaptationLength >= 0 ? spec.adaptationLength : (spec.pcrFlag || spec.randomAccess ? 7 : -1);
    p[3] = char(length >= 0 ? 0x30 : 0x10);
    if (length >= 0) {
        p[4] = char(length);
        if (length >= 1)
            p[5] = char((spec.randomAccess ? 0x40 : 0) | (spec.pcrFlag ? 0x10 : 0));
        if (spec.pcrFlag && length >= 7) {
            const std::int64_t b = spec.pcrBase;
            p[6] = char(b >> 25);
            p[7] = char(b >> 17);
            p[8] = char(b >> 9);
            p[9] = char(b >> 1);
            p[10] = char(((b & 1) << 7) | 0x7e);
            p[11] = 0;
        }
    }
    return p;
}

QByteArray section(int pid, const QByteArray &body)
{
    QByteArray p = packet(PacketSpec{pid, true});
    p[4] = 0; // pointer field
    p.replace(5, body.size() + 4, body + QByteArray(4, char(0xcc))); // the CRC is not checked
    p.replace(5 + body.size() + 4, kTsPacketSize - (5 + body.size() + 4), QByteArray(kTsPacketSize - (5 + body.size() + 4), char(0xff)));
    return p;
}

QByteArray patPacket()
{
    const QByteArray entries = QByteArray::fromHex("0000e010") // network PID, skipped
        + QByteArray::fromHex("0001") + char(0xe0 | (kPmtPid >> 8)) + char(kPmtPid & 0xff);
    const int length = 5 + entries.size() + 4;
    return section(0, QByteArray::fromHex("00") + char(0xb0 | (length >> 8)) + char(length & 0xff)
                          + QByteArray::fromHex("0001c10000") + entries);
}

QByteArray pmtPacket(int streamType)
{
    // An audio entry first, with descriptor bytes, so the video entry is found past it.
    const QByteArray entries = QByteArray::fromHex("0f") + char(0xe0 | (kAudioPid >> 8)) + char(kAudioPid & 0xff)
        + QByteArray::fromHex("f003aabbcc") + char(streamType) + char(0xe0 | (kVideoPid >> 8)) + char(kVideoPid & 0xff)
        + QByteArray::fromHex("f000");
    const int length = 9 + entries.size() + 4;
    return section(kPmtPid, QByteArray::fromHex("02") + char(0xb0 | (length >> 8)) + char(length & 0xff)
                                + QByteArray::fromHex("0001c10000") + char(0xe0 | (kVideoPid >> 8)) + char(kVideoPid & 0xff)
                                + QByteArray::fromHex("f000") + entries);
}

// A picture at `seconds` on the clock (plus `base`): its first packet carries the PCR.
QByteArray picture(double seconds, bool accessPoint, std::int64_t base = 0)
{
    const std::int64_t pcr = (base + std::llround(seconds * 90'000)) % kPcrWrap;
    return packet(PacketSpec{kVideoPid, true, -1, accessPoint, true, pcr}) + packet(PacketSpec{kVideoPid})
        + packet(PacketSpec{kAudioPid, true});
}

struct Pictures
{
    double step;
    int count;
    int accessEvery; // 0: no access point flags at all
    std::int64_t base = 0;
};

QByteArray stream(const Pictures &pictures, int streamType = 0x1b)
{
    QByteArray out = patPacket() + pmtPacket(streamType);
    for (int i = 0; i < pictures.count; ++i) {
        if (i % 8 == 0)
            out += patPacket() + pmtPacket(streamType);
        out += picture(i * pictures.step, pictures.accessEvery > 0 && i % pictures.accessEvery == 0, pictures.base);
    }
    return out;
}

QList<double> durations(const TsSegmenter &segmenter)
{
    QList<double> out;
    for (const TsSegment &segment : segmenter.segments())
        out.append(segment.duration);
    return out;
}

TEST(TsSegmenterTest, CutsAtAccessPointsAndLabelsTheMeasuredSpan)
{
    struct Case
    {
        const char *name;
        Pictures pictures;
        double duration;
    };
    const QList<Case> cases{
        {"an access point every 2 s", {0.5, 60, 4}, 2.0},
        {"access points every 1 s wait for 1.5 s", {0.5, 60, 2}, 2.0},
        {"an access point every 1.5 s", {0.5, 60, 3}, 1.5},
        {"no access point flags: at least 4 s", {0.5, 80, 0}, 4.0},
        {"9 s between pictures is labelled 4", {9.0, 10, 1}, 4.0},
        {"exactly 8 s is kept as 8", {8.0, 10, 0}, 8.0},
        {"2 s across the wrap of the clock", {0.5, 60, 4, kPcrWrap - 5 * 90'000}, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TsSegmenter segmenter;
        segmenter.push(stream(c.pictures));
        ASSERT_TRUE(segmenter.hasMedia());
        EXPECT_EQ(segmenter.segments().front().id, 0);
        for (const TsSegment &segment : segmenter.segments()) {
            EXPECT_NEAR(segment.duration, c.duration, 1e-6) << "segment " << segment.id;
            // Whole packets, each segment opening with the tables a receiver needs to start there.
            EXPECT_EQ(segment.bytes.size() % kTsPacketSize, 0);
            EXPECT_TRUE(segment.bytes.startsWith(patPacket() + pmtPacket(0x1b)));
            // The first media packet is the cutting picture's.
            EXPECT_EQ(readTsPacket(QByteArrayView(segment.bytes).sliced(2 * kTsPacketSize, kTsPacketSize)).pid, kVideoPid);
        }
    }
}

TEST(TsSegmenterTest, DropsTheFirstThreeFinishedSegmentsOnceInItsLife)
{
    TsSegmenter segmenter;
    segmenter.push(stream({0.5, 21, 4})); // cuts at 2, 4, ... 10 s: five finished
    EXPECT_EQ(durations(segmenter), (QList<double>{2.0, 2.0}));
    segmenter.reset();
    segmenter.push(stream({0.5, 9, 4})); // cuts at 2 and 4 s, both kept now
    EXPECT_EQ(durations(segmenter), (QList<double>{2.0, 2.0}));
    EXPECT_EQ(segmenter.segments().front().id, 0);
}

TEST(TsSegmenterTest, TakesAPcrOnlyFromAnAdaptationFieldWithRoomForIt)
{
    for (int length = 1; length <= 8; ++length) {
        SCOPED_TRACE(length);
        const QByteArray p = packet(PacketSpec{kVideoPid, true, length, true, true, 0x12345678});
        const TsPacketFields fields = readTsPacket(p);
        EXPECT_TRUE(fields.randomAccess);
        EXPECT_EQ(fields.pcrBase.has_value(), length >= 7);
        TsSegmenter segmenter;
        segmenter.onPacket(p);
        EXPECT_EQ(segmenter.lastPcr().has_value(), length >= 7);
    }
    // A flagged field of length 0 has no flags byte: nothing is read from the payload behind it.
    const TsPacketFields empty = readTsPacket(packet(PacketSpec{kVideoPid, true, 0, true, true}));
    EXPECT_FALSE(empty.randomAccess);
    EXPECT_FALSE(empty.pcrBase);
}

TEST(TsSegmenterTest, KeepsSecondsContinuousAcrossTheWrapButNotAcrossANewConnection)
{
    TsSegmenter segmenter;
    const double beforeWrap = segmenter.pcrSeconds(kPcrWrap - 90'000);
    EXPECT_DOUBLE_EQ(segmenter.pcrSeconds(45'000), beforeWrap + 1.5);
    EXPECT_DOUBLE_EQ(segmenter.pcrSeconds(90'000), beforeWrap + 2.0);
    // A small step back is jitter, not a wrap.
    EXPECT_DOUBLE_EQ(segmenter.pcrSeconds(80'000), beforeWrap + 2.0 - 10'000 / 90'000.0);

    // A restarted source starts low again: that is no wrap, and the old wraps are forgotten.
    segmenter.newConnection();
    EXPECT_DOUBLE_EQ(segmenter.pcrSeconds(45'000), 0.5);
    segmenter.newConnection();
    EXPECT_DOUBLE_EQ(segmenter.pcrSeconds(kPcrWrap - 90'000), (kPcrWrap - 90'000) / 90'000.0);
}

TEST(TsSegmenterTest, WithoutAClockEndsASegmentOnlyAtTheByteLimit)
{
    TsSegmenter segmenter;
    segmenter.push(patPacket() + pmtPacket(0x1b));
    const QByteArray shortField = packet(PacketSpec{kVideoPid, true, 3, true, true, 900'000});
    const QByteArray filler = packet(PacketSpec{kVideoPid});
    const auto fill = [&] {
        while (segmenter.openSegmentBytes() < TsSegmenter::kSegmentByteLimit)
            segmenter.onPacket(filler);
    };
    // Full, followed by a packet that cannot cut: dropped, and a new one begins with the tables.
    fill();
    segmenter.onPacket(packet(PacketSpec{kAudioPid, true}));
    EXPECT_EQ(segmenter.openSegmentBytes(), 3 * kTsPacketSize);
    // Full, followed by a picture start: finished (three as warm-up, then kept as 4 s).
    for (int i = 0; i < 4; ++i) {
        fill();
        segmenter.onPacket(shortField);
    }
    EXPECT_FALSE(segmenter.lastPcr());
    ASSERT_EQ(durations(segmenter), (QList<double>{4.0}));
    EXPECT_GE(segmenter.segments().front().bytes.size(), TsSegmenter::kSegmentByteLimit);
}

TEST(TsSegmenterTest, FramesPacketsFromAnyPiecesAndSkipsGarbage)
{
    const QByteArray whole = stream({0.5, 40, 4});
    TsSegmenter reference;
    reference.push(whole);
    // Garbage before the stream, and cut points that split packets, the sync byte included.
    const QByteArray noisy = QByteArray("junk\x00\x01", 6) + whole;
    for (const int piece : {1, 7, 187, 188, 189, 4000}) {
        SCOPED_TRACE(piece);
        TsSegmenter segmenter;
        for (qsizetype at = 0; at < noisy.size(); at += piece)
            segmenter.push(QByteArrayView(noisy).sliced(at, std::min<qsizetype>(piece, noisy.size() - at)));
        ASSERT_EQ(segmenter.segmentCount(), reference.segmentCount());
        for (int i = 0; i < segmenter.segmentCount(); ++i)
            EXPECT_TRUE(segmenter.segments()[i].bytes == reference.segments()[i].bytes);
        EXPECT_LT(segmenter.carryBytes(), kTsPacketSize);
    }
}

TEST(TsSegmenterTest, FindsTheVideoStreamAndNamesItsCodec)
{
    struct Case
    {
        int streamType;
        const char *codec;
        int videoPid;
    };
    const QList<Case> cases{
        {0x24, "hvc1.1.6.L93.B0", kVideoPid}, {0x1b, "avc1.64001f", kVideoPid}, {0x02, "avc1.64001f", kVideoPid},
        {0x01, "avc1.64001f", kVideoPid},     {0xea, "avc1.64001f", kVideoPid}, {0x06, "avc1.64001f", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.streamType);
        TsSegmenter segmenter;
        segmenter.push(patPacket() + pmtPacket(c.streamType));
        EXPECT_EQ(segmenter.pmtPid(), kPmtPid);
        EXPECT_EQ(segmenter.pcrPid(), kVideoPid);
        EXPECT_EQ(segmenter.videoPid(), c.videoPid);
        EXPECT_EQ(segmenter.masterPlaylist(),
                  QByteArray("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=4000000,CODECS=\"") + c.codec
                      + ",mp4a.40.2\",RESOLUTION=1280x720\nmedia.m3u8\n");
    }
    // Before any table the master playlist is served as for H.264.
    EXPECT_TRUE(TsSegmenter().masterPlaylist().contains("avc1.64001f"));
}

TEST(TsSegmenterTest, MarksTheFirstSegmentAfterANewConnectionAndSlidesItsWindow)
{
    TsSegmenter segmenter;
    EXPECT_FALSE(segmenter.mediaPlaylist());
    segmenter.newConnection(); // the first connection marks nothing
    segmenter.push(stream({0.5, 30, 4}));
    const int before = segmenter.segmentCount();
    ASSERT_GT(before, 0);
    // The source restarts: its clock begins again far from where the last one stood.
    segmenter.newConnection();
    segmenter.push(stream({0.5, 30, 4, 123'456'789}));

    const QByteArray text = *segmenter.mediaPlaylist();
    EXPECT_FALSE(text.contains("#EXT-X-PLAYLIST-TYPE"));
    EXPECT_FALSE(text.contains("#EXT-X-ENDLIST"));
    EXPECT_TRUE(text.startsWith("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"));
    EXPECT_EQ(text.count("#EXT-X-DISCONTINUITY\n"), 1);
    EXPECT_TRUE(text.contains(QByteArray("#EXT-X-DISCONTINUITY\n#EXTINF:2.000,\ns") + QByteArray::number(before) + ".ts\n"));
    for (const TsSegment &segment : segmenter.segments())
        EXPECT_TRUE(segment.duration > 0 && segment.duration <= 8) << segment.duration;

    // Once the marked segment leaves the window, the count of passed discontinuities says so.
    std::int64_t base = 123'456'789;
    while (segmenter.segments().front().id <= before) {
        base += 30 * 45'000;
        segmenter.push(stream({0.5, 30, 4, base}).sliced(2 * kTsPacketSize));
    }
    const QByteArray later = *segmenter.mediaPlaylist();
    EXPECT_EQ(segmenter.segmentCount(), TsSegmenter::kKeptSegments);
    EXPECT_FALSE(later.contains("#EXT-X-DISCONTINUITY\n"));
    EXPECT_TRUE(later.contains("\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(segmenter.segments().front().id)
                               + "\n#EXT-X-DISCONTINUITY-SEQUENCE:1\n#EXTINF:"));
    // Ids run on without gaps, and a gone one is not found.
    for (std::size_t i = 1; i < segmenter.segments().size(); ++i)
        EXPECT_EQ(segmenter.segments()[i].id, segmenter.segments()[i - 1].id + 1);
    EXPECT_EQ(segmenter.segmentById(segmenter.segments().front().id - 1), nullptr);
    EXPECT_EQ(segmenter.segmentById(segmenter.segments().back().id + 1), nullptr);
}

TEST(TsSegmenterTest, HoldsTheTargetDurationWithinOneToThirty)
{
    struct Case
    {
        Pictures pictures;
        const char *target;
    };
    // 8 s pictures give 8; 1.5 s ones round up to 2.
    const QList<Case> cases{{{8.0, 10, 0}, "8"}, {{0.5, 60, 3}, "2"}};
    for (const Case &c : cases) {
        TsSegmenter segmenter;
        segmenter.push(stream(c.pictures));
        EXPECT_TRUE(segmenter.mediaPlaylist()->contains(QByteArray("#EXT-X-TARGETDURATION:") + c.target + '\n'));
    }
}

TEST(TsSegmenterTest, SlicesASegmentAsTheRangeHeaderAsks)
{
    struct Case
    {
        const char *range;
        std::optional<std::pair<qint64, qint64>> slice; // none: the whole segment with 200
    };
    const QList<Case> cases{
        {"bytes=100-", std::pair{100, 999}},
        {"bytes=-50", std::pair{950, 999}}, // the last 50 bytes
        {"bytes=-2000", std::pair{0, 999}},
        {"bytes=500-100", std::pair{0, 999}}, // an end before the start: the whole, as 206
        {"bytes=0-0", std::pair{0, 0}},
        {"bytes=900-5000", std::pair{900, 999}},
        {"bytes=5000-", std::pair{0, 999}},
        {"bytes=x-10", std::pair{0, 10}},
        {"bytes=5-y", std::pair{5, 999}},
        {"bytes=-", std::pair{0, 999}},
        {"bytes=99999999999999999999-", std::pair{0, 999}},
        {"bytes=-0", std::nullopt},
        {"bytes=5", std::nullopt},
        {"items=0-5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        const std::optional<ByteSlice> slice = byteSliceFor(c.range, 1000);
        ASSERT_EQ(slice.has_value(), c.slice.has_value());
        if (slice) {
            EXPECT_EQ(slice->first, c.slice->first);
            EXPECT_EQ(slice->last, c.slice->second);
        }
    }
}

} // namespace zv::test::ts_segmenter_test
