// A capture against the live channel stand-in over loopback: how each kind of source ends a
// run, what stays on disk, the waits between connections on a fake clock, and a real-time
// recording that must come out as the bytes the channel sent, cut into parts.

#include "core/async/clock.h"
#include "features/recordings/pc/pc_capture.h"
#include "features/recordings/pc/pc_paths.h"
#include "support/category_log.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace zv {
// Has to stand in zv, the enum's own namespace: GoogleTest finds it by argument-dependent lookup
// and then prints an end as text in failure messages.
void PrintTo(PcCaptureEnd end, std::ostream *os)
{
    *os << pcCaptureEndText(end).toStdString();
}
} // namespace zv

namespace zv::test::pc_capture_test {

constexpr qint64 kMiB = 1'048'576;
constexpr qint64 kHourMs = 3'600'000;

PcRecorderLimits smallLimits()
{
    // Parts of 1 MiB let a stream of a few seconds cross a part border. With both space limits at
    // 0, the free-space check does not get in the way; tests about space set their own.
    PcRecorderLimits limits;
    limits.partBytes = kMiB;
    limits.stopBelowBytes = 0;
    limits.startMarginBytes = 0;
    return limits;
}

PcSpaceReader fixedSpace(std::function<qint64()> free)
{
    // The function is called again for each reading, so a test can change the answer during a run.
    // No real volume is asked.
    return [free](QString) -> QCoro::Task<std::optional<PcDiskSpace>> { co_return PcDiskSpace{free(), 1LL << 40}; };
}

PcRecordingRow rowFor(const QUrl &url, qint64 startMs, qint64 durationMs)
{
    PcRecordingRow row;
    // The id appears in log lines as #4242, which the test of a continued recording looks for.
    row.id = 4242;
    row.title = QStringLiteral("News: 10 pm");
    row.url = url.toString();
    row.startAtMs = startMs;
    row.durationMs = durationMs;
    return row;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so tests that compare with startsWith() also
    // check that there are bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts a capture left, in order; stops at the first missing index.
QStringList partsOf(const PcCapture &capture)
{
    QStringList out;
    for (int i = 0; QFile::exists(capture.partPath(i)); ++i)
        out.append(capture.partPath(i));
    return out;
}

QByteArray joined(const QStringList &parts)
{
    QByteArray all;
    for (const QString &p : parts)
        all += readAll(p);
    return all;
}

struct Driven
{
    // Starts as failed, so a run that never reports an end cannot pass for a saved one.
    PcCaptureEnd end = PcCaptureEnd::failed;
    // Fake time spent in each wait of the run, in milliseconds.
    QList<qint64> waitsMs;
};

// Runs the capture on the fake clock: whenever it waits, time moves on to the next deadline
// until the wait is over (deadlines of closed connections' time limits may come first); a
// wait is the fake time from one connection's end to the next one's start.
Driven drive(PcCapture &capture, FakeClock &clock)
{
    Driven out;
    bool done = false;
    // The coroutine gets its references as parameters and not as captures: the closure is a
    // temporary that dies with this statement, while the coroutine may still be suspended. The
    // references stay valid because the function does not return before the run is done.
    auto task = [](PcCapture &c, Driven &o, bool &d) -> QCoro::Task<void> {
        o.end = co_await c.run();
        d = true;
    }(capture, out, done);
    while (!done) {
        // The 30 s are real time, a limit on the network work between two waits; the fake clock
        // stands still meanwhile.
        if (!waitUntil([&] { return done || capture.isWaiting(); }, 30s)) {
            ADD_FAILURE() << "the capture neither waited nor ended";
            capture.stop();
            // The run must finish even after a failure, because the coroutine still writes to
            // `out` and `done` on this stack.
            waitUntil([&] { return done; });
            break;
        }
        if (done)
            break;
        const std::int64_t began = clock.monotonicMicros();
        // Jumps exactly to the next deadline, which may not be the wait's own: with another one
        // 1000 ms ahead, a 3000 ms wait takes steps of 1000 and 2000 and is still noted as 3000. A
        // negative deadline means there is none, which ends the loop.
        while (capture.isWaiting() && clock.nextDeadlineMicros() >= 0)
            clock.advance(std::chrono::microseconds(clock.nextDeadlineMicros() - clock.monotonicMicros()));
        out.waitsMs.append((clock.monotonicMicros() - began) / 1000);
    }
    return out;
}

// One kind of source and what the run must make of it. Where a case has fewer turns than the run
// makes connections, it counts on the last turn being served again.
struct ModeCase
{
    const char *name;
    QList<StandInChannel> turns; // `file` is filled in by the test
    PcCaptureEnd end;
    QList<qint64> waitsMs;
    bool filesStay;
};

class PcCaptureModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(PcCaptureModes, EndsAsTheSourceDeserves)
{
    const ModeCase &c = GetParam();
    // About 2.5 MB (2 Mbit/s for 10 s), enough for the longest body the cases ask for, 1 MiB +
    // 4000 bytes.
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 10);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    QList<StandInChannel> turns = c.turns;
    // The stream is made at run time, after the case values were built, so its path goes into a
    // copy of the turns.
    for (StandInChannel &t : turns)
        t.file = ts.file;
    StandInServer server;
    const auto log = serveLive(server, QStringLiteral("/live/1.ts"), turns);

    QTemporaryDir dir;
    FakeClock clock;
    CategoryLog lines("zv.recordings.pc");
    // The window opens now and lasts an hour. Even the longest case waits only 250 s of fake time,
    // so it is the source and not the window that ends the run.
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/1.ts")), clock.nowMs(), kHourMs), smallLimits(), clock);
    const Driven run = drive(capture, clock);

    EXPECT_EQ(run.end, c.end) << lines.lines().join(u'\n').toStdString();
    // For repeating sources the third identical body ends the run: two waits when it repeats from
    // the start, three when a longer body came first.
    EXPECT_EQ(run.waitsMs, c.waitsMs);
    const QStringList parts = partsOf(capture);
    if (c.filesStay) {
        ASSERT_FALSE(parts.isEmpty());
        // Holds over all connections together: nothing lost, repeated or reordered between bodies
        // or parts.
        EXPECT_EQ(joined(parts), log->allSentBytes());
    } else {
        EXPECT_TRUE(parts.isEmpty()) << parts.join(u' ').toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

// Leaves `file` unset; the caller fills it in before serving.
StandInChannel same(qint64 bytes)
{
    StandInChannel c;
    c.sameBytes = bytes;
    return c;
}

// Ends differently from a repeated body: nothing at all counts as unavailable, the same bytes
// again as notBroadcasting.
StandInChannel empty()
{
    StandInChannel c;
    c.emptyBody = true;
    return c;
}

StandInChannel status(int code)
{
    StandInChannel c;
    c.status = code;
    return c;
}

// The back-off step is 5 s and n starts at 2, so empty bodies wait 3 s, then 10 s up to 45 s, and
// the tenth connection ends the run after nine waits. A 503 adds the 3 s pause to each of these, 3
// + 10 = 13 up to 3 + 45 = 48, and pauses once more after the tenth failure before the run gives
// up. The last case keeps its file because its first body was a real recording of over 1 MiB.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcCaptureModes,
    ::testing::Values(
        // The first wait is the reconnect pause, then n times the step.
        ModeCase{"emptyBodies", {empty()}, PcCaptureEnd::unavailable, {3000, 10000, 15000, 20000, 25000, 30000, 35000, 40000, 45000}, false},
        // Each failure pauses 3 s first; after the first failure the back-off adds nothing.
        ModeCase{"status503",
                 {status(503)},
                 PcCaptureEnd::unavailable,
                 {3000, 13000, 18000, 23000, 28000, 33000, 38000, 43000, 48000, 3000},
                 false},
        ModeCase{"theSame1316Bytes", {same(1316)}, PcCaptureEnd::notBroadcasting, {3000, 3000}, false},
        ModeCase{"theSameBytesAfterAMebibyteOfRealOnes", {same(kMiB + 4000), same(1316)}, PcCaptureEnd::notBroadcasting,
                 {3000, 3000, 3000}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PcCapture, EveryCallOfRunGetsTheOneRunsEnd)
{
    QTemporaryDir dir;
    FakeClock clock;
    // The window opened two hours ago and lasted one, so the run is missed whatever the source
    // would do; no server is started for it.
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(QUrl(QStringLiteral("http://127.0.0.1:9/live/1.ts")), clock.nowMs() - 2 * kHourMs, kHourMs),
                      smallLimits(), clock);
    auto first = capture.run();
    auto second = capture.run();
    // The second call is awaited first, so its result must not depend on the first caller. A third
    // call, made after the end, gets the same answer.
    EXPECT_EQ(runTask(std::move(second)), PcCaptureEnd::missed);
    EXPECT_EQ(runTask(std::move(first)), PcCaptureEnd::missed);
    EXPECT_EQ(runTask(capture.run()), PcCaptureEnd::missed);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(PcCapture, ADroppedBodyReconnectsAndGrowsTheSamePart)
{
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 10);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel;
    channel.file = ts.file;
    channel.pacedBytesPerSecond = ts.bytesPerSecond;
    // At 2 Mbit/s, 800 ms give about 200 kB per connection.
    channel.endBodyAfterMs = 800;
    StandInServer server;
    const auto log = serveLive(server, QStringLiteral("/live/2.ts"), channel);

    QTemporaryDir dir;
    FakeClock clock;
    PcRecorderLimits limits = smallLimits();
    // Far more than the two bodies hold, so a second part could only come from the reconnect.
    limits.partBytes = 64 * kMiB;
    // A 5 s window: the drop, the 3 s pause, a second connection that drops too, then a pause
    // that the window's end cuts to 2 s.
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/2.ts")), clock.nowMs(), 5000), limits, clock);
    const Driven run = drive(capture, clock);

    EXPECT_EQ(run.end, PcCaptureEnd::saved);
    // Fake time moves only in the waits, so they alone use up the window: 3000 + 2000 = 5000.
    EXPECT_EQ(run.waitsMs, (QList<qint64>{3000, 2000}));
    EXPECT_EQ(partsOf(capture), QStringList{capture.partPath(0)});
    ASSERT_EQ(log->connections(), 2);
    EXPECT_GT(log->sentBytes(0).size(), 0);
    EXPECT_GT(log->sentBytes(1).size(), 0);
    EXPECT_EQ(readAll(capture.partPath(0)), log->sentBytes(0) + log->sentBytes(1));
}

TEST(PcCapture, AContinuedRecordingAppendsToItsLastPartAndIsKeptWhenTheSourceRepeats)
{
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 10);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel = same(1316);
    channel.file = ts.file;
    StandInServer server;
    const auto log = serveLive(server, QStringLiteral("/live/3.ts"), channel);

    QTemporaryDir dir;
    FakeClock clock;
    CategoryLog lines("zv.recordings.pc");
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/3.ts")), clock.nowMs(), kHourMs), smallLimits(), clock);
    // The first part is exactly at the 1 MiB limit and thus full; the second, with 1000 bytes, is
    // the one to go on with.
    const QByteArray first(kMiB, 'a'), second(1000, 'b');
    // Written after the capture is built, since it names the parts, and before it runs, so that it
    // finds them. Each file is closed at the end of its turn, which puts the bytes on disk.
    for (auto [index, bytes] : {std::pair{0, first}, std::pair{1, second}}) {
        QFile f(capture.partPath(index));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const Driven run = drive(capture, clock);

    EXPECT_EQ(run.end, PcCaptureEnd::notBroadcasting);
    // Indexes count from 0 but names and log lines from 1, so index 1 is part 2.
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("PC-REC: #4242: continuing 1000 B already in part 2"))) << lines.lines().join(u'\n').toStdString();
    EXPECT_EQ(readAll(capture.partPath(0)), first);
    // Three bodies of 1316 bytes make it 1000 + 3948 = 4948 bytes, well inside one part. Without
    // the earlier recording, the same end would have removed the files.
    EXPECT_EQ(readAll(capture.partPath(1)), second + log->allSentBytes());
}

// The free space comes from a reader the test injects (the floors are the real ones).
struct StartSpaceCase
{
    const char *name;
    qint64 free;
    PcCaptureEnd end;
};

class PcCaptureStartSpace : public ::testing::TestWithParam<StartSpaceCase>
{
};

TEST_P(PcCaptureStartSpace, AStartNeedsTheStopFloorAndTheMargin)
{
    const StartSpaceCase &c = GetParam();
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 10);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel = same(1316);
    channel.file = ts.file;
    StandInServer server;
    serveLive(server, QStringLiteral("/live/4.ts"), channel);
    QTemporaryDir dir;
    FakeClock clock;
    // The default limits and not smallLimits(), whose zero floors would let both cases start.
    PcRecorderLimits limits;
    PcCapture capture(fixedSpace([free = c.free] { return free; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/4.ts")), clock.nowMs(), kHourMs), limits, clock);
    EXPECT_EQ(drive(capture, clock).end, c.end);
    // True of both cases: a refused start makes no file, and the repeated bytes of the other are
    // removed at its end.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// 943,718,400 bytes are 900 MiB, the floor and the margin together. Having exactly that much is
// enough.
INSTANTIATE_TEST_SUITE_P(Cases, PcCaptureStartSpace,
                         ::testing::Values(StartSpaceCase{"oneByteShort", 943'718'399, PcCaptureEnd::noStorage},
                                           // It starts; the repeating source then ends it and its bytes go.
                                           StartSpaceCase{"justEnough", 943'718'400, PcCaptureEnd::notBroadcasting}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PcCapture, FreeSpaceUnderTheFloorMidRunStopsAndKeepsTheFiles)
{
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 10);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel;
    channel.file = ts.file;
    channel.pacedBytesPerSecond = ts.bytesPerSecond;
    StandInServer server;
    const auto log = serveLive(server, QStringLiteral("/live/5.ts"), channel);
    QTemporaryDir dir;
    FakeClock clock;
    PcRecorderLimits limits = smallLimits();
    // A start needs 10 + 5 = 15 MiB, which is exactly what the first reading gives. Later readings
    // are one byte under the 10 MiB floor.
    limits.stopBelowBytes = 10 * kMiB;
    limits.startMarginBytes = 5 * kMiB;
    // Injected reader: enough at the start, under the floor at the first check while recording.
    int asked = 0;
    PcCapture capture(fixedSpace([&asked] { return ++asked == 1 ? 15 * kMiB : 10 * kMiB - 1; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/5.ts")), clock.nowMs(), kHourMs), limits, clock);
    CategoryLog lines("zv.recordings.pc");
    EXPECT_EQ(drive(capture, clock).end, PcCaptureEnd::storageFull);
    const QByteArray kept = joined(partsOf(capture));
    EXPECT_FALSE(kept.isEmpty());
    // Only a prefix, because the channel may have sent more than the capture had written when it
    // stopped.
    EXPECT_TRUE(log->allSentBytes().startsWith(kept));
    // One byte less than 10 MiB is shown as 9, as the figure is rounded down. The line must appear
    // once, not at each check.
    EXPECT_TRUE(lines.lines().filter(QStringLiteral("low storage (9 MB free)")).size() == 1) << lines.lines().join(u'\n').toStdString();
}

TEST(PcCapture, AFullDiskEndsTheRunAsStorageFull)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 10);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel;
    channel.file = ts.file;
    StandInServer server;
    serveLive(server, QStringLiteral("/live/6.ts"), channel);
    QTemporaryDir dir;
    FakeClock clock;
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/6.ts")), clock.nowMs(), kHourMs), smallLimits(), clock);
    // The part's name leads to a device that is always full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), capture.partPath(0)));
    // The reader reports 1 TiB free, so this end can only come from the failing write and not from
    // the space check.
    EXPECT_EQ(drive(capture, clock).end, PcCaptureEnd::storageFull);
}

// Hands the mounted folder to the inner run. In an ordinary run it is unset, and the inner test
// skips itself.
const char *const kSmallTmpfs = "ZV_PC_CAPTURE_SMALL_TMPFS";

// A 2 MiB tmpfs in a mount namespace of the test's own, under "unshare -rm": the program runs
// the case below inside it. Where that is refused the test says so and skips.
TEST(PcCapture, OnAFullVolumeTheRunEndsWithEveryByteWrittenIntact)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    // The folder comes in as a quoted shell argument, so a path with blanks stays in one piece.
    // The mount disappears with its namespace and needs no unmounting.
    const QString mount = QStringLiteral("mount -t tmpfs -o size=2m tmpfs \"$1\"");
    auto inNamespace = [](const QString &script, const QStringList &args, QString *output) {
        QProcess p;
        // Merged, so that a failure of the inner run shows its whole output in order.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The "sh" after the script becomes $0, so the arguments start at $1.
        p.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
        // -1 covers a program that did not start, ran past two minutes or crashed, and cannot be
        // mistaken for an exit code of the script.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitCode();
    };
    // Tries the mount alone first. A refusal here is a skip, so a failure further down is about
    // the capture and not about the system's permissions.
    if (inNamespace(mount, {mountPoint.path()}, nullptr) != 0)
        GTEST_SKIP() << "a private mount namespace with a tmpfs is refused here";
    QString output;
    // $1 is the folder and $2 this test program, which takes the shell's place through exec. The
    // filter keeps the inner run to the one test meant for it.
    const QString script = mount + QStringLiteral(" && ") + QLatin1String(kSmallTmpfs)
        + QStringLiteral("=\"$1\" exec \"$2\" --gtest_filter='PcCaptureInSmallTmpfs.*'");
    EXPECT_EQ(inNamespace(script, {mountPoint.path(), QCoreApplication::applicationFilePath()}, &output), 0) << output.toStdString();
    // Exit code 0 is not enough: a run whose only test skipped itself, or whose filter matched
    // nothing, also ends with 0.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

TEST(PcCaptureInSmallTmpfs, TheFloorsOffAFullDiskEndsTheRunAndKeepsItsBytes)
{
    const QString folder = qEnvironmentVariable(kSmallTmpfs);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs inside PcCapture.OnAFullVolumeTheRunEndsWithEveryByteWrittenIntact";
    // 20 s at 2 Mbit/s are about 5 MB, more than twice what the volume holds.
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 20);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel;
    channel.file = ts.file;
    StandInServer server;
    serveLive(server, QStringLiteral("/live/8.ts"), channel);
    FakeClock clock;
    // A real probe this time, reading the small volume itself. The floors in smallLimits() are 0,
    // so the run goes on until a write fails.
    PcDiskSpaceProbe probe(clock);
    CategoryLog lines("zv.recordings.pc");
    PcCapture capture(probe.reader(), folder, rowFor(server.url(QStringLiteral("/live/8.ts")), clock.nowMs(), kHourMs),
                      smallLimits(), clock);
    EXPECT_EQ(drive(capture, clock).end, PcCaptureEnd::storageFull) << lines.lines().join(u'\n').toStdString();
    const QByteArray kept = joined(partsOf(capture));
    // More than one full part, so the disk filled up while a later part was being written and the
    // first had to survive it.
    EXPECT_GT(kept.size(), kMiB) << "the volume holds 2 MiB";
    EXPECT_TRUE(readAll(ts.file).startsWith(kept)) << "every byte written is the stream's, in order";
    EXPECT_EQ(lines.lines().filter(QStringLiteral("No space left on device")).size(), 1) << lines.lines().join(u'\n').toStdString();
}

TEST(PcCapture, AWindowThatClosedBeforeTheRunIsMissedAndMakesNoFile)
{
    QTemporaryDir dir;
    FakeClock clock;
    CategoryLog lines("zv.recordings.pc");
    // It opened an hour and 180 s ago and lasted an hour, so it closed 180 s ago, the 3m in the
    // log line.
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(QUrl(QStringLiteral("http://127.0.0.1:9/none.ts")), clock.nowMs() - kHourMs - 180'000, kHourMs),
                      smallLimits(), clock);
    EXPECT_EQ(drive(capture, clock).end, PcCaptureEnd::missed);
    EXPECT_TRUE(lines.lines().filter(QStringLiteral("window closed 3m ago")).size() == 1) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Real time: the channel paces its bytes, and nothing asserted depends on timing but the
// duration that ffprobe reads from the file itself.
TEST(PcCaptureRealTime, AThirtySecondWindowAt2MbitsComesOutInPartsThatJoinToTheBytesSent)
{
    // 40 s of stream for a 30 s window, so the window ends the run before the source runs dry.
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 40);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    StandInChannel channel;
    channel.file = ts.file;
    channel.pacedBytesPerSecond = ts.bytesPerSecond;
    StandInServer server;
    const auto log = serveLive(server, QStringLiteral("/live/7.ts"), channel);
    QTemporaryDir dir;
    // The system clock, because the window has to run on the same time as the channel's pacing.
    Clock &clock = systemClock();
    PcCapture capture(fixedSpace([] { return 1LL << 40; }), dir.path(),
                      rowFor(server.url(QStringLiteral("/live/7.ts")), clock.nowMs(), 30'000), smallLimits(), clock);
    EXPECT_EQ(runTask(capture.run(), 90s), PcCaptureEnd::saved);

    const QStringList parts = partsOf(capture);
    // 30 s at 250,000 bytes per second are 7.5 MB, a little over seven parts of 1 MiB; six leaves
    // room for a slow start.
    ASSERT_GE(parts.size(), 6);
    EXPECT_FALSE(parts[0].contains(QStringLiteral("_part"))) << parts[0].toStdString();
    // The first part has no suffix and the second is _part2, hence i + 1.
    for (int i = 1; i < parts.size(); ++i)
        EXPECT_TRUE(parts[i].endsWith(QStringLiteral("_part%1.ts").arg(i + 1))) << parts[i].toStdString();
    const QByteArray all = joined(parts);
    const QByteArray sent = log->allSentBytes();
    // At the window's end the connection is closed under the reading: what the channel had
    // handed to its socket but the capture never read is the only difference allowed.
    EXPECT_TRUE(sent.startsWith(all));
    // At most one second of stream may be missing at the end.
    EXPECT_LT(sent.size() - all.size(), qint64(ts.bytesPerSecond));

    QFile joinedFile(dir.filePath(QStringLiteral("joined.bin")));
    ASSERT_TRUE(joinedFile.open(QIODevice::WriteOnly));
    joinedFile.write(all);
    // Closed before the probe, so that ffprobe finds all the bytes in the file.
    joinedFile.close();
    const TsProbe probe = probeTs(joinedFile.fileName());
    ASSERT_TRUE(probe.ok);
    EXPECT_NEAR(probe.seconds, 30.0, 2.0);
    EXPECT_LT(probe.largestVideoStep, 0.1) << "a join lost or repeated bytes";
}

} // namespace zv::test::pc_capture_test
