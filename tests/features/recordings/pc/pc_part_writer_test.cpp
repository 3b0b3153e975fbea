// The part writer on real files: where a resume picks up, how chunks fall into parts, and that
// a part is only ever added to.

#include "core/async/clock.h"
#include "features/recordings/pc/pc_log.h"
#include "features/recordings/pc/pc_part_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

namespace zv::test::pc_part_writer_test {

// Indexes count from 0 but the names count from 1, and the first part carries no number: index 0
// is rec.ts, index 1 is rec_part2.ts.
QString partIn(const QString &dir, int index)
{
    return dir + (index == 0 ? QStringLiteral("/rec.ts") : QStringLiteral("/rec_part%1.ts").arg(index + 1));
}

// Fills the array from a xorshift sequence, so the same size and seed give the same bytes again
// while a lost, repeated or swapped chunk shows up in a comparison. The start value must not be
// zero, since the sequence would then stay at zero.
QByteArray pattern(qint64 size, int seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = 2463534242u + seed;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

// An ASSERT in a helper leaves only the helper: the calling test is marked as failed but runs on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so the result alone does not tell a missing file
// from an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Part size handed to the writers below, small enough that some 20 KB of input spreads over
// several parts.
constexpr qint64 kLimit = 4096;

struct ResumeCase
{
    const char *name;
    QList<qint64> parts; // sizes of the files on disk; -1 leaves that index out
    bool resumed;
    int part;
    qint64 inPart;
};

class PcPartWriterResume : public ::testing::TestWithParam<ResumeCase>
{
};

// The files are laid down before the writer exists, and part() and inPart() are read only after
// resumeFromDisk() has set them.
TEST_P(PcPartWriterResume, PicksUpAfterTheLastExistingPart)
{
    const ResumeCase &c = GetParam();
    QTemporaryDir dir;
    for (int i = 0; i < c.parts.size(); ++i) {
        if (c.parts[i] >= 0)
            put(partIn(dir.path(), i), pattern(c.parts[i], i));
    }
    FakeClock clock;
    PcPartWriter writer([&](int i) { return partIn(dir.path(), i); }, kLimit, 2s, clock);
    EXPECT_EQ(writer.resumeFromDisk(), c.resumed);
    EXPECT_EQ(writer.part(), c.part);
    EXPECT_EQ(writer.inPart(), c.inPart);
}

// A part at or over the limit counts as finished, so {4096, 4096} resumes at index 2 with 0 bytes.
// With {4096, -1, 700} the search stops at the absent index 1 and never reaches the 700 bytes
// behind it. An empty file alone is no resume, but an empty one after a full part is.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcPartWriterResume,
    ::testing::Values(ResumeCase{"nothing", {}, false, 0, 0},
                      ResumeCase{"anEmptyFirstPartAlone", {0}, false, 0, 0},
                      ResumeCase{"aPartlyFilledFirstPart", {1000}, true, 0, 1000},
                      ResumeCase{"aSecondPartOf1000", {kLimit, 1000}, true, 1, 1000},
                      ResumeCase{"aFullSecondPartBeginsTheThird", {kLimit, kLimit}, true, 2, 0},
                      ResumeCase{"aFullFirstPartAlone", {kLimit + 10}, true, 1, 0},
                      ResumeCase{"aGapEndsTheSearch", {kLimit, -1, 700}, true, 1, 0},
                      ResumeCase{"anEmptySecondPart", {kLimit, 0}, true, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PcPartWriter, ChunksFillPartsWholeAndTheJoinedPartsAreTheBytesWritten)
{
    QTemporaryDir dir;
    FakeClock clock;
    PcPartWriter writer([&](int i) { return partIn(dir.path(), i); }, kLimit, 2s, clock);
    // This is 20813 bytes. With chunks kept whole, the sizes below give parts of 5096 (1 + 1000 +
    // 4095), 6319, 7332 and 2066 bytes, which is why at least four parts are expected.
    const QByteArray all = pattern(5 * kLimit + 333, 7);
    // Odd chunk sizes, so parts end past the limit by different amounts.
    const int sizes[] = {1, 1000, 4095, 3, 1316, 5000, 188, 2048};
    qint64 at = 0;
    for (int i = 0; at < all.size(); ++i) {
        const qint64 n = std::min<qint64>(sizes[i % 8], all.size() - at);
        writer.write(all.mid(at, n));
        at += n;
    }
    writer.close();

    QByteArray joined;
    int parts = 0;
    while (QFile::exists(partIn(dir.path(), parts))) {
        const QByteArray part = contents(partIn(dir.path(), parts));
        // Only a part with a successor has to be full; the last one ends wherever the input ends.
        if (QFile::exists(partIn(dir.path(), parts + 1))) {
            EXPECT_GE(part.size(), kLimit) << "part " << parts;
            // The largest chunk is 5000 bytes, and a part takes another chunk only while it is
            // below the limit: at most 4095 + 5000 = 9095.
            EXPECT_LT(part.size(), kLimit + 5000) << "part " << parts;
        }
        joined += part;
        ++parts;
    }
    EXPECT_GE(parts, 4);
    EXPECT_EQ(joined, all);
}

TEST(PcPartWriter, AnExistingPartIsOnlyAddedToEvenWhenTheWriterBelievesItEmpty)
{
    QTemporaryDir dir;
    const QByteArray earlier = pattern(1000, 1);
    put(partIn(dir.path(), 0), earlier);
    FakeClock clock;
    // No resume: the writer starts at part 0 with nothing counted, as after a failed resume.
    PcPartWriter writer([&](int i) { return partIn(dir.path(), i); }, kLimit, 2s, clock);
    writer.write("more");
    writer.close();
    // Writing after close() opens the same part again, and that second opening must append as
    // well.
    writer.write("again");
    writer.close();
    EXPECT_EQ(contents(partIn(dir.path(), 0)), earlier + "moreagain");
}

TEST(PcPartWriter, AFullDeviceFailsTheWriteWithItsOwnWording)
{
    // On Linux this device accepts being opened but fails writes with ENOSPC, which gives a full
    // disk without filling one.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    FakeClock clock;
    PcPartWriter writer([](int) { return QStringLiteral("/dev/full"); }, kLimit, 2s, clock);
    try {
        writer.write("bytes");
        FAIL() << "the write went through";
    } catch (const PcFileError &e) {
        EXPECT_EQ(e.code(), ENOSPC);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("No space left on device"))) << e.what();
    }
    // Bytes that failed to reach the device must not be counted, or later part sizes would be
    // wrong.
    EXPECT_EQ(writer.inPart(), 0);
}

} // namespace zv::test::pc_part_writer_test
