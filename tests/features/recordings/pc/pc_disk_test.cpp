/*
 * Checks the free and total bytes read for a folder's volume against stat's own reading, exactly
 * on a private tmpfs and within bounds on the shared disk, then the df parser as a table and the
 * probe's five-second memory on a fake clock. The tmpfs check takes two tests: the outer one
 * mounts the volume in a namespace and starts this same program again, and the inner one compares
 * readings once an environment variable names the folder. In an ordinary run the inner one skips
 * itself.
 */
#include "core/async/clock.h"
#include "features/recordings/pc/pc_disk.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace zv;

namespace zv {
// gtest finds this by argument-dependent lookup, so it has to sit in the namespace of PcDiskSpace;
// without it a failed comparison would print raw bytes.
void PrintTo(const PcDiskSpace &space, std::ostream *os)
{
    *os << "free " << space.free << " of " << space.total;
}
} // namespace zv

namespace {

// What coreutils' stat says of the folder's volume: available and total blocks times the
// fundamental block size.
std::optional<PcDiskSpace> statF(const QString &path)
{
    QProcess stat;
    stat.start(QStringLiteral("/usr/bin/stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%a %b %S"), path});
    // waitForFinished is also false when the process never started, so a machine without this stat
    // gives nullopt just as a timeout does.
    if (!stat.waitForFinished(10000) || stat.exitStatus() != QProcess::NormalExit || stat.exitCode() != 0)
        return std::nullopt;
    // The line break stays on the third word, hence the trim below: "2048 2048 4096\n" gives 2048
    // * 4096 = 8 MiB both free and total.
    const QStringList words = QString::fromUtf8(stat.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 3)
        return std::nullopt;
    const qint64 size = words[2].trimmed().toLongLong();
    return PcDiskSpace{words[0].toLongLong() * size, words[1].toLongLong() * size};
}

std::optional<PcDiskSpace> probeOnce(const QString &folder)
{
    // A new probe for each call holds no earlier answer. A shared one on this unmoving clock would
    // repeat its first reading after the file is written.
    FakeClock clock;
    PcDiskSpaceProbe probe(clock);
    return test::runTask(probe.call(folder));
}

std::optional<PcDiskSpace> dfOnce(const QString &folder)
{
    // Asks the df reader directly, since the probe turns to its fallback only when the direct
    // reading gives none or throws.
    return test::runTask(pcDfDiskSpace(folder, systemClock()));
}

bool pcTestWriteBytes(const QString &path, qint64 size)
{
    QFile f(path);
    // The flush counts towards the result, so a write that the volume refuses returns false here
    // and is not lost when the file closes.
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size && f.flush();
}

// Set where the test program runs again inside a mount namespace of its own, on a tmpfs there.
const char *const kPrivateTmpfs = "ZV_PC_PRIVATE_TMPFS";

// Runs a shell script under "unshare -rm" with the given arguments; its exit code, or -1.
int inMountNamespace(const QString &script, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The second "sh" becomes $0 of the script, so the first of args is $1. Passed this way and
    // quoted in the script, a path with spaces stays one word.
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    // -1 stands for a missing unshare, a timeout or a crash, and output is then left as it was.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

} // namespace

// A tmpfs of the test's own, in a mount namespace that nothing else sees: no other program
// writes there, so the probe and stat agree to the byte. The test program runs the case below
// inside that namespace.
TEST(PcDiskSpace, OnAVolumeOfItsOwnFreeBytesAreThoseStatReports)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QString mount = QStringLiteral("mount -t tmpfs -o size=8m tmpfs \"$1\"");
    // The mount is tried by itself first, so that a refusal skips the test and a later failure is
    // a real one. This mount goes away with its namespace, which is why the script below mounts
    // again.
    if (inMountNamespace(mount, {mountPoint.path()}) != 0)
        GTEST_SKIP() << "a private mount namespace with a tmpfs is refused here";
    QString output;
    // The variable is set for the exec'd program alone, and exec puts that program in the shell's
    // place, so the exit code is its own.
    const QString script = mount + QStringLiteral(" && ") + QLatin1String(kPrivateTmpfs)
        + QStringLiteral("=\"$1\" exec \"$2\" --gtest_filter='PcDiskSpaceInPrivateTmpfs.*'");
    EXPECT_EQ(inMountNamespace(script, {mountPoint.path(), QCoreApplication::applicationFilePath()}, &output), 0)
        << output.toStdString();
    // An exit code of 0 is not enough: gtest also returns 0 when the filter matches nothing or the
    // case skips itself.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

TEST(PcDiskSpaceInPrivateTmpfs, FreeBytesAreAvailableBlocksTimesTheBlockSize)
{
    const QString folder = qEnvironmentVariable(kPrivateTmpfs);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs inside PcDiskSpace.OnAVolumeOfItsOwnFreeBytesAreThoseStatReports";
    constexpr qint64 kMiB = 1024 * 1024;
    const PcDiskSpace empty{8 * kMiB, 8 * kMiB};
    EXPECT_EQ(statF(folder), empty);
    EXPECT_EQ(probeOnce(folder), empty);
    EXPECT_EQ(dfOnce(folder), empty);

    // 3 MiB is a whole number of memory pages, so nothing is lost to rounding: free falls from 8
    // MiB to exactly 5 MiB while the total stays.
    ASSERT_TRUE(pcTestWriteBytes(folder + QStringLiteral("/part.ts"), 3 * kMiB));
    const PcDiskSpace written{5 * kMiB, 8 * kMiB};
    EXPECT_EQ(statF(folder), written);
    EXPECT_EQ(probeOnce(folder), written);
    EXPECT_EQ(dfOnce(folder), written);
}

// The shared disk keeps blocks for the super-user here, so what an ordinary user may write is
// well below what is free. Other programs write to it meanwhile: the reading must lie within
// what stat reports just before and just after it, give or take 1 GiB.
TEST(PcDiskSpace, OnTheSharedDiskFreeBytesLeaveOutTheSuperUsersBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 kSlack = 1LL << 30;
    using Measure = std::function<std::optional<PcDiskSpace>(const QString &)>;
    for (const auto &[name, measure] : {std::pair<const char *, Measure>{"probe", probeOnce}, {"df", dfOnce}}) {
        SCOPED_TRACE(name);
        const std::optional<PcDiskSpace> before = statF(dir.path());
        const std::optional<PcDiskSpace> measured = measure(dir.path());
        const std::optional<PcDiskSpace> after = statF(dir.path());
        ASSERT_TRUE(before && measured && after);
        EXPECT_EQ(measured->total, before->total);
        // Free space may move either way between the two stat readings, hence min and max: 50 GiB
        // before and 48 GiB after accept 47 to 51 GiB.
        EXPECT_GE(measured->free, std::min(before->free, after->free) - kSlack);
        EXPECT_LE(measured->free, std::max(before->free, after->free) + kSlack);
    }
}

TEST(PcDiskSpace, AFolderThatIsNotThereHasUnknownSpace)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("not/there"));
    FakeClock clock;
    PcDiskSpaceProbe probe(clock);
    EXPECT_EQ(pcStatvfsDiskSpace(missing), std::nullopt);
    EXPECT_EQ(test::runTask(pcDfDiskSpace(missing, systemClock())), std::nullopt);
    EXPECT_EQ(test::runTask(probe.call(missing)), std::nullopt);
}

TEST(ParseDfK, ReadsTheFirstRowOfNumbersAfterTheHeader)
{
    const QString header = QStringLiteral("Filesystem     1K-blocks     Used Available Use% Mounted on\n");
    // Expected values are {free, total} in bytes, the reverse of df's column order: 8 blocks with
    // 6 available become {6144, 8192}. Rows that can't be trusted for numbers, such as a count
    // past 64 bits, give nullopt and not a wrapped or zero value.
    const std::tuple<const char *, QString, std::optional<PcDiskSpace>> cases[] = {
        {"one volume", header + QStringLiteral("/dev/vda       264212084 45007952  55329236  45% /\n"),
         PcDiskSpace{55'329'236LL * 1024, 264'212'084LL * 1024}},
        {"a long device name on a line of its own", header + QStringLiteral("/dev/mapper/a-very-long-volume-name\n   1000   400   600  40% /mnt\n"),
         PcDiskSpace{600 * 1024, 1000 * 1024}},
        {"Windows line ends and blank lines", QStringLiteral("Filesystem 1K-blocks Used Available Use% Mounted on\r\n\r\nfs 8 2 6 25% /x 1\r\n"),
         PcDiskSpace{6 * 1024, 8 * 1024}},
        {"the header alone", header, std::nullopt},
        {"a total of 0 blocks", header + QStringLiteral("none 0 0 0 0% /proc\n"), std::nullopt},
        {"no percentage", header + QStringLiteral("fs 8 2 6 /x\n"), std::nullopt},
        {"an error text", QStringLiteral("df: /x: No such file or directory\n"), std::nullopt},
        {"nothing", QString(), std::nullopt},
        {"counts past 64 bits", header + QStringLiteral("fs 99999999999999999999 1 2 1% /\n"), std::nullopt},
    };
    for (const auto &[name, output, expected] : cases)
        EXPECT_EQ(parseDfK(output), expected) << name;
}

TEST(PcDiskSpaceProbe, KeepsEachFolderAnswerForFiveSecondsUnknownIncluded)
{
    FakeClock clock;
    int direct = 0;
    int fallback = 0;
    std::optional<PcDiskSpace> directAnswer = PcDiskSpace{100, 1000};
    bool directThrows = false;
    // Both readers capture by reference, so changing directAnswer or directThrows later steers the
    // probe already built.
    PcDiskSpaceProbe probe(
        clock,
        [&](const QString &) -> std::optional<PcDiskSpace> {
            // Counted before the throw, so a failing attempt shows up in the count too.
            ++direct;
            if (directThrows)
                throw std::runtime_error("statvfs went wrong");
            return directAnswer;
        },
        [&](QString) -> QCoro::Task<std::optional<PcDiskSpace>> {
            ++fallback;
            co_return std::nullopt;
        });
    const auto ask = [&](const char *folder) { return test::runTask(probe.call(QString::fromUtf8(folder))); };

    EXPECT_EQ(ask("/a"), (PcDiskSpace{100, 1000}));
    directAnswer = PcDiskSpace{50, 1000};
    // One microsecond short of 5 s; the single microsecond added further down brings the age to
    // exactly 5 s, where the kept answer no longer counts.
    clock.advance(4'999'999us);
    EXPECT_EQ(ask("/a"), (PcDiskSpace{100, 1000})) << "within 5 s the first answer stands";
    EXPECT_EQ(ask("/b"), (PcDiskSpace{50, 1000})) << "another folder is measured for itself";
    EXPECT_EQ(direct, 2);
    clock.advance(1us);
    EXPECT_EQ(ask("/a"), (PcDiskSpace{50, 1000})) << "after 5 s it is measured again";
    EXPECT_EQ(direct, 3);
    EXPECT_EQ(fallback, 0);

    // statvfs giving none, or failing, hands over to df; its unknown answer is kept too.
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "statvfs throws" : "statvfs gives none");
        directAnswer.reset();
        directThrows = throws;
        // Lets the answer kept for "/a" run out, the measured one in the first turn and the
        // unknown one in the second. Without it neither reader would be called.
        clock.advance(5s);
        const int directBefore = direct;
        const int fallbackBefore = fallback;
        EXPECT_EQ(ask("/a"), std::nullopt);
        EXPECT_EQ(ask("/a"), std::nullopt);
        EXPECT_EQ(direct - directBefore, 1);
        EXPECT_EQ(fallback - fallbackBefore, 1);
    }
}
