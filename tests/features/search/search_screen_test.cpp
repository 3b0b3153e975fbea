/*
 * Tests the recent-search list on its own and then the search screen over a small indexed
 * playlist. The first fixture replaces the current profile with a settable one, so a test can
 * change profile in mid-run; the screen fixture adds 205 channels and three films and attaches a
 * controller. Typed text reaches the query through a delay on the fake clock, while a submit goes
 * through at once and is recorded. Answers arrive asynchronously, so tests call settle() before
 * they read tabs or rows.
 */
#include "state/search/search_fixture.h"

#include "features/search/recent_search_repository.h"
#include "features/search/search_screen_controller.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>

namespace zv::test {
namespace {

// Holds the id of the profile the tests act as; an empty optional means that no profile is
// selected.
inline const SettableProvider<std::optional<QString>> searchTestProfile =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("searchTestProfile");

class RecentSearches : public SearchTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out = SearchTest::extraOverrides();
        // The override watches the id, so setting searchTestProfile recomputes the current profile
        // and whatever depends on it. The base fixture's overrides are kept and this one is added
        // to them.
        out.push_back(currentProfileProvider.overrideWith([](Ref &ref) {
            const std::optional<QString> id = ref.watch(searchTestProfile);
            if (!id)
                return AsyncValue<std::optional<Profile>>::data(std::nullopt);
            Profile profile;
            profile.id = *id;
            profile.name = *id;
            return AsyncValue<std::optional<Profile>>::data(profile);
        }));
        return out;
    }

    RecentSearchRepository &repo() { return *c().read(recentSearchRepositoryProvider); }
    QStringList stored() { return runTask(repo().load()); }
};

TEST_F(RecentSearches, KeepTenNewestFirstAndARepeatInAnyCaseMovesToTheTopAsTyped)
{
    for (int i = 1; i <= 11; ++i)
        runTask(repo().add(QStringLiteral("word %1").arg(i)));
    QStringList list = stored();
    // Eleven words go in and ten stay, so "word 1", the oldest, drops out. The list's contains()
    // compares whole entries, so "word 10" and "word 11" do not match it.
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("word 11"));
    EXPECT_FALSE(list.contains(QStringLiteral("word 1")));

    runTask(repo().add(QStringLiteral("foo")));
    // The text is trimmed and compared without regard to case, and the newer spelling replaces the
    // older one: "foo" leaves and "Foo" stands at the top.
    runTask(repo().add(QStringLiteral("  Foo ")));
    list = stored();
    EXPECT_EQ(list.first(), QStringLiteral("Foo"));
    EXPECT_EQ(list.filter(QStringLiteral("foo"), Qt::CaseInsensitive).size(), 1);
    // Blank text is not recorded, and so pushes no older entry out of the full list.
    runTask(repo().add(QStringLiteral("   ")));
    EXPECT_EQ(stored().size(), 10);

    runTask(repo().clear());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(RecentSearches, OneListPerProfileThatSurvivesTheCacheWipes)
{
    // Without a profile the list is kept under the key recent_search_default, which the next line
    // reads straight from the cache table.
    runTask(repo().add(QStringLiteral("nobody")));
    EXPECT_TRUE(runTask(db().getCache(QStringLiteral("recent_search_default"), std::chrono::hours(1))).has_value());
    c().set(searchTestProfile, std::optional<QString>(QStringLiteral("anna")));
    EXPECT_TRUE(stored().isEmpty());
    runTask(repo().add(QStringLiteral("dune")));
    c().set(searchTestProfile, std::optional<QString>(QStringLiteral("ben")));
    runTask(repo().add(QStringLiteral("alien")));
    EXPECT_EQ(stored(), QStringList{"alien"});

    // This ordinary cache entry is the control: it must vanish, which shows that clearCache()
    // really wiped something while the recent searches stayed.
    runTask(db().putCache(QStringLiteral("live_categories"), QStringLiteral("[]")));
    runTask(db().clearCache());
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_categories"), std::chrono::hours(1))).has_value());
    runTask(db().resetContent());
    EXPECT_EQ(stored(), QStringList{"alien"});
    c().set(searchTestProfile, std::optional<QString>(QStringLiteral("anna")));
    EXPECT_EQ(stored(), QStringList{"dune"});
    c().set(searchTestProfile, std::optional<QString>());
    EXPECT_EQ(stored(), QStringList{"nobody"});

    // Damaged stored text reads as an empty list. In an array that can be read, only entries that
    // are not strings are dropped, so the 3 goes and "a" and "b" stay.
    runTask(db().putCache(QStringLiteral("recent_search_default"), QStringLiteral("{broken")));
    EXPECT_TRUE(stored().isEmpty());
    runTask(db().putCache(QStringLiteral("recent_search_default"), QStringLiteral("[\"a\", 3, \"b\"]")));
    EXPECT_EQ(stored(), (QStringList{"a", "b"}));
}

// The screen over the active playlist "p" with a complete index.
class SearchScreen : public RecentSearches
{
protected:
    void SetUp() override
    {
        RecentSearches::SetUp();
        addPanel();
        waitForActiveRepo();
        QList<Item> channels;
        // 205 channels exceed the 200 results a section shows, so tests can see the count that
        // ends in a plus sign.
        for (int i = 0; i < 205; ++i)
            channels.append({QString::number(i), QStringLiteral("Sport %1").arg(i), ""});
        indexRows(QStringLiteral("p"), SearchKind::live, channels);
        indexRows(QStringLiteral("p"), SearchKind::movie, {{"1", "Sport Movie", ""}, {"2", "NF - Sport Story", ""}, {"3", "Sporting Life", ""}});
        markIndexComplete(QStringLiteral("p"));
        // The controller is attached last, when the active playlist and a complete index are
        // ready.
        m_screen.attach(c());
    }

    // Waits only until the view is not "loading". An idle screen passes at once, so the query must
    // have been started before this is called.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] {
            const QString v = m_screen.view();
            return v != QLatin1StringView("loading");
        }));
    }

    SearchScreenController m_screen;
};

TEST_F(SearchScreen, TypingRunsTheQueryAfterThreeHundredMillisecondsWithoutARecentSearch)
{
    m_screen.edit(QStringLiteral("spo"));
    m_clock.advance(std::chrono::milliseconds(100));
    m_screen.edit(QStringLiteral("sport "));
    // The second edit restarts the delay: at this point 399 ms have passed since the first edit
    // but only 299 since the second, and nothing has run. One more millisecond starts the query,
    // with the trailing space removed.
    m_clock.advance(std::chrono::milliseconds(299));
    EXPECT_EQ(c().read(searchQueryProvider), QString());
    EXPECT_EQ(m_screen.view(), QStringLiteral("idle"));
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(c().read(searchQueryProvider), QStringLiteral("sport"));
    settle();
    // All adds up what the sections show, 200 + 3 = 203, and takes over the plus sign because the
    // live section was cut off.
    EXPECT_EQ(m_screen.tabLabels(), (QStringList{"All 203+", "Live 200+", "Movies 3", "Series 0"}));
    EXPECT_EQ(m_screen.view(), QStringLiteral("list"));
    // Recording a search is asynchronous, so the event loop runs for a while before the list is
    // checked for being empty.
    spin(100);
    EXPECT_TRUE(stored().isEmpty());

    // A film title is shown in its display form; the first row carries the first-result mark.
    m_screen.selectTab(SearchScreenController::Movies);
    const SearchRowsModel &rows = *m_screen.rows();
    // Four rows are the section's header at 0, which carries the count, and the three films. The
    // titles are sorted before the comparison because their order is not what is tested here.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.get(0).value(QStringLiteral("count")).toString(), QStringLiteral("3"));
    QStringList titles;
    for (int i = 1; i < rows.size(); ++i)
        titles.append(rows.get(i).value(QStringLiteral("title")).toString());
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Netflix - Sport Story", "Sport Movie", "Sporting Life"}));
    EXPECT_EQ(rows.get(1).value(QStringLiteral("subtitle")).toString(), QStringLiteral("Movie"));
    EXPECT_TRUE(rows.get(1).value(QStringLiteral("first")).toBool());
    EXPECT_FALSE(rows.get(2).value(QStringLiteral("first")).toBool());
    // Keys pass over the section's header.
    EXPECT_EQ(m_screen.firstResultRow(), 1);
    // A result of -1 means there is no result row in that direction: above row 1 lies only the
    // header, and row 3 is the last.
    EXPECT_EQ(m_screen.nextResultRow(1, -1), -1);
    EXPECT_EQ(m_screen.nextResultRow(1, 1), 2);
    EXPECT_EQ(m_screen.nextResultRow(3, 1), -1);
    m_screen.selectTab(SearchScreenController::SeriesTab);
    EXPECT_EQ(m_screen.view(), QStringLiteral("nothingInTab"));

    // A new query sends the selection back to All.
    m_screen.edit(QStringLiteral("sporting"));
    m_clock.advance(std::chrono::milliseconds(300));
    settle();
    EXPECT_EQ(m_screen.tab(), static_cast<int>(SearchScreenController::All));
}

// Each answer and tab changes the lines in place: never a reset, only the lines that differ
// are changed, the tail inserted or removed, and the lines read as a screen made afresh
// for that answer reads them.
TEST_F(SearchScreen, AnswersChangeTheRowsInPlaceAndTheyReadAsFreshOnes)
{
    SearchRowsModel &rows = *m_screen.rows();
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    // The steps cover a change of tab alone, shorter and longer answers, an answer without
    // results, and the way back from it.
    const struct
    {
        const char *query;
        int tab;
    } steps[] = {{"sport", SearchScreenController::All},     {"sport", SearchScreenController::Movies},
                 {"sporting", SearchScreenController::All}, {"sport 1", SearchScreenController::All},
                 {"sport", SearchScreenController::All},     {"zzz", SearchScreenController::All},
                 {"sport movie", SearchScreenController::All}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.query);
        // A copy taken before the step, since the model changes its lines in place.
        const QList<SearchRow> before = rows.lines();
        changed.clear();
        inserted.clear();
        removed.clear();
        // Submitting is skipped when the query stays the same, so the second step measures the tab
        // change by itself.
        if (m_screen.query() != QLatin1StringView(step.query)) {
            m_screen.submit(QString::fromLatin1(step.query));
            settle();
        }
        m_screen.selectTab(step.tab);

        // The second controller shares the container and so gets the same answer, but builds its
        // rows from nothing; its lines are the reference for the ones changed in place.
        SearchScreenController fresh;
        fresh.attach(c());
        ASSERT_TRUE(waitUntil([&] { return fresh.view() != QLatin1StringView("loading"); }));
        fresh.selectTab(step.tab);
        EXPECT_EQ(m_screen.view(), fresh.view());
        ASSERT_EQ(rows.lines(), fresh.rows()->lines());

        // One change per run of lines both hold that differ, naming roles; the rest is the tail.
        const qsizetype kept = std::min(before.size(), rows.lines().size());
        QList<int> changedRows;
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            // dataChanged carries the first index, the last index and the roles. The last row must
            // lie below kept, as lines beyond it belong to the insert or remove signal.
            const QModelIndex from = signal.at(0).value<QModelIndex>();
            const QModelIndex to = signal.at(1).value<QModelIndex>();
            ASSERT_LE(from.row(), to.row());
            ASSERT_LT(to.row(), kept);
            EXPECT_FALSE(signal.at(2).value<QList<int>>().isEmpty());
            for (int row = from.row(); row <= to.row(); ++row)
                changedRows.append(row);
        }
        std::sort(changedRows.begin(), changedRows.end());
        QList<int> differing;
        qsizetype runs = 0;
        for (qsizetype i = 0; i < kept; ++i) {
            if (before.at(i) != rows.lines().at(i)) {
                if (differing.isEmpty() || differing.last() != i - 1)
                    ++runs;
                differing.append(static_cast<int>(i));
            }
        }
        // Equal lists rule out three mistakes at once: a changed line without a signal, a signal
        // for an unchanged line, and the same line reported twice.
        EXPECT_EQ(changedRows, differing);
        EXPECT_EQ(changed.size(), runs);
        EXPECT_EQ(inserted.size(), rows.lines().size() > before.size() ? 1 : 0);
        EXPECT_EQ(removed.size(), rows.lines().size() < before.size() ? 1 : 0);
    }
    // This spy is not cleared between the steps, so it covers all of them.
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(SearchScreen, SubmittingRecordsARecentSearchAndAMoodWordIsPickedLikeOne)
{
    m_screen.submit(QStringLiteral("  Sport "));
    // The query is set without moving the clock, so a submit does not wait for the typing delay.
    EXPECT_EQ(c().read(searchQueryProvider), QStringLiteral("Sport"));
    ASSERT_TRUE(waitUntil([&] { return m_screen.recentSearches() == QStringList{"Sport"}; }));
    // The mood word at position 5 is "Sports". It is recorded above "Sport" as an entry of its
    // own, since only equal words are merged.
    m_screen.pickQuery(m_screen.moodWords().at(5));
    ASSERT_TRUE(waitUntil([&] { return m_screen.recentSearches() == (QStringList{"Sports", "Sport"}); }));
    m_screen.clearRecent();
    ASSERT_TRUE(waitUntil([&] { return m_screen.recentSearches().isEmpty(); }));

    m_screen.edit(QStringLiteral("x"));
    // Clearing the box must also cancel the pending edit. One second is well past the 300 ms
    // delay, so a timer left running would have set the query to "x".
    m_screen.clearBox();
    m_clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(c().read(searchQueryProvider), QString());
    EXPECT_EQ(m_screen.view(), QStringLiteral("idle"));
}

TEST_F(SearchScreen, NothingFoundNamesTheQuery)
{
    m_screen.submit(QStringLiteral("zzz"));
    settle();
    // With no result in any section the view is "noResults", as opposed to "nothingInTab", where
    // other tabs still have some.
    EXPECT_EQ(m_screen.view(), QStringLiteral("noResults"));
    EXPECT_EQ(m_screen.noResultsTitle(), QStringLiteral("No results · \"zzz\""));
}

class SearchScreenFilmsFailing : public SearchScreen
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out = SearchScreen::extraOverrides();
        out.push_back(searchMoviesProvider.overrideWith([](Ref) -> QCoro::Task<QList<Movie>> {
            throw std::runtime_error("films unreadable");
            // Never reached, but the co_return makes the lambda a coroutine. The exception is then
            // kept in the returned task and appears when that is awaited, as with a failed read,
            // and is not thrown out of the call itself.
            co_return QList<Movie>{};
        }));
        return out;
    }
};

TEST_F(SearchScreenFilmsFailing, TheMoviesChipShowsADashAndItsTabTheFailureView)
{
    m_screen.submit(QStringLiteral("sport"));
    settle();
    // The failed section adds nothing to All, which falls from 203+ to 200+, and shows a dash in
    // place of a count, so that it cannot be taken for an empty one. The channels still fill the
    // All tab, and only the Movies tab shows the failure.
    EXPECT_EQ(m_screen.tabLabels(), (QStringList{"All 200+", "Live 200+", "Movies \u2014", "Series 0"}));
    EXPECT_EQ(m_screen.view(), QStringLiteral("list"));
    m_screen.selectTab(SearchScreenController::Movies);
    EXPECT_EQ(m_screen.view(), QStringLiteral("failed"));
}

} // namespace
} // namespace zv::test
