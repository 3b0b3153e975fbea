/*
 * Checks how a recording gets its path and which paths the program may touch. The first tests work
 * on text alone: a title becomes a name prefix, prefix and start time become a part path, a videos
 * location becomes the recordings folder, and an address is judged to be HLS or not. The fixture
 * then builds a real directory tree, with look-alike neighbours beside the recordings folder, for
 * the questions only a disk can answer: what lies inside the folder, when two paths mean one file,
 * and what a deletion removes.
 */
#include "features/recordings/pc/pc_paths.h"
#include "state/recording_lines.h"
#include "support/env_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace zv;

namespace {

// The piece ends at its terminating zero and may be a surrogate pair, so `times` counts letters
// and not UTF-16 units.
QString repeated(const char16_t *piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += QString::fromUtf16(piece);
    return out;
}

// Reports failure as a result, so that the calling test can assert on it and stop.
bool pcTestWrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives an empty array for a file that cannot be read, so a comparison with known content fails in
// that case too.
QByteArray pcTestRead(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The prefix may take 120 bytes of UTF-8, so the number of letters that fit depends on the script.
TEST(RecordingNamePrefix, KeepsLettersAndDigitsOfAnyScriptAndMakesNoHiddenOrOverlongName)
{
    struct Case
    {
        const char *name;
        QString title;
        QString prefix;
    };
    const QString cyrillic300 = repeated(u"Я", 300);
    // Letters outside the first plane take two UTF-16 units and four UTF-8 bytes.
    const QString boldA50 = repeated(u"\U0001D400", 50);
    // Worked sizes: a Cyrillic letter takes 2 bytes, so 60 fit; after one "a" only 59 do, since 1
    // + 59 * 2 = 119 and another would make 121. Letters of 4 bytes stop at 30. In the blank case
    // 59 letters and the blank make 119 bytes, the next letter does not fit, and the blank left at
    // the end is dropped. Dots go only from the front, runs of blanks shrink to one, and a title
    // with nothing left becomes "Recording".
    const Case cases[] = {
        {"punctuation dropped, blanks kept", QStringLiteral("Late Show: Part 1/2!"), QStringLiteral("Late Show Part 12")},
        {"Cyrillic and digits kept", QStringLiteral("Новости 24"), QStringLiteral("Новости 24")},
        {"only punctuation", QStringLiteral("!!!"), QStringLiteral("Recording")},
        {"leading dots", QStringLiteral("...Live"), QStringLiteral("Live")},
        {"dots and blanks before the name", QStringLiteral(". . Live"), QStringLiteral("Live")},
        {"only dots", QStringLiteral("..."), QStringLiteral("Recording")},
        {"dots, dashes and underscores inside kept", QStringLiteral("  News_HD -  1.5.  "), QStringLiteral("News_HD - 1.5.")},
        {"300 Cyrillic letters: 60 of them", cyrillic300, repeated(u"Я", 60)},
        {"an odd byte left over", QStringLiteral("a") + cyrillic300, QStringLiteral("a") + repeated(u"Я", 59)},
        {"a cut after a blank", repeated(u"Я", 59) + QStringLiteral(" ") + repeated(u"Я", 10), repeated(u"Я", 59)},
        {"four-byte letters kept whole", boldA50, repeated(u"\U0001D400", 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = recordingNamePrefix(c.title);
        EXPECT_EQ(prefix, c.prefix) << prefix.toStdString();
        const QByteArray bytes = prefix.toUtf8();
        EXPECT_LE(bytes.size(), 120);
        // A cut between the two halves of a surrogate pair would leave a lone half, which UTF-8
        // cannot carry, so the round trip would change the text.
        EXPECT_EQ(QString::fromUtf8(bytes), prefix) << "not cut on a character boundary";
        EXPECT_FALSE(prefix.startsWith(u'.'));
        EXPECT_EQ(prefix, prefix.trimmed());
    }
}

TEST(PcPartPath, NamesPartsByPrefixLocalStartMinuteAndPartNumber)
{
    // The names use local time, so the zone is pinned for the whole test; otherwise the expected
    // hour would depend on the machine.
    const test::LocalTimeZone berlin("Europe/Berlin");
    constexpr qint64 kMarch5At2107 = 1'772'741'220'000;      // 20:07 UTC, 21:07 in winter time
    constexpr qint64 kJuly5At2107_59 = 1'783'278'479'000;    // 19:07:59 UTC, 21:07 in summer time
    struct Case
    {
        const char *name;
        QString folder;
        QString title;
        qint64 startMs;
        int part;
        QString path;
    };
    // The index counts from 0 and the name from 1: index 0 has no suffix, index 2 gives _part3 and
    // index 9 gives _part10. Seconds are cut and not rounded, so 21:07:59 still gives 2107. One or
    // more slashes at the end of the folder collapse into the single separator.
    const Case cases[] = {
        {"first part, trailing slash of the folder dropped", QStringLiteral("/home/a/Videos/ZelvoView/"), QStringLiteral("News: 10 pm"),
         kMarch5At2107, 0, QStringLiteral("/home/a/Videos/ZelvoView/News 10 pm_2026-03-05_2107.ts")},
        {"index 2 is the third part", QStringLiteral("/home/a/Videos/ZelvoView"), QStringLiteral("News: 10 pm"), kMarch5At2107, 2,
         QStringLiteral("/home/a/Videos/ZelvoView/News 10 pm_2026-03-05_2107_part3.ts")},
        {"index 1 is the second part", QStringLiteral("/home/a/Videos/ZelvoView//"), QStringLiteral("News: 10 pm"), kMarch5At2107, 1,
         QStringLiteral("/home/a/Videos/ZelvoView/News 10 pm_2026-03-05_2107_part2.ts")},
        {"summer time, seconds cut", QStringLiteral("/r"), QStringLiteral("...Live"), kJuly5At2107_59, 0,
         QStringLiteral("/r/Live_2026-07-05_2107.ts")},
        {"a title of punctuation", QStringLiteral("/r"), QStringLiteral("?!"), kJuly5At2107_59, 9, QStringLiteral("/r/Recording_2026-07-05_2107_part10.ts")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pcPartPath(c.folder, c.title, c.startMs, c.part), c.path) << c.name;
}

TEST(PcRecordingsFolder, LiesInTheVideosFolderAndNeedsAnAbsoluteOne)
{
    // The root folder must not produce a double slash. An empty or relative location gives no
    // folder at all, because a relative one would move with the working directory.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("/home/a/Videos"), QStringLiteral("/home/a/Videos/ZelvoView")},
        {QStringLiteral("/home/a/Videos/"), QStringLiteral("/home/a/Videos/ZelvoView")},
        {QStringLiteral("/"), QStringLiteral("/ZelvoView")},
        {QString(), std::nullopt},
        {QStringLiteral("Videos"), std::nullopt},
        {QStringLiteral("./Videos"), std::nullopt},
    };
    for (const auto &[location, folder] : cases)
        EXPECT_EQ(pcRecordingsFolderIn(location), folder) << location.toStdString();
}

TEST(PcIsHls, LooksAtThePathOnlyInAnyCase)
{
    // The ending needs its dot, so a path of just "m3u8" does not count. A token or fragment
    // behind the path does not hide the ending, and an ending inside the query does not create
    // one.
    const std::pair<const char *, bool> cases[] = {
        {"http://h/live/1.M3U8?token=x", true},
        {"http://h/a.m3u8#frag", true},
        {"http://h/live/1.ts", false},
        {"http://h/m3u8", false},
        {"http://h/live/1.ts?format=.m3u8", false},
    };
    for (const auto &[url, hls] : cases)
        EXPECT_EQ(pcIsHls(QString::fromUtf8(url)), hls) << url;
}

// Builds a fresh tree for each test. The neighbours are chosen to catch loose comparisons:
// zelvoview differs only in case, and ZelvoViewOld begins with the folder's whole name. The
// lower-case neighbour needs a file system that tells case apart.
class PcFolderOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path();
        folder = root + QStringLiteral("/Videos/ZelvoView");
        for (const QString &dir : {folder, folder + QStringLiteral("/sub"), root + QStringLiteral("/Videos/zelvoview"),
                                   root + QStringLiteral("/Videos/ZelvoViewOld"), root + QStringLiteral("/outside")})
            ASSERT_TRUE(QDir().mkpath(dir));
    }

    // Owns the tree on disk and removes it when the test ends; `root` and `folder` are only paths
    // into it.
    QTemporaryDir m_dir;
    QString root;
    QString folder;
};

// The answer depends on the directory an entry really lies in, with links resolved, and not on how
// the path begins.
TEST_F(PcFolderOnDisk, OnlyEntriesDirectlyInsideTheFolderItselfAreInside)
{
    // Alias is another way into the folder itself, while "elsewhere" lies in the folder but leads
    // out of it, so the two must get opposite answers.
    ASSERT_TRUE(QFile::link(folder, root + QStringLiteral("/Videos/Alias")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/outside"), folder + QStringLiteral("/elsewhere")));
    struct Case
    {
        const char *name;
        QString folder;
        QString path;
        bool inside;
    };
    // No x.ts is ever created here: a file need not exist to count as inside, but the folder must,
    // as the last case shows. Paths ending in a slash, dot or dot-dot name no entry of the folder
    // and are refused.
    const Case cases[] = {
        {"a file in it", folder, folder + QStringLiteral("/x.ts"), true},
        {"the folder given with a slash", folder + u'/', folder + QStringLiteral("/x.ts"), true},
        {"through a link to the folder", folder, root + QStringLiteral("/Videos/Alias/x.ts"), true},
        {"the folder lower-cased", folder, root + QStringLiteral("/Videos/zelvoview/x.ts"), false},
        {"the folder itself", folder, folder, false},
        {"the folder with a slash", folder, folder + u'/', false},
        {"a sub-folder", folder, folder + QStringLiteral("/sub/x.ts"), false},
        {"through a link inside to another folder", folder, folder + QStringLiteral("/elsewhere/x.ts"), false},
        {"climbing out", folder, folder + QStringLiteral("/../x.ts"), false},
        {"dot-dot", folder, folder + QStringLiteral("/.."), false},
        {"dot", folder, folder + QStringLiteral("/."), false},
        {"a sibling sharing the prefix", folder, root + QStringLiteral("/Videos/ZelvoViewOld/x.ts"), false},
        {"a relative path", folder, QStringLiteral("ZelvoView/x.ts"), false},
        {"a folder that does not exist", root + QStringLiteral("/nowhere"), root + QStringLiteral("/nowhere/x.ts"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pcIsInsideFolder(c.folder, c.path), c.inside) << c.name;
}

// The directories are compared after following links, the last name letter by letter. None of the
// named files exists, so the answer cannot rest on the files themselves.
TEST_F(PcFolderOnDisk, TheSameFileNeedsTheExactNameInTheSameDirectory)
{
    ASSERT_TRUE(QFile::link(folder, root + QStringLiteral("/Videos/Alias")));
    const QString file = folder + QStringLiteral("/News_2026-03-05_2107.ts");
    const std::tuple<const char *, QString, bool> cases[] = {
        {"the same text", file, true},
        {"through a link to the folder", root + QStringLiteral("/Videos/Alias/News_2026-03-05_2107.ts"), true},
        {"another case of the name", folder + QStringLiteral("/news_2026-03-05_2107.ts"), false},
        {"another case of the folder", root + QStringLiteral("/Videos/zelvoview/News_2026-03-05_2107.ts"), false},
        {"another part", folder + QStringLiteral("/News_2026-03-05_2107_part2.ts"), false},
    };
    for (const auto &[name, other, same] : cases) {
        EXPECT_EQ(pcSameFile(file, other), same) << name;
        // Asked the other way round as well, since the answer must not depend on which path comes
        // first.
        EXPECT_EQ(pcSameFile(other, file), same) << name;
    }
}

TEST_F(PcFolderOnDisk, DeletingTakesOnlyRecordingFilesInsideAndRemovesALinkNotItsTarget)
{
    const QByteArray kept("bytes that must stay");
    const QString target = root + QStringLiteral("/outside/keep.ts");
    ASSERT_TRUE(pcTestWrite(target, kept));
    for (const char *name : {"a.ts", "b.TS", "c.mp4", "sub/d.ts", "e.ts.part"})
        ASSERT_TRUE(pcTestWrite(folder + u'/' + QString::fromUtf8(name), "x"));
    // A link is an entry of the folder in its own right: deleting it may take the link but not the
    // file it leads to. The next one points at nothing and must still be removable.
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/link.ts")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/gone.ts"), folder + QStringLiteral("/dangling.ts")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dir.ts")));

    struct Case
    {
        const char *name;
        QString path;
        PcDeleteOutcome outcome;
        bool remainsAfter;
    };
    // The three refusals are told apart. A path that is not directly inside is outsideFolder even
    // when it ends in .ts, an entry inside that is no .ts file or is a directory is notRecording,
    // and a fitting name with nothing behind it is missing. The climbing path leads from
    // Videos/ZelvoView up two levels to the real outside/keep.ts.
    const Case cases[] = {
        {"a recording", folder + QStringLiteral("/a.ts"), PcDeleteOutcome::deleted, false},
        {"upper-case ending", folder + QStringLiteral("/b.TS"), PcDeleteOutcome::deleted, false},
        {"another kind of file", folder + QStringLiteral("/c.mp4"), PcDeleteOutcome::notRecording, true},
        {"a name that only holds .ts", folder + QStringLiteral("/e.ts.part"), PcDeleteOutcome::notRecording, true},
        {"in a sub-folder", folder + QStringLiteral("/sub/d.ts"), PcDeleteOutcome::outsideFolder, true},
        {"outside, reached by climbing", folder + QStringLiteral("/../../outside/keep.ts"), PcDeleteOutcome::outsideFolder, true},
        {"a link to a file outside", folder + QStringLiteral("/link.ts"), PcDeleteOutcome::deleted, false},
        {"a dangling link", folder + QStringLiteral("/dangling.ts"), PcDeleteOutcome::deleted, false},
        {"a directory with a recording's name", folder + QStringLiteral("/dir.ts"), PcDeleteOutcome::notRecording, true},
        {"nothing there", folder + QStringLiteral("/missing.ts"), PcDeleteOutcome::missing, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pcDeleteRecordingFile(folder, c.path).outcome, c.outcome);
        const QFileInfo after(c.path);
        // exists() follows links and is false for a dangling one, so a link left behind would go
        // unnoticed without isSymLink(). The QFileInfo is made after the deletion because it
        // caches what it has read.
        EXPECT_EQ(after.exists() || after.isSymLink(), c.remainsAfter);
    }
    EXPECT_EQ(pcTestRead(target), kept) << "the link's target was touched";
}
