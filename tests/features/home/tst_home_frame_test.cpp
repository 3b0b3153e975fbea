/*
 * Checks which rows the home screen shows, when it counts as ready and what its hero slide does,
 * in provider containers whose repository, lists and feeds answer as each case chooses. A Setup
 * goes through home(), which turns it into provider overrides, and the resulting rows are compared
 * as one string of keys. Readiness cases go through timed(), which gives each feed a second at
 * which it comes or fails and hands its overrides on to home(). Both rely on the fixture's fake
 * clock, where whatever must not come simply sleeps. The stored preferences belong to the fixture
 * too, so a layout is written before the container is built.
 */
#include "features/home/hero_section_controller.h"
#include "features/home/home_frame.h"
#include "features/home/home_routes.h"
#include "features/home/home_screen_controller.h"

#include "../../state/memory_scope_fixture.h"

#include "core/shell/ui_scale_notifier.h"
#include "data/repositories/demo_content_repository.h"
#include "state/home/home_feeds.h"
#include "features/shell/shell_routes.h"
#include "state/active_content.h"
#include "state/home/continue_watching.h"
#include "state/hidden_content_sets.h"
#include "state/playlist_health.h"
#include "widgets/hero_item.h"

#include <QCoreApplication>
#include <QPersistentModelIndex>

#include <stdexcept>

namespace zv::test {
// Named, so that a unity batch of this folder's tests sees no clash of helper names.
namespace home_frame {

// How the active playlist's content repository answers.
enum class Repo { ready, none, failed, neverComes };
// How one catalogue list answers: a number of titles, a failure, or not yet.
constexpr int kFails = -1;
// Negative like kFails, so no number of titles can be mistaken for either. Timing uses it for
// "never" while its other negative numbers mean a failure at that second, so a failure at second 2
// cannot be written there.
constexpr int kLoading = -2;

// The rails in their expected order, with single blanks between them and none at the ends, just as
// keysOf() joins them.
const QString kRails = QStringLiteral("rail:free_movies rail:kids rail:game_shows rail:crime rail:ufo");

// One string instead of a list, so a mismatch shows the whole order at once and a test can search
// for two neighbouring rows.
QString keysOf(const QList<HomeRow> &rows)
{
    QStringList keys;
    for (const HomeRow &row : rows)
        keys.append(row.key);
    return keys.join(QLatin1Char(' '));
}

// Reads the keys through the model's role, as a view would, in the same form as the overload for
// plain rows, so model and provider can be compared.
QString keysOf(const HomeRowsModel &model)
{
    QStringList keys;
    for (int i = 0; i < model.rowCount(); ++i)
        keys.append(model.data(model.index(i), HomeRowsModel::RowKeyRole).toString());
    return keys.join(QLatin1Char(' '));
}

// Longer than any test runs its fake clock.
constexpr std::int64_t kNeverMs = 1'000'000'000;

// A coroutine, so its arguments are copied into its frame and stay valid while it sleeps, and its
// exception ends up in the task instead of reaching the caller. The titles are default-made, as
// only their number matters here.
template<typename T>
QCoro::Task<QList<T>> titles(Clock *clock, int count)
{
    if (count == kLoading)
        co_await clock->sleepMs(kNeverMs);
    if (count == kFails)
        throw std::runtime_error("list failed");
    QList<T> out;
    for (int i = 0; i < count; ++i)
        out.append(T());
    co_return out;
}

class HomeFrameTest : public MemoryScopeTest
{
protected:
    // The cases fill this by position, so a new field belongs at the end or every row has to
    // change.
    struct Setup
    {
        QList<Playlist> playlists;
        Repo repo = Repo::ready;
        bool unusable = false;
        int films = 0;
        int series = 0;
    };

    // `extra` may bring its own content repository.
    ProviderContainer &home(const Setup &setup, std::vector<Override> extra = {})
    {
        // The standard repository is added only when no extras are given. A caller with extras of
        // any kind therefore has to bring a repository override too, as timed() does.
        if (extra.empty())
            extra.push_back(contentRepoForActivePlaylistProvider.overrideWith(
                [this, repo = setup.repo](Ref ref) { return repository(ref, repo); }));
        Clock *clock = &m_clock;
        extra.push_back(playlistUnusableProvider.overrideWithValue(setup.unusable));
        extra.push_back(allMoviesProvider.overrideWith([clock, films = setup.films](Ref) { return titles<Movie>(clock, films); }));
        extra.push_back(allSeriesProvider.overrideWith([clock, series = setup.series](Ref) { return titles<Series>(clock, series); }));
        extra.push_back(uiScaleProvider.overrideWith([this](Ref &) { return std::make_unique<UiScaleNotifier>(*m_prefs); }));
        return scope(setup.playlists, std::move(extra));
    }

    // The rows' keys once both lists have come (unless the setup holds one back) and the rows
    // are `expected`, or after waiting for that in vain. Waiting for the lists first keeps a
    // list still loading from passing for its result.
    QString rowsOnceThey(ProviderContainer &c, const Setup &setup, const QString &expected)
    {
        // Keeps the rows provider watched until the function returns, while the lists come in.
        auto keep = c.listen(homeRowsProvider, [](const QList<HomeRow> *, const QList<HomeRow> &) {});
        // A list held at kLoading does not finish before the fake clock moves, so waiting for it
        // would only run into the time limit.
        if (setup.films != kLoading && setup.series != kLoading && setup.repo != Repo::failed) {
            EXPECT_TRUE(waitUntil([&] {
                return !c.read(allMoviesProvider).isLoading() && !c.read(allSeriesProvider).isLoading();
            }));
        }
        // The outcome of the wait is dropped on purpose of the return value: after a timeout the
        // rows are returned as they stand, and the caller's comparison shows the difference.
        waitUntil([&] { return keysOf(c.read(homeRowsProvider)) == expected; }, std::chrono::seconds(5));
        return keysOf(c.read(homeRowsProvider));
    }

    // With none the provider succeeds with a null pointer, with failed it ends in an error, and
    // with neverComes it stays loading. The demo repository uses the database of the container
    // that asks.
    QCoro::Task<std::shared_ptr<ContentRepository>> repository(Ref ref, Repo repo)
    {
        switch (repo) {
        case Repo::none:
            co_return std::shared_ptr<ContentRepository>();
        case Repo::failed:
            throw std::runtime_error("repository failed");
        case Repo::neverComes:
            co_await m_clock.sleepMs(kNeverMs);
            co_return std::shared_ptr<ContentRepository>();
        case Repo::ready:
            break;
        }
        co_return std::make_shared<DemoContentRepository>(*ref.read(appDatabaseProvider));
    }

    // Storing an empty list is not the same as storing nothing. The empty list hides no belt,
    // while without a stored value belt:shorts and belt:shared_with_me stay away.
    void storeHiddenBelts(const QStringList &hidden)
    {
        m_prefs->setStringList(QStringLiteral("hidden_home_belts"), hidden);
    }
};

TEST_F(HomeFrameTest, RowsFollowThePlaylistTheRepositoryAndTheCatalogue)
{
    const QList<Playlist> one{playlist("p1", true)};
    const QString allBelts = QStringLiteral(
        "belt:continue_watching belt:top10 belt:shorts belt:cinema belt:watchlist belt:movies belt:series "
        "belt:shared_with_me belt:movie_categories belt:series_categories");
    struct Case
    {
        const char *name;
        Setup setup;
        std::optional<QStringList> hidden;  // none: nothing stored, as on a fresh install
        QString rows;
    };
    // A failed film list counts like an empty one: with no series either, discover and the rails
    // stand before the belts, and three films remove them. While the lists load, a playlist gets
    // its belts without rails; without a playlist the rails are there already, but discover waits
    // for the lists. An expired playlist shows just hero and shorts despite its 3 films and 2
    // series, and a failed repository leaves a single "empty" row without a hero.
    const QList<Case> cases{
        {"no playlist, shorts switched on", {{}, Repo::none, false, 0, 0}, QStringList(),
         "hero discover " + kRails + " belt:shorts"},
        {"no playlist, fresh install", {{}, Repo::none, false, 0, 0}, std::nullopt, "hero discover " + kRails},
        {"expired playlist keeps only shorts", {one, Repo::ready, true, 3, 2}, QStringList(), "hero belt:shorts"},
        {"failed repository", {one, Repo::failed, false, 3, 2}, QStringList(), "empty"},
        {"films failed and no series", {one, Repo::ready, false, kFails, 0}, QStringList(),
         "hero discover " + kRails + " " + allBelts},
        {"films but no series", {one, Repo::ready, false, 3, 0}, QStringList(), "hero " + allBelts},
        {"fresh install with a catalogue", {one, Repo::ready, false, 3, 2}, std::nullopt,
         "hero belt:continue_watching belt:top10 belt:cinema belt:watchlist belt:movies belt:series "
         "belt:movie_categories belt:series_categories"},
        {"repository and lists still loading", {one, Repo::neverComes, false, kLoading, kLoading}, QStringList(),
         "hero " + allBelts},
        {"lists still loading, no playlist yet", {{}, Repo::none, false, kLoading, 0}, QStringList(),
         "hero " + kRails + " belt:shorts"},
    };
    for (const Case &c : cases) {
        // The preferences carry over from case to case, so a fresh install needs the key removed
        // and not merely left alone.
        if (c.hidden)
            storeHiddenBelts(*c.hidden);
        else
            m_prefs->remove(QStringLiteral("hidden_home_belts"));
        ProviderContainer &scope = home(c.setup);
        EXPECT_EQ(rowsOnceThey(scope, c.setup, c.rows).toStdString(), c.rows.toStdString()) << c.name;
    }
}

TEST_F(HomeFrameTest, LiveAndRecordingsNeverMakeARowWhereverTheyStand)
{
    storeHiddenBelts({});
    // Of the three stored names only movies makes a row, and it moves to the front. The belts not
    // named here follow it, with shorts before top10, so the default order used in the test above
    // does not fit this one.
    m_prefs->setStringList(kHomeBeltOrderPreference, {QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("recordings")});
    const Setup setup{{playlist("p1", true)}, Repo::ready, false, 3, 2};
    ProviderContainer &c = home(setup);
    const QString expected = QStringLiteral(
        "hero belt:movies belt:continue_watching belt:shorts belt:top10 belt:cinema belt:watchlist belt:series "
        "belt:shared_with_me belt:movie_categories belt:series_categories");
    EXPECT_EQ(rowsOnceThey(c, setup, expected).toStdString(), expected.toStdString());
}

TEST_F(HomeFrameTest, HomeLayoutSettingsChangeTheRowsAtOnceAndAMovedRowKeepsItsIdentity)
{
    storeHiddenBelts({});
    ProviderContainer &c = home({{playlist("p1", true)}, Repo::ready, false, 3, 2});
    HomeScreenController controller;
    controller.attach(c);
    // The persistent index below needs a row to hold on to, so the belts must have arrived first.
    ASSERT_TRUE(waitUntil([&] { return keysOf(*controller.rows()).contains(QStringLiteral("belt:movies")); }));

    // Such an index follows its row only if the model reports a real move. A reset, or a removal
    // followed by an insertion, would leave it invalid, and a view would lose its place in the
    // same way.
    const QPersistentModelIndex series = controller.rows()->index(
        static_cast<int>(keysOf(*controller.rows()).split(QLatin1Char(' ')).indexOf(QStringLiteral("belt:series"))));
    c.read(homeBeltOrderProvider.notifier()).moveUp(HomeBelt::series);
    // Checked without waiting: the new order has to be in the model by the time moveUp() returns.
    EXPECT_TRUE(keysOf(*controller.rows()).contains(QStringLiteral("belt:series belt:movies")))
        << keysOf(*controller.rows()).toStdString();
    ASSERT_TRUE(series.isValid());
    EXPECT_EQ(series.data(HomeRowsModel::RowKeyRole).toString(), QStringLiteral("belt:series"));

    // Hiding is a task and is run to its end here. The rows may still need turns of the event loop
    // after that, hence the wait.
    runTask(c.read(hiddenHomeBeltsProvider.notifier()).hide(QStringLiteral("movies")));
    waitUntil([&] { return !keysOf(*controller.rows()).contains(QStringLiteral("belt:movies")); });
    EXPECT_FALSE(keysOf(*controller.rows()).contains(QStringLiteral("belt:movies")))
        << keysOf(*controller.rows()).toStdString();
    // After a move and a removal the model must still match the provider's list, so no step was
    // lost in applying the changes.
    EXPECT_EQ(keysOf(*controller.rows()).toStdString(), keysOf(c.read(homeRowsProvider)).toStdString());
}

// Readiness on the fake clock: the repository and each feed come (or fail) at a second.
class HomeReadyTest : public HomeFrameTest
{
protected:
    struct Timing
    {
        int repoAt = 0;        // kLoading: never
        bool repoNone = false;
        int filmsAt = 0;       // kLoading: never; negative: fails at minus that second
        int seriesAt = 0;
        int resumesAt = 0;
    };

    // For -5 it sleeps 5000 ms and then throws "feed failed at 5". kLoading is negative as well,
    // so it has to be tested before the number is used as a time; 0 comes at once and does not
    // fail.
    static QCoro::Task<void> at(Clock *clock, int second)
    {
        co_await clock->sleepMs(second == kLoading ? kNeverMs : std::abs(second) * 1000LL);
        if (second < 0)
            throw std::runtime_error("feed failed at " + std::to_string(-second));
    }

    ProviderContainer &timed(const Timing &t)
    {
        Clock *clock = &m_clock;
        std::vector<Override> extra{
            contentRepoForActivePlaylistProvider.overrideWith([clock, t](Ref ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                // The lambda's captures live in the lambda object, not in the coroutine's frame,
                // and t is read again after this wait. The override must therefore outlive the
                // suspended call.
                co_await at(clock, t.repoAt);
                if (t.repoNone)
                    co_return std::shared_ptr<ContentRepository>();
                co_return std::make_shared<DemoContentRepository>(*ref.read(appDatabaseProvider));
            }),
            homeReadyClockProvider.overrideWithValue(clock),
            recentlyAddedProvider.overrideWith([clock, s = t.filmsAt](Ref) -> QCoro::Task<QList<Movie>> {
                co_await at(clock, s);
                co_return QList<Movie>();
            }),
            recentSeriesProvider.overrideWith([clock, s = t.seriesAt](Ref) -> QCoro::Task<QList<Series>> {
                co_await at(clock, s);
                co_return QList<Series>();
            }),
            continueWatchingProvider.overrideWith([clock, s = t.resumesAt](Ref) -> QCoro::Task<QList<ContinueItem>> {
                co_await at(clock, s);
                co_return QList<ContinueItem>();
            }),
        };
        // The catalogue lists are empty and ready at once, which leaves the feeds above as the
        // only thing to wait for.
        return home({{playlist("p1", true)}, Repo::ready, false, 0, 0}, std::move(extra));
    }

    // Loading and failure are ruled out first, so the value is dereferenced only once there is
    // one.
    static QString readiness(ProviderContainer &c)
    {
        const auto ready = c.read(homeReadyProvider);
        if (ready.isLoading())
            return QStringLiteral("loading");
        if (ready.hasError())
            return ready.errorText();
        return *ready.valueOrNull() ? QStringLiteral("true") : QStringLiteral("false");
    }

    // "loading", "true" or the failure's text, `second` seconds after the start. Whatever the
    // woken work posted runs first: a fixed number of turns, since everything still to come
    // sleeps on the fake clock.
    QString readinessAt(ProviderContainer &c, int second, const QString &expected)
    {
        // The second counts from the start of the case while the clock moves by the difference: 29
        // and then 30 advance it by 29000 ms and 1000 ms. The seconds of a case must therefore
        // rise.
        m_clock.advanceMs(second * 1000LL - m_elapsedMs);
        m_elapsedMs = second * 1000LL;
        for (int turn = 0; turn < 50; ++turn)
            QCoreApplication::processEvents();
        // For "loading" there is no result to wait for; the turns above are what give a result
        // that comes too early the chance to show.
        if (expected != QStringLiteral("loading"))
            waitUntil([&] { return readiness(c) == expected; }, std::chrono::seconds(5));
        return readiness(c);
    }

    std::int64_t m_elapsedMs = 0;
};

TEST_F(HomeReadyTest, ReadyWhenTheFeedsHaveComeOrAtNinetySeconds)
{
    struct Case
    {
        const char *name;
        Timing timing;
        QList<std::pair<int, QString>> readiness;  // second, state
    };
    // The last feed decides: 5, 12 and 30 give readiness at 30. A failure at 5 is held back until
    // the last feed has come at 20, and then wins over "true". At 90 seconds the answer is "true"
    // and not an error, and the limit counts from the start: with the repository coming at 1 it is
    // still 90, not 91.
    const QList<Case> cases{
        {"no repository: at once", {0, true, 20, 20, 20}, {{0, "true"}}},
        {"every feed comes", {0, false, 5, 12, 30}, {{29, "loading"}, {30, "true"}}},
        {"a failing feed waits for the others", {0, false, -5, 12, 20}, {{19, "loading"}, {20, "feed failed at 5"}}},
        {"the repository never comes", {kLoading, false, 5, 5, 5}, {{89, "loading"}, {90, "true"}}},
        {"a feed never comes", {1, false, 5, kLoading, 5}, {{89, "loading"}, {90, "true"}}},
    };
    for (const Case &c : cases) {
        // Only the count of the case starts again. The clock itself runs on, and the sleeps of the
        // new container count from where it stands.
        m_elapsedMs = 0;
        ProviderContainer &scope = timed(c.timing);
        // Starts the countdown at second 0. readinessAt() moves the clock before it reads, so
        // without this listener the waiting would begin too late.
        auto keep = scope.listen(homeReadyProvider, [](const AsyncValue<bool> *, const AsyncValue<bool> &) {});
        for (const auto &[second, state] : c.readiness)
            EXPECT_EQ(readinessAt(scope, second, state).toStdString(), state.toStdString()) << c.name << " at " << second << " s";
    }
}

TEST_F(HomeFrameTest, TheFreeHubSlideOpensTheHubAndUpLeavesForTheTopBar)
{
    ProviderContainer &c = home({{}, Repo::none, false, 0, 0});
    HeroSectionController hero;
    hero.attach(c);
    // Guards the first() below, which must not be called on an empty list.
    ASSERT_EQ(hero.slides().size(), 1);
    HeroItem &hub = *hero.slides().first();
    EXPECT_EQ(hub.title(), QStringLiteral("ZelvoView Free Hub"));
    EXPECT_EQ(hub.tag(), QStringLiteral("FREE"));
    EXPECT_EQ(hub.watchLabel(), QStringLiteral("Explore Free Hub"));
    EXPECT_FALSE(hub.description().trimmed().isEmpty());
    // No details action, so a click on the slide opens the Hub as well.
    EXPECT_TRUE(hub.hasWatch());
    EXPECT_FALSE(hub.hasMoreInfo());
    EXPECT_FALSE(hub.hasMyList());

    // Emits the signal directly, as a press on the slide's button would, and the request then
    // shows in the shell's provider.
    Q_EMIT hub.watch();
    EXPECT_EQ(c.read(requestShellTabProvider), std::optional<int>(5));
    // The pulse is a counter of which only the change matters, so it is compared with its value
    // just before.
    const int pulse = c.read(homeExitTopPulseProvider);
    hero.up();
    EXPECT_EQ(c.read(homeExitTopPulseProvider), pulse + 1);

    // 342 is 57 percent of 600. The same share would be 171 for a window of 300 and about 616 for
    // 1080, so the outer pairs pin the least height, 250, and the greatest, 380.
    for (const auto &[window, height] : QList<std::pair<double, double>>{{300, 250}, {600, 342}, {1080, 380}})
        EXPECT_DOUBLE_EQ(hero.heightFor(window), height) << window;
}

} // namespace home_frame
} // namespace zv::test
