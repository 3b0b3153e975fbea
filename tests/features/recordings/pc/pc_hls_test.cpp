// The HLS side of a capture: the playlist reader and the variant rule as tables, then whole
// recordings against the live HLS stand-in over loopback.

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "features/recordings/pc/pc_capture.h"
#include "features/recordings/pc/pc_hls.h"
#include "support/category_log.h"
#include "support/hls_stand_in.h"
#include "support/run_task.h"
#include "support/test_media.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv::test::pc_hls_test {

const QUrl kBase(QStringLiteral("http://panel.test/live/v1/index.m3u8"));

QUrl at(const char *path)
{
    return kBase.resolved(QUrl(QString::fromUtf8(path)));
}

using Range = std::optional<std::pair<qint64, qint64>>;

// A playlist and what must be read from it. The range in a segment is first and last byte, both
// included.
struct ParseCase
{
    const char *name;
    const char *text;
    QList<PcHlsSegment> segments;
    double targetDuration;
    bool ended;
    const char *unsupported;
};

class PcHlsParse : public ::testing::TestWithParam<ParseCase>
{
};

// Whole segment lists are compared, so address, sequence number, byte range and order are checked
// at once. A playlist with an unsupported reason still lists its segments.
TEST_P(PcHlsParse, ReadsWhatTheCaptureActsOn)
{
    const ParseCase &c = GetParam();
    const PcHlsPlaylist p = pcParseHlsPlaylist(QString::fromUtf8(c.text), kBase);
    EXPECT_EQ(p.segments, c.segments);
    EXPECT_DOUBLE_EQ(p.targetDuration, c.targetDuration);
    EXPECT_EQ(p.ended, c.ended);
    EXPECT_EQ(p.unsupportedReason, QString::fromUtf8(c.unsupported));
}

// Sequence numbers count up from the media sequence, so 100 is followed by 101, and a missing or
// unreadable one counts from 0. Without a target duration the reader gives 6. A byte range with no
// offset starts where the last one ended: 1000@0 covers 0 to 999, so the 500 after it covers 1000
// to 1499. Case names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcHlsParse,
    ::testing::Values(
        ParseCase{"numbersFromTheMediaSequence",
                  "#EXTM3U\r\n#EXT-X-TARGETDURATION:4\r\n#EXT-X-MEDIA-SEQUENCE:100\r\n#EXTINF:4,\r\n  a.ts  \r\n\r\n#EXTINF:4,\r\n/abs/b.ts?t=1\r\n",
                  {{at("a.ts"), 100, {}}, {at("/abs/b.ts?t=1"), 101, {}}}, 4, false, ""},
        ParseCase{"noSequenceStartsAtZeroAndABadOneToo", "#EXT-X-MEDIA-SEQUENCE:x\nhttp://cdn.test/s.ts\n",
                  {{QUrl(QStringLiteral("http://cdn.test/s.ts")), 0, {}}}, 6, false, ""},
        ParseCase{"theEndTag", "#EXT-X-TARGETDURATION:10.5\na.ts\n#EXT-X-ENDLIST\n", {{at("a.ts"), 0, {}}}, 10.5, true, ""},
        ParseCase{"byteRangesRunOn", "#EXT-X-BYTERANGE:1000@0\nall.ts\n#EXT-X-BYTERANGE:500\nall.ts\n#EXT-X-BYTERANGE:20@5000\nall.ts\n",
                  {{at("all.ts"), 0, Range{{0, 999}}}, {at("all.ts"), 1, Range{{1000, 1499}}}, {at("all.ts"), 2, Range{{5000, 5019}}}},
                  6, false, ""},
        ParseCase{"aKeyOfNoneThenAes", "#EXT-X-KEY:METHOD=NONE\na.ts\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\nb.ts\n",
                  {{at("a.ts"), 0, {}}, {at("b.ts"), 1, {}}}, 6, false, "AES-128 encrypted segments"},
        ParseCase{"aQuotedSampleAesKey", "#EXT-X-KEY:URI=\"k\",METHOD=\"SAMPLE-AES\"\na.ts\n", {{at("a.ts"), 0, {}}}, 6, false,
                  "SAMPLE-AES encrypted segments"},
        ParseCase{"aMapLine", "#EXT-X-MAP:URI=\"init.mp4\"\na.ts\n", {{at("a.ts"), 0, {}}}, 6, false, "fragmented MP4 segments"},
        ParseCase{"anMp4SegmentBeforeAQuery", "seg.MP4?token=1\n", {{at("seg.MP4?token=1"), 0, {}}}, 6, false, "fragmented MP4 segments"},
        ParseCase{"theFirstReasonStays", "#EXT-X-MAP:URI=\"i\"\n#EXT-X-KEY:METHOD=AES-128\n", {}, 6, false, "fragmented MP4 segments"}),
    [](const auto &info) { return std::string(info.param.name); });

struct VariantCase
{
    const char *name;
    const char *master;
    const char *chosen; // "" for none
    // The BANDWIDTH value of the chosen entry, not its AVERAGE-BANDWIDTH.
    qint64 bandwidth;
};

class PcHlsVariantChoice : public ::testing::TestWithParam<VariantCase>
{
};

TEST_P(PcHlsVariantChoice, TakesTheHighestUnderTheCapElseTheLowest)
{
    const VariantCase &c = GetParam();
    // The cap comes from the default limits, and the cases place it at 4,000,000: that exact rate
    // is taken and 4,000,001 is not. A change of the default therefore shows up here.
    const auto v = pcChooseHlsVariant(QString::fromUtf8(c.master), kBase, PcRecorderLimits{}.hlsMaxBandwidth);
    if (!*c.chosen) {
        EXPECT_FALSE(v.has_value());
        return;
    }
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->uri, at(c.chosen));
    EXPECT_EQ(v->bandwidth, c.bandwidth);
}

// In threeRates the last entry averages 3,900,000 but peaks at 6,000,000, so the peak rules it out
// and 3,500,000 wins. With 8,000,000 and 5,000,000 both over the cap, the lower is taken. An entry
// without BANDWIDTH is passed over together with its address, and blank or comment lines may stand
// between an entry and its address.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcHlsVariantChoice,
    ::testing::Values(
        VariantCase{"threeRates",
                    "#EXTM3U\n#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=1400000,BANDWIDTH=1500000\nlo.m3u8\n"
                    "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=3000000,BANDWIDTH=3500000\nmid.m3u8\n"
                    "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=3900000,BANDWIDTH=6000000\nhi.m3u8\n",
                    "mid.m3u8", 3'500'000},
        VariantCase{"allAboveTheCap", "#EXT-X-STREAM-INF:BANDWIDTH=8000000\nb.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=5000000\na.m3u8\n", "a.m3u8",
                    5'000'000},
        VariantCase{"exactlyTheCap", "#EXT-X-STREAM-INF:BANDWIDTH=4000000\na.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=4000001\nb.m3u8\n", "a.m3u8",
                    4'000'000},
        VariantCase{"aTieKeepsTheEarlier", "#EXT-X-STREAM-INF:BANDWIDTH=2000000\na.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2000000\nb.m3u8\n",
                    "a.m3u8", 2'000'000},
        VariantCase{"onlyAnAverageIsSkipped",
                    "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=100\nx.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=900000\n\n# c\ny.m3u8\n", "y.m3u8", 900'000},
        VariantCase{"noUriAfterTheLastEntry", "#EXT-X-STREAM-INF:BANDWIDTH=900000\n", "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PcHlsPollWait, HalfTheTargetDurationHeldBetweenOneAndSixSeconds)
{
    const PcRecorderLimits limits;
    // Half of 1 s is 500 ms and is raised to 1000; half of 20 s is 10,000 ms and is cut to 6000.
    // Half of 3.0005 s is 1500.25 ms, of which the fraction is dropped. Zero and negative
    // durations get the lower bound, so polling can't turn into a busy loop.
    const std::pair<double, qint64> cases[] = {{10, 5000}, {1, 1000}, {20, 6000}, {6, 3000}, {3.0005, 1500}, {0, 1000}, {-4, 1000}};
    for (auto [target, ms] : cases)
        EXPECT_EQ(pcHlsPollWait(target, limits).count(), ms) << "target " << target;
}

// Whole recordings, in real time: the stand-in's window moves on by the wall clock.

PcRecordingRow hlsRow(const QUrl &url, qint64 durationMs)
{
    PcRecordingRow row;
    row.id = 77;
    row.title = QStringLiteral("Live HLS");
    row.url = url.toString();
    // The window opens at the moment the row is made, so the row should be built right before the
    // capture runs.
    row.startAtMs = systemClock().nowMs();
    row.durationMs = durationMs;
    return row;
}

PcSpaceReader plenty()
{
    // 1 TiB free of 2 TiB, whatever folder is asked for, so the state of the real disk has no say
    // in these recordings.
    return [](QString) -> QCoro::Task<std::optional<PcDiskSpace>> { co_return PcDiskSpace{1LL << 40, 1LL << 41}; };
}

QByteArray segmentBytes(const QUrl &url)
{
    HttpClient client;
    HttpRequest request;
    request.url = url;
    return runTask(client.send(std::move(request))).body;
}

TEST(PcHlsCapture, RecordsTheVariantUnderTheCapEachSegmentOnceAndInOrder)
{
    HlsStandIn hls(HlsStandIn::Options{1000, 1});
    if (!hls.ok())
        GTEST_SKIP() << "ffmpeg could not cut the segments";
    QTemporaryDir dir;
    CategoryLog lines("zv.recordings.pc");
    PcRecorderLimits limits;
    // Parts of 1 MiB let a recording run over several files, so the comparison below can cover the
    // seams between them.
    limits.partBytes = 1'048'576;
    PcCapture capture(plenty(), dir.path(), hlsRow(hls.masterUrl(), 12'000), limits, systemClock());
    EXPECT_EQ(runTask(capture.run(), 60s), PcCaptureEnd::saved);

    EXPECT_EQ(lines.lines().filter(QStringLiteral("HLS: variant ")), QStringList{QStringLiteral("PC-REC: HLS: variant 3500000 bps")});
    // A copy taken before segmentBytes sends requests of its own to the same server, which would
    // otherwise mix with those of the capture.
    const QList<HlsStandIn::Request> fetches = hls.segmentFetches();
    // Stops here on too few fetches, as the code below reads the first and last of them.
    ASSERT_GE(fetches.size(), 4);
    QByteArray expected;
    for (int i = 0; i < fetches.size(); ++i) {
        EXPECT_EQ(fetches[i].variant, 1);
        // Each number must be the first plus its index, which rules out a skipped, repeated or
        // swapped segment in one check.
        EXPECT_EQ(fetches[i].sequence, fetches[0].sequence + i) << "fetch " << i;
        expected += segmentBytes(hls.server().url(fetches[i].path));
    }
    QByteArray recorded;
    // Parts are numbered from 0 without gaps, so the first missing file ends the loop.
    for (int i = 0; QFile::exists(capture.partPath(i)); ++i) {
        QFile f(capture.partPath(i));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        recorded += f.readAll();
    }
    // The last fetch may have been cut by the window's end.
    EXPECT_TRUE(expected.startsWith(recorded));
    // Together with the prefix check this allows bytes to be missing only at the end, and no more
    // of them than the last segment holds.
    EXPECT_GE(recorded.size(), expected.size() - segmentBytes(hls.server().url(fetches.last().path)).size());
    const QString joined = dir.filePath(QStringLiteral("joined.bin"));
    QFile out(joined);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(recorded);
    // Closed before the probe opens the file by its path, so that no bytes are still waiting in
    // the buffer.
    out.close();
    const TsProbe probe = probeTs(joined);
    ASSERT_TRUE(probe.ok);
    EXPECT_NEAR(probe.seconds, 12.0, 3.0);
    // Matching bytes show that the segments were copied whole; this step between video timestamps
    // shows that they also follow on from one another in time.
    EXPECT_LT(probe.largestVideoStep, 0.1) << "a join lost or repeated bytes";
}

struct UnsupportedCase
{
    const char *name;
    HlsStandIn::Lines lines;
    const char *reason;
};

class PcHlsUnsupported : public ::testing::TestWithParam<UnsupportedCase>
{
};

TEST_P(PcHlsUnsupported, EndsTheRunWithoutAFile)
{
    HlsStandIn hls;
    if (!hls.ok())
        GTEST_SKIP() << "ffmpeg could not cut the segments";
    // Set before the capture starts, so that the first playlist it reads already carries the line.
    hls.setLines(GetParam().lines);
    QTemporaryDir dir;
    CategoryLog lines("zv.recordings.pc");
    PcCapture capture(plenty(), dir.path(), hlsRow(hls.masterUrl(), 60'000), PcRecorderLimits{}, systemClock());
    // The window lasts 60 s but the wait only 30 s, so the capture has to end by itself on reading
    // the playlist.
    EXPECT_EQ(runTask(capture.run(), 30s), PcCaptureEnd::unsupported);
    // The full list is compared, so the reason must be logged exactly once; 77 is the id given by
    // hlsRow.
    EXPECT_EQ(lines.lines().filter(QStringLiteral("cannot record")),
              QStringList{QStringLiteral("PC-REC: #77: %1 — cannot record").arg(QString::fromUtf8(GetParam().reason))});
    // The refusal has to come before any segment is fetched or any part file is created.
    EXPECT_TRUE(hls.segmentFetches().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PcHlsUnsupported,
                         ::testing::Values(UnsupportedCase{"anAesKey", {true, false, false}, "AES-128 encrypted segments"},
                                           UnsupportedCase{"aMapLine", {false, true, false}, "fragmented MP4 segments"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PcHlsCapture, AfterTheStreamRestartsCaptureGoesOnFromTheFirstListedSegment)
{
    HlsStandIn hls(HlsStandIn::Options{1000, 3});
    if (!hls.ok())
        GTEST_SKIP() << "ffmpeg could not cut the segments";
    QTemporaryDir dir;
    CategoryLog lines("zv.recordings.pc");
    // With a window of 120 s, longer than the waits below, it is stop() that ends this run.
    PcCapture capture(plenty(), dir.path(), hlsRow(hls.masterUrl(), 120'000), PcRecorderLimits{}, systemClock());
    bool done = false;
    // Starts as failed, so saved can only come from the finished run.
    PcCaptureEnd end = PcCaptureEnd::failed;
    // The lambda captures nothing and takes references as parameters: parameters live on in the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement. What they refer to is declared before the task and so outlives it.
    auto task = [](PcCapture &c, PcCaptureEnd &e, bool &d) -> QCoro::Task<void> {
        e = co_await c.run();
        d = true;
    }(capture, end, done);
    // The capture must have a place in the old stream first, or the restart would look like an
    // ordinary beginning.
    ASSERT_TRUE(waitUntil([&] { return hls.segmentFetches().size() >= 3; }, 30s));
    hls.restartStream(0);
    const auto restarted = [&] {
        QList<HlsStandIn::Request> out;
        for (const auto &r : hls.segmentFetches())
            if (r.restart == 1)
                out.append(r);
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return restarted().size() >= 4; }, 30s)) << lines.lines().join(u'\n').toStdString();
    capture.stop();
    // The run finishes in its coroutine, so the end value is read only once done is set.
    ASSERT_TRUE(waitUntil([&] { return done; }, 30s));
    EXPECT_EQ(end, PcCaptureEnd::saved);
    const QList<HlsStandIn::Request> after = restarted();
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].sequence, i) << "the restarted stream from its first listed segment, in order";
    // One line and no more: the restart is noticed once, and later polls of the new stream don't
    // count as further restarts.
    EXPECT_EQ(lines.lines().filter(QStringLiteral("restarting from the first listed segment")).size(), 1)
        << lines.lines().join(u'\n').toStdString();
}

} // namespace zv::test::pc_hls_test
