#include "core/async/clock.h"
#include "features/recordings/pc/pc_disk.h"
#include "support/run_task.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace zv;

namespace zv {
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
    if (!stat.waitForFinished(10000) || stat.exitStatus() != QProcess::NormalExit || stat.exitCode() != 0)
        return std::nullopt;
    const QStringList words = QString::fromUtf8(stat.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (words.size() != 3)
        return std::nullopt;
    const qint64 size = words[2].trimmed().toLongLong();
    return PcDiskSpace{words[0].toLongLong() * size, words[1].toLongLong() * size};
}

// Other programs write to the same volume, so a reading counts only when stat gives the same
// answer just before and just after it.
void expectAgreesWithStat(const QString &path, const std::function<std::optional<PcDiskSpace>()> &measure)
{
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::optional<PcDiskSpace> before = statF(path);
        ASSERT_TRUE(before.has_value()) << "stat -f failed on " << path.toStdString();
        const std::optional<PcDiskSpace> measured = measure();
        if (statF(path) != before)
            continue;
        EXPECT_EQ(measured, before);
        return;
    }
    FAIL() << "the free space of " << path.toStdString() << " kept changing";
}

} // namespace

TEST(PcDiskSpace, FreeBytesAreWhatAnOrdinaryUserMayWriteAsStatReportsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder's disk keeps blocks for the super-user here; /dev/shm is a tmpfs.
    for (const QString &folder : {dir.path(), QStringLiteral("/dev/shm")}) {
        SCOPED_TRACE(folder.toStdString());
        FakeClock clock;
        expectAgreesWithStat(folder, [&] {
            PcDiskSpaceProbe probe(clock);
            return test::runTask(probe.call(folder));
        });
        expectAgreesWithStat(folder, [&] { return test::runTask(pcDfDiskSpace(folder, systemClock())); });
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
    PcDiskSpaceProbe probe(
        clock,
        [&](const QString &) -> std::optional<PcDiskSpace> {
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
        clock.advance(5s);
        const int directBefore = direct;
        const int fallbackBefore = fallback;
        EXPECT_EQ(ask("/a"), std::nullopt);
        EXPECT_EQ(ask("/a"), std::nullopt);
        EXPECT_EQ(direct - directBefore, 1);
        EXPECT_EQ(fallback - fallbackBefore, 1);
    }
}
