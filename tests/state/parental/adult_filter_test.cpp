/*
 * Checks how adult titles, categories and rows are recognised, how lists are filtered by them, and
 * how the unlock and the adult category ids behave in a running scope. The first tests call the
 * filter functions directly with tables of cases. The AdultSessionTest cases go through the
 * providers, with ScriptedCategories answering the category calls. Time there is a fake clock, so
 * a retry comes due only when advanceSeconds moves it, and waitUntil lets the resulting work
 * settle before a result is compared.
 */
#include "state/parental/adult_filter.h"

#include "parental_fixture.h"

#include "data/repositories/m3u_content_repository.h"

namespace zv::test {
namespace {

// The three tests widen from left to right: in this table a title the item test takes is also
// taken by the strict one, and a strict hit is also a category hit. The item test wants the tag
// set off, so "XXX - Film" counts but "XXX-Film" does not. "Essex" contains "sex", which is enough
// only for the category test.
TEST(AdultNames, TheThreeTestsJudgeTheSampleTitles)
{
    const struct
    {
        QString title;
        bool item, strict, category;
    } cases[] = {
        {QStringLiteral("XXX - Film"), true, true, true},
        {QStringLiteral(" |XXX| Film"), true, true, true},
        {QStringLiteral("|XXX|Film"), true, true, true},
        {QStringLiteral("DE-XXX - Film"), true, true, true},
        {QStringLiteral("UK-XXX-HD | Film"), true, true, true},
        {QStringLiteral("XXX-Film"), false, true, true},
        {QStringLiteral("XXX: Film"), false, true, true},
        {QStringLiteral("xxx - Film"), false, true, true},
        {QStringLiteral("  [X] Film"), true, true, true},
        {QStringLiteral("(x) Film"), true, true, true},
        {QStringLiteral("Club18+"), false, true, true},
        {QStringLiteral("Essex"), false, false, true},
        {QStringLiteral("Adultswim"), false, false, true},
        {QString(), false, false, false},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(isAdultItemTitle(k.title), k.item) << "item: " << k.title.toStdString();
        EXPECT_EQ(isAdultTitleStrict(k.title), k.strict) << "strict: " << k.title.toStdString();
        EXPECT_EQ(isAdultCategoryName(k.title), k.category) << "category: " << k.title.toStdString();
    }
}

LiveChannel channel(int i, const QString &name, std::optional<QString> categoryId = std::nullopt, bool adult = false)
{
    LiveChannelFields f;
    f.streamId = QString::number(i);
    f.name = name;
    f.categoryId = std::move(categoryId);
    f.isAdult = adult;
    return LiveChannel(f);
}

Movie film(int i, const QString &categoryId, const QString &name = QStringLiteral("Film"))
{
    MovieFields f;
    f.streamId = QString::number(i);
    f.name = name;
    f.categoryId = categoryId;
    return Movie(f);
}

// Keeps the order of the items, so comparing with a list of ids also checks that a filter does not
// reorder.
QStringList idsOf(const auto &items)
{
    QStringList ids;
    for (const auto &item : items)
        ids << item.streamId();
    return ids;
}

TEST(AdultFilters, StrictChannelsDropNamesWithAdultWordsAndVisibleReturnsEverything)
{
    const QList<LiveChannel> channels{channel(1, QStringLiteral("Sussex TV")), channel(2, QStringLiteral("News")),
                                      channel(3, QStringLiteral("Flagged"), std::nullopt, true),
                                      channel(4, QStringLiteral("Night"), QStringLiteral("c9"))};
    const QSet<QString> adultIds{QStringLiteral("c9")};
    // Channel 3 goes by its flag and channel 4 by its category in both hidden modes. Strict mode
    // also drops "Sussex TV" for the word inside it, although isAdultTitleStrict lets "Essex"
    // pass.
    EXPECT_EQ(idsOf(filterAdultChannels(channels, AdultVisibility::hidden, adultIds, true)), QStringList{"2"});
    EXPECT_EQ(idsOf(filterAdultChannels(channels, AdultVisibility::hidden, adultIds, false)), (QStringList{"1", "2"}));
    EXPECT_EQ(idsOf(filterAdultChannels(channels, AdultVisibility::visible, adultIds, true)), (QStringList{"1", "2", "3", "4"}));

    const QList<Category> categories{category(QStringLiteral("a"), QStringLiteral("Essex")), category(QStringLiteral("b"), QStringLiteral("Kids"))};
    EXPECT_EQ(filterAdultCategories(categories, AdultVisibility::hidden), QList<Category>{categories[1]});
    EXPECT_EQ(filterAdultCategories(categories, AdultVisibility::visible), categories);

    const QSet<QString> ids{QStringLiteral("c9")};
    // One reason is enough for a row: its flag, its category id or its title. A missing category
    // and title count as no reason. "Essex" passes in the last check, so a row's title is not
    // judged by the loose category test.
    EXPECT_FALSE(isAdultRow(ids, std::nullopt, false, std::nullopt));
    EXPECT_TRUE(isAdultRow(ids, std::nullopt, true, std::nullopt));
    EXPECT_TRUE(isAdultRow(ids, QStringLiteral("c9"), false, QStringLiteral("Film")));
    EXPECT_TRUE(isAdultRow(ids, QStringLiteral("c1"), false, QStringLiteral("XXX - Film")));
    EXPECT_FALSE(isAdultRow(ids, QStringLiteral("c1"), false, QStringLiteral("Essex")));
}

TEST(AdultFilters, AnAlmostEmptiedCatalogueFallsOpenExceptForKidsAndFilingTags)
{
    // `total` films, `kept` outside the adult category and two more with a filing tag.
    const struct
    {
        int total, kept;
        FallOpen fallOpen;
        // Whether the category rule is given up because too little would remain. The limit matches
        // a fifth of the full list, rounded down: 1000 gives 200, so 199 kept films open it and
        // 200 do not; 503 gives 100, so 99 open it and 100 do not. A list of 500 stays filtered
        // even with nothing left.
        bool opens;
    } cases[] = {
        {1000, 199, FallOpen::allowed, true},
        {1000, 200, FallOpen::allowed, false},
        {503, 99, FallOpen::allowed, true},
        {503, 100, FallOpen::allowed, false},
        {500, 0, FallOpen::allowed, false},
        {1000, 0, fallOpenFor(true), false},
        {1000, 0, FallOpen::never, false},
        {1000, 0, fallOpenFor(false), true},
    };
    const QSet<QString> adultIds{QStringLiteral("adult")};
    for (const auto &k : cases) {
        QList<Movie> films;
        // Leaves room for the two tagged films, so that total is the full length. For 1000 / 199,
        // films 0 to 198 are plain, 199 to 997 adult, and 998 and 999 carry the tags.
        for (int i = 0; i < k.total - 2; ++i)
            films << film(i, i < k.kept ? QStringLiteral("plain") : QStringLiteral("adult"));
        films << film(k.total - 2, QStringLiteral("plain"), QStringLiteral("XXX - Tagged"))
              << film(k.total - 1, QStringLiteral("adult"), QStringLiteral("|XXX| Tagged"));
        const QList<Movie> shown = filterAdultMovies(films, AdultVisibility::hidden, adultIds, k.fallOpen);
        // Falling open lifts the category rule but not the title rule, so 1000 / 199 shows 998
        // films. Without it only the kept ones remain, 200 for 1000 / 200.
        const qsizetype expected = k.opens ? k.total - 2 : std::min(k.kept, k.total - 2);
        EXPECT_EQ(shown.size(), expected) << k.total << " / " << k.kept;
        for (const Movie &m : shown)
            EXPECT_FALSE(m.name().contains(QLatin1String("Tagged")));
    }

    // Series share the rule; a list without tagged titles that falls open is the list itself.
    QList<Series> series;
    for (int i = 0; i < 600; ++i) {
        SeriesFields f;
        f.seriesId = QString::number(i);
        f.categoryId = QStringLiteral("adult");
        series << Series(f);
    }
    // Called without a FallOpen argument, so this also pins that the default allows opening.
    const QList<Series> open = filterAdultSeries(series, AdultVisibility::hidden, adultIds);
    EXPECT_EQ(open.size(), 600);
    EXPECT_TRUE(filterAdultSeries(series, AdultVisibility::hidden, adultIds, FallOpen::never).isEmpty());

    // Channels fall open outside strict mode but keep out the flagged ones; strict never opens.
    QList<LiveChannel> channels;
    for (int i = 0; i < 600; ++i)
        channels << channel(i, QStringLiteral("Ch"), QStringLiteral("adult"), i < 10);
    // All 600 channels are in the adult category and the first 10 are flagged as well, which
    // leaves 590 once only the category rule is lifted.
    EXPECT_EQ(filterAdultChannels(channels, AdultVisibility::hidden, adultIds, false).size(), 590);
    EXPECT_TRUE(filterAdultChannels(channels, AdultVisibility::hidden, adultIds, true).isEmpty());
}

class AdultSessionTest : public ParentalScopeTest
{
};

TEST_F(AdultSessionTest, TheUnlockBelongsToTheGrownUpWhoEnteredThePin)
{
    addProfile(QStringLiteral("kid"), true);
    addProfile(QStringLiteral("other"), false);
    switchTo(QStringLiteral("default"));
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
    EXPECT_FALSE(c().read(adultStrictProvider));

    const QDateTime at = markAdultUnlocked(c());
    EXPECT_EQ(at.toMSecsSinceEpoch(), m_clock.nowMs());
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::visible);

    // Nothing watches the visibility: the switch alone locks again, also for the way back.
    switchTo(QStringLiteral("other"));
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
    // Visibility is already hidden before the stored unlock is gone. Waiting until it is cleared
    // makes the switch back show that default does not regain its earlier unlock.
    ASSERT_TRUE(waitUntil([&] { return !c().read(adultUnlockedAtProvider).has_value(); }));
    switchTo(QStringLiteral("default"));
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);

    // A kid profile stays hidden even right after an unlock and is strict.
    switchTo(QStringLiteral("kid"));
    markAdultUnlocked(c());
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
    EXPECT_TRUE(c().read(adultStrictProvider));

    switchTo(QStringLiteral("default"));
    markAdultUnlocked(c());
    lockAdult(c());
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
}

TEST_F(AdultSessionTest, FailingListsAreRetriedAt30DoublingTo480SecondsEightTimes)
{
    auto repo = scripted();
    repo->m_vod = {QStringLiteral("down")};
    setActiveRepo(repo);
    // A failing list does not fail the whole result: the future completes with the ids of the
    // lists that could be read, here none.
    ASSERT_TRUE(runTask(c().read(adultCategoryIdsProvider.future())).isEmpty());
    advanceSeconds(3000);
    // The gaps are 30, 60, 120, 240 and then 480 seconds four times, so the eighth retry falls at
    // 2370. A ninth would be due at 2850, within the 3000 seconds that pass, and must not come.
    EXPECT_EQ(repo->m_vodCalls, (QList<qint64>{0, 30, 90, 210, 450, 930, 1410, 1890, 2370}));
    EXPECT_EQ(repo->m_liveCalls, QList<qint64>{0});
}

TEST_F(AdultSessionTest, AListThatHealsAddsItsIdsAndWatchersHearOfThem)
{
    auto repo = scripted();
    repo->m_live = {QList<Category>{category(QStringLiteral("l1"), QStringLiteral("XXX Live")), category(QStringLiteral("l2"), QStringLiteral("News"))}};
    repo->m_vod = {QStringLiteral("down"), QStringLiteral("down"),
                   QList<Category>{category(QStringLiteral("v1"), QStringLiteral("Für Erwachsene")), category(QStringLiteral("v2"), QString())}};
    setActiveRepo(repo);
    QList<QSet<QString>> heard;
    auto subscription = c().listen(adultCategoryIdsProvider, [&](const AsyncValue<QSet<QString>> *, const AsyncValue<QSet<QString>> &next) {
        // Skips loading states, including those that still carry an earlier value, so heard
        // records settled sets only.
        if (next.hasValue() && !next.isLoading())
            heard << *next.valueOrNull();
    }, Fire::Immediately);
    ASSERT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard.last(), QSet<QString>{QStringLiteral("l1")});

    // The VOD list fails at 0 and again at 30 seconds, and the set stays as it was. The next retry
    // comes 60 seconds later, at 90, and brings v1; v2 has an empty name and is left out.
    advanceSeconds(30);
    EXPECT_EQ(repo->m_vodCalls.size(), 2);
    EXPECT_EQ(heard.last(), QSet<QString>{QStringLiteral("l1")});
    advanceSeconds(60);
    ASSERT_TRUE(waitUntil([&] { return heard.last().size() == 2; }));
    EXPECT_EQ(heard.last(), (QSet<QString>{QStringLiteral("l1"), QStringLiteral("v1")}));
    // Healed: nothing is fetched again.
    advanceSeconds(600);
    // Three VOD calls, at 0, 30 and 90 seconds, against one for the series: only the list that
    // failed is asked again.
    EXPECT_EQ(repo->m_vodCalls.size(), 3);
    EXPECT_EQ(repo->m_seriesCalls.size(), 1);
}

TEST_F(AdultSessionTest, OtherPlaylistsAnswerNullUntilReadableAndM3uHasNoVodIds)
{
    // No repository: null and no retry.
    const auto none = runTask(c().read(adultCategoryIdsForPlaylistProvider(QStringLiteral("gone")).future()));
    EXPECT_FALSE(none.has_value());
    // An unknown playlist id yields a null repository from the fixture's map. With no sleep
    // pending on the clock, no retry has been scheduled for it.
    EXPECT_EQ(m_clock.pendingSleeps(), 0);

    // A failing list: null, then the set once a retry reads it.
    auto repo = scripted();
    repo->m_series = {QStringLiteral("down"), QList<Category>{category(QStringLiteral("s1"), QStringLiteral("Adult Series"))}};
    m_playlistRepos.insert(QStringLiteral("p2"), repo);
    const auto member = adultCategoryIdsForPlaylistProvider(QStringLiteral("p2"));
    std::optional<QSet<QString>> latest;
    auto subscription = c().listen(member, [&](const auto *, const AsyncValue<std::optional<QSet<QString>>> &next) {
        if (next.hasValue() && !next.isLoading())
            latest = *next.valueOrNull();
    }, Fire::Immediately);
    ASSERT_TRUE(waitUntil([&] { return repo->m_seriesCalls.size() == 1; }));
    // Gives the failure of the first read time to reach the listener before latest is checked.
    spin(10);
    // Only a second read can bring the set: under load the holder may start over once its
    // repository settles, and that read is as good as the retry's.
    if (repo->m_seriesCalls.size() == 1) {
        EXPECT_FALSE(latest.has_value());
    }
    advanceSeconds(30);
    ASSERT_TRUE(waitUntil([&] { return latest.has_value(); }));
    EXPECT_EQ(*latest, QSet<QString>{QStringLiteral("s1")});
    // The VOD ids take in series categories too: s1 comes from the series list alone.
    EXPECT_EQ(runTask(c().read(adultVodCategoryIdsForPlaylistProvider(QStringLiteral("p2")).future())),
              std::optional<QSet<QString>>(QSet<QString>{QStringLiteral("s1")}));

    m_playlistRepos.insert(QStringLiteral("m3u"), std::make_shared<M3uContentRepository>(db(), QStringLiteral("http://127.0.0.1:9/list.m3u"),
                                                                                         QStringLiteral("m3u:m3u")));
    // Null and not an empty set, so a caller can tell that an M3U playlist offers no VOD ids from
    // a playlist that has no adult categories.
    EXPECT_FALSE(runTask(c().read(adultVodCategoryIdsForPlaylistProvider(QStringLiteral("m3u")).future())).has_value());
}

} // namespace
} // namespace zv::test
