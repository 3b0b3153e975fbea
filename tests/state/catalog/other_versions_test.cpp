/*
 * Checks how further copies of an opened film or series are found among a playlist's indexed rows.
 * The first tests call the rules directly: the probe word taken from a title, the spellings made
 * of a key and a year, the match between two sets of spellings, the rank and the label. The
 * fixture tests then index rows and ask the provider, where the probe word selects rows, the
 * spellings rule out other titles and the rank orders what is left. Those tests share the
 * fixture's log, its clock and its list of playlists whose index was asked for.
 */
#include "features/detail/other_versions_fixture.h"

#include "core/reactive/view_ref.h"
#include "core/text/high_res_rules.h"
#include "core/text/title_match.h"
#include "state/hidden_content_sets.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

QStringList keysOf(const QList<KeyYear> &spellings)
{
    // The text form holds the key and the year, with null for a missing year, so one string
    // comparison checks both.
    QStringList out;
    for (const KeyYear &spelling : spellings)
        out.append(spelling.toString());
    return out;
}

// Length decides among telling words: "rings" with five letters beats "lord" with four. In "Heat
// 4K UHD 1995" the year is as long as "heat" and still loses. Of the three equally long words in
// "Who Are You" the first is taken.
TEST(OtherVersionRules, ProbeWordIsTheLongestTellingWord)
{
    const struct
    {
        const char *title;
        const char *probe;
    } cases[] = {
        {"The Matrix (1999)", "matrix"},
        {"|EN| The Lord of the Rings", "rings"},
        {"NF - Out of Time 2003", "time"},
        // A stop word gives way to a telling word of its length.
        {"Her Dog", "dog"},
        {"Who Are You", "who"},
        // Noise words and years are passed over while a telling word exists...
        {"Heat 4K UHD 1995", "heat"},
        // ...and probed with when nothing else is left.
        {"4K UHD", "uhd"},
        // One- and two-character words give no probe.
        {"Up", ""},
        {"It (2017)", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(versionProbeTerm(QString::fromUtf8(c.title)), QString::fromUtf8(c.probe)) << c.title;
}

TEST(OtherVersionRules, SpellingsCarryTheYearTheTailYearTheEnglishFormAndAnd)
{
    // The last argument is the current year, fixed so that the limit on future years does not move
    // with the real date. Comparing the whole list also proves that no second spelling is made,
    // which the checks with contains leave open.
    EXPECT_EQ(keysOf(versionSpellings(QStringLiteral("The Matrix (1999)"), std::nullopt, 2026)),
              QStringList{QStringLiteral("KeyYear(thematrix, 1999)")});
    EXPECT_TRUE(keysOf(versionSpellings(QStringLiteral("NF - The Matrix 1999"), std::nullopt, 2026))
                    .contains(QStringLiteral("KeyYear(thematrix, 1999)")));
    // A stacked streaming label also reads as the English copy.
    EXPECT_TRUE(keysOf(versionSpellings(QStringLiteral("4K-NF - The Matrix"), std::nullopt, 2026))
                    .contains(QStringLiteral("KeyYear(thematrix, null)")));
    // The given year is trimmed before it is read. An ampersand yields two keys, one without it
    // and one with "and", so a copy written either way can match.
    EXPECT_EQ(keysOf(versionSpellings(QStringLiteral("Tom & Jerry"), QStringLiteral(" 1940 "), 2026)),
              (QStringList{QStringLiteral("KeyYear(tomjerry, 1940)"), QStringLiteral("KeyYear(tomandjerry, 1940)")}));
    // Years beyond two years ahead do not count, given or at the end of the title.
    EXPECT_EQ(keysOf(versionSpellings(QStringLiteral("Dune"), QStringLiteral("2031"), 2026)),
              QStringList{QStringLiteral("KeyYear(dune, null)")});
    // With 2026 as the current year, 2028 is the last year that counts. A given 2031 is simply
    // dropped, whereas a 2031 at the end of the title stays in the key.
    EXPECT_EQ(keysOf(versionSpellings(QStringLiteral("Dune 2031"), std::nullopt, 2026)),
              QStringList{QStringLiteral("KeyYear(dune2031, null)")});
    // A quality word at the end is cut from the key, but not when it is the whole key, since
    // nothing would be left to compare.
    EXPECT_EQ(versionCore(QStringLiteral("dune4k")), QStringLiteral("dune"));
    EXPECT_EQ(versionCore(QStringLiteral("hd")), QStringLiteral("hd"));
}

// A year missing on one side is no clash, so "The Matrix" goes with the 1999 film, while 1999
// against 2003 fails although the keys are equal.
TEST(OtherVersionRules, SameTitleNeedsOneKeyAndNoClashingYear)
{
    const struct
    {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"The Matrix (1999)", "NF - The Matrix 1999", true},
        {"The Matrix (1999)", "The Matrix (2003)", false},
        {"The Matrix (1999)", "The Matrix", true},
        {"The Matrix (1999)", "4K-NF - The Matrix", true},
        {"The Matrix (1999)", "|FR| The Matrix 4K", true},
        {"The Matrix (1999)", "The Matrix Reloaded (2003)", false},
    };
    for (const auto &c : cases) {
        const QList<KeyYear> a = versionSpellings(QString::fromUtf8(c.a), std::nullopt, 2026);
        const QList<KeyYear> b = versionSpellings(QString::fromUtf8(c.b), std::nullopt, 2026);
        // Both directions are checked because the answer must not depend on which of the two
        // titles is the opened one.
        EXPECT_EQ(isSameTitleVersion(a, b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(isSameTitleVersion(b, a), c.same) << c.b << " / " << c.a;
    }
}

// The differences between rows show the weights: 4K is worth 32 (46 against 14), the wanted
// language 8 (46 against 38), English 4 (38 against 34), not being a CAM copy 2 (14 against 12)
// and the matching year 1 (47 against 46). Each weight exceeds the sum of the smaller ones, as 8
// does 4 + 2 + 1, so lesser traits together cannot outweigh a greater one.
TEST(OtherVersionRules, RankPutsFourKBeforeTheLanguageAndEnglishBeforeOthers)
{
    const struct
    {
        const char *name;
        std::optional<int> year;
        std::optional<QString> wantedLanguage;
        int rank;
    } cases[] = {
        {"EN - The Matrix 4K", std::nullopt, QStringLiteral("en"), 46},
        {"EN - The Matrix 4K", 1999, QStringLiteral("en"), 47},
        {"FR - The Matrix 4K", std::nullopt, QStringLiteral("en"), 34},
        {"EN - The Matrix", std::nullopt, QStringLiteral("en"), 14},
        {"FR - The Matrix", std::nullopt, QStringLiteral("en"), 2},
        {"EN - The Matrix CAM", std::nullopt, QStringLiteral("en"), 12},
        {"EN - The Matrix 4K", std::nullopt, std::nullopt, 38},
        {"DE - The Matrix 4K", std::nullopt, std::nullopt, 34},
    };
    for (const auto &c : cases) {
        TitleVersion version;
        version.name = QString::fromUtf8(c.name);
        version.year = c.year;
        version.is4k = looksHighRes(version.name);
        version.isCam = hasQualityTagWord(version.name);
        EXPECT_EQ(rankVersion(version, c.wantedLanguage, 1999), c.rank) << c.name;
    }
}

// The first label that applies wins: "|FR| Dune 2160p" gives 4K rather than FR, and "|FR| The
// Matrix (1999)" gives FR rather than 1999. The dot keeps the label from being empty.
TEST(OtherVersionRules, LabelIsFourKTheBrandTheTagTheYearOrADot)
{
    const struct
    {
        const char *name;
        std::optional<int> year;
        const char *label;
    } cases[] = {
        {"|FR| Dune 2160p", std::nullopt, "4K"},
        {"|NF-DO| The Matrix", std::nullopt, "Netflix DO"},
        {"|FR| The Matrix (1999)", 1999, "FR"},
        {"HBO: Dune", std::nullopt, "HBO"},
        {"The Matrix", 1999, "1999"},
        {"The Matrix", std::nullopt, "•"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(versionLabel(QString::fromUtf8(c.name), c.year), QString::fromUtf8(c.label)) << c.name;
}

TEST_F(OtherVersionsTest, FindsCopiesOfTheSameTitleBestFirst)
{
    // Three of these six rows must drop out: the viewed film itself, the 2003 film for its year,
    // and "The Matrix Reloaded" because its key is longer, though it names no year.
    indexRows({
        {QStringLiteral("viewed"), QStringLiteral("The Matrix (1999)")},
        {QStringLiteral("nf"), QStringLiteral("NF - The Matrix 1999"), QStringLiteral("7"), QStringLiteral(" http://img.example/nf.jpg ")},
        {QStringLiteral("later"), QStringLiteral("The Matrix (2003)")},
        {QStringLiteral("fr"), QStringLiteral("|FR| The Matrix")},
        {QStringLiteral("reloaded"), QStringLiteral("The Matrix Reloaded")},
        {QStringLiteral("uhd"), QStringLiteral("4K-NF - The Matrix")},
    });
    indexRows({{QStringLiteral("show"), QStringLiteral("The Matrix (1999)")}}, SearchKind::series);

    const std::optional<QList<TitleVersion>> found = versionsFor(filmKey(QStringLiteral("The Matrix (1999)"), QStringLiteral("1999")));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 3) << idsOf(*found).join(u',').toStdString();
    // The 4K copy ranks first; the other two keep the order they were found in.
    EXPECT_EQ(found->at(0).id, QStringLiteral("uhd"));
    EXPECT_EQ(found->at(0).label, QStringLiteral("4K"));
    // Sorted by id, so the check does not depend on the order in which the index returned these
    // two.
    QStringList rest{found->at(1).id, found->at(2).id};
    rest.sort();
    EXPECT_EQ(rest, (QStringList{QStringLiteral("fr"), QStringLiteral("nf")}));

    const TitleVersion nf = found->at(1).id == QStringLiteral("nf") ? found->at(1) : found->at(2);
    ASSERT_TRUE(nf.movie);
    EXPECT_FALSE(nf.series);
    EXPECT_EQ(nf.movie->playlistId(), std::optional<QString>(QStringLiteral("p")));
    EXPECT_EQ(nf.label, QStringLiteral("Netflix"));
    EXPECT_EQ(nf.categoryId, std::optional<QString>(QStringLiteral("7")));
    EXPECT_TRUE(nf.hasArt);
    EXPECT_EQ(nf.artUrl, std::optional<QString>(QStringLiteral("http://img.example/nf.jpg")));
    EXPECT_EQ(logLines(QStringLiteral("PROBECOST ")), 1);
    // The count is taken before titles are compared: all six film rows contain "matrix", the
    // viewed one included, and the series row is not among them. On an empty log value(0) gives an
    // empty string, so the check fails instead of stopping the run.
    EXPECT_TRUE(m_log.value(0).endsWith(QStringLiteral(" rows=6 term=\"matrix\" kind=1"))) << m_log.value(0).toStdString();
    EXPECT_TRUE(m_ensured.isEmpty());

    // A series looks among series only.
    const std::optional<QList<TitleVersion>> shows =
        versionsFor(OtherVersionsKey{QStringLiteral("other-show"), QStringLiteral("p"), true, QStringLiteral("The Matrix"), std::nullopt});
    ASSERT_TRUE(shows);
    ASSERT_EQ(idsOf(*shows), QStringList{QStringLiteral("show")});
    EXPECT_TRUE(shows->at(0).series);
}

TEST_F(OtherVersionsTest, AdultAndHiddenCopiesAreNeverListed)
{
    m_adultIds = {QStringLiteral("adult-cat")};
    // The first three rows are shut out in different ways: by the mark in the name, by an adult
    // category and by a hidden category. The German copy shows that the search itself did find
    // something.
    indexRows({
        {QStringLiteral("x"), QStringLiteral("[x] The Matrix")},
        {QStringLiteral("adult"), QStringLiteral("The Matrix"), QStringLiteral("adult-cat")},
        {QStringLiteral("hidden"), QStringLiteral("EN - The Matrix"), QStringLiteral("hid")},
        {QStringLiteral("kept"), QStringLiteral("DE - The Matrix"), QStringLiteral("ok")},
    });
    runTask(c().read(hiddenVodCategoriesProvider.notifier()).hide(QStringLiteral("hid")));

    const OtherVersionsKey key = filmKey(QStringLiteral("The Matrix (1999)"));
    const auto holder = otherVersionsProvider(key);
    ProviderSubscription keep = c().listen(holder, [](const AsyncValue<QList<TitleVersion>> *, const AsyncValue<QList<TitleVersion>> &) {});
    const auto answerIs = [&](const QStringList &ids) {
        return waitUntil([&] {
            const AsyncValue<QList<TitleVersion>> v = c().read(holder);
            // A reload in progress does not count as an answer, and hasValue must come before
            // valueOrNull is dereferenced.
            return !v.isLoading() && v.hasValue() && idsOf(*v.valueOrNull()) == ids;
        });
    };
    EXPECT_TRUE(answerIs({QStringLiteral("kept")}));

    // Showing the category again brings its copy back, first for its English tag.
    runTask(c().read(hiddenVodCategoriesProvider.notifier()).show(QStringLiteral("hid")));
    EXPECT_TRUE(answerIs({QStringLiteral("hidden"), QStringLiteral("kept")}));
}

TEST_F(OtherVersionsTest, ManyCandidatesAreReadUpToTheRowLimitAndKeptUpToTheAnswerLimit)
{
    QList<Row> rows;
    // The names are all alike, so the title rules remove none of the 400 rows and the two limits
    // alone explain the 300 read and the 25 kept.
    for (int i = 0; i < 400; ++i)
        rows.append({QStringLiteral("copy%1").arg(i), QStringLiteral("The Matrix")});
    indexRows(rows);

    const std::optional<QList<TitleVersion>> found = versionsFor(filmKey(QStringLiteral("The Matrix (1999)")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 25);
    EXPECT_EQ(logLines(QStringLiteral("PROBECUT rows=300 term=\"matrix\" kind=1")), 1) << m_log.join(u'\n').toStdString();
    EXPECT_EQ(logLines(QStringLiteral("PROBECOST ")), 1);
    EXPECT_TRUE(m_log.value(0).contains(QStringLiteral(" rows=300 ")));
}

TEST_F(OtherVersionsTest, AdultIdsNotKnownWithinTenSecondsGiveNoVersions)
{
    m_adultIdsNeverCome = true;
    indexRows({{QStringLiteral("nf"), QStringLiteral("NF - The Matrix")}});

    const auto holder = otherVersionsProvider(filmKey(QStringLiteral("The Matrix (1999)")));
    ProviderSubscription keep = c().listen(holder, [](const AsyncValue<QList<TitleVersion>> *, const AsyncValue<QList<TitleVersion>> &) {});
    // The ids' own wait and the finder's 10 s limit are both asleep on the fake clock.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() >= 2; }));
    m_clock.advance(std::chrono::milliseconds(9'900));
    spin(20);
    EXPECT_TRUE(c().read(holder).isLoading());
    m_clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitUntil([&] { return !c().read(holder).isLoading(); }));
    const AsyncValue<QList<TitleVersion>> answer = c().read(holder);
    // Running out of time gives an empty list as a value, not an error, and no probe cost is
    // logged.
    ASSERT_TRUE(answer.hasValue());
    EXPECT_TRUE(answer.valueOrNull()->isEmpty());
    EXPECT_EQ(logLines(QStringLiteral("PROBECOST ")), 0);
}

TEST_F(OtherVersionsTest, NoProbeWordNoPlaylistOrNoIndexGiveNothing)
{
    // Without any row the index is asked for and nothing is found.
    EXPECT_EQ(answerSize(filmKey(QStringLiteral("The Matrix"))), 0);
    EXPECT_EQ(m_ensured, QStringList{QStringLiteral("p")});

    // Both titles are now indexed, so the empty answers below come from the key and not from a
    // lack of rows.
    indexRows({{QStringLiteral("up"), QStringLiteral("NF - Up")}, {QStringLiteral("dune"), QStringLiteral("Dune")}});
    // Forgets the request made above, so that the later check sees just what these two cases ask
    // for.
    m_ensured.clear();
    const struct
    {
        OtherVersionsKey key;
        const char *why;
    } cases[] = {
        {filmKey(QStringLiteral("Up")), "a title without a word of three characters"},
        {OtherVersionsKey{QStringLiteral("viewed"), QStringLiteral("  "), false, QStringLiteral("Dune"), std::nullopt}, "a blank playlist"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(answerSize(c.key), 0) << c.why;
    EXPECT_TRUE(m_ensured.isEmpty());
    EXPECT_EQ(logLines(QStringLiteral("PROBECOST ")), 0);

    // Nothing found in an index that was never complete asks for it again.
    EXPECT_EQ(answerSize(filmKey(QStringLiteral("Dune (2021)"), std::nullopt, QStringLiteral("dune"))), 0);
    EXPECT_EQ(m_ensured, QStringList{QStringLiteral("p")});

    // A screen without a playlist reads nothing at all.
    const ViewRef view(c());
    EXPECT_TRUE(watchOtherVersions(view, QStringLiteral("viewed"), std::nullopt, false, QStringLiteral("Dune"), std::nullopt).isEmpty());
}

} // namespace
} // namespace zv::test
