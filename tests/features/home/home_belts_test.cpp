#include "features/home/home_belt_states.h"

#include "state/content_actions/content_actions_fixture.h"

#include "data/repositories/content_repository_fixture.h"
#include "data/sources/provider_guard.h"
#include "features/home/home_category_belts.h"
#include "state/friends_state.h"
#include "state/home/home_feeds.h"
#include "state/favourites/watchlist_lists.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/poster_fallback_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace zv::test {
namespace {

// These four are the test's handles on the app's providers: the overrides in extraOverrides watch
// them, so setting one in the container makes the overridden provider compute again. The defaults,
// normal memory and empty lists, hold for tests that don't set them.
inline const SettableProvider<MemoryTier> beltsTestMemory = SettableProvider<MemoryTier>(MemoryTier::normal).named("beltsTestMemory");
inline const SettableProvider<QList<Movie>> beltsTestWatchMovies = SettableProvider<QList<Movie>>(QList<Movie>()).named("beltsTestWatchMovies");
inline const SettableProvider<QList<Series>> beltsTestWatchSeries = SettableProvider<QList<Series>>(QList<Series>()).named("beltsTestWatchSeries");
inline const SettableProvider<ShareInbox> beltsTestInbox = SettableProvider<ShareInbox>(ShareInbox()).named("beltsTestInbox");

// Categories "Genre <n>" with ids 101 …; `sizes` films each, ids counting on from 1, newer as
// they grow.
void serveSizes(XtreamPanel &panel, const QList<int> &sizes)
{
    QJsonArray categories;
    // Runs on across categories, so no two films share an id: sizes {3, 4} give films 1 to 3 to
    // category 101 and 4 to 7 to category 102.
    int next = 1;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString id = QString::number(101 + i);
        categories.append(QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), QStringLiteral("Genre %1").arg(i + 1)}});
        QJsonArray films;
        // The added time grows with the id, so the panel lists its oldest film first. A test that
        // expects the newest first can tell sorting from the panel's own order.
        for (int k = 0; k < sizes[i]; ++k, ++next)
            films.append(QJsonObject{{QStringLiteral("stream_id"), next},
                                     {QStringLiteral("name"), QStringLiteral("Film %1").arg(next)},
                                     {QStringLiteral("category_id"), id},
                                     {QStringLiteral("added"), QString::number(1'600'000'000 + next)}});
        panel.setAnswer(QStringLiteral("get_vod_streams"), id, QJsonDocument(films).toJson(QJsonDocument::Compact));
    }
    panel.setAnswer(QStringLiteral("get_vod_categories"), QString(), QJsonDocument(categories).toJson(QJsonDocument::Compact));
    // The same sizes again as series categories 201 ….
    QJsonArray seriesCategories;
    // Shows are counted from 1 again, so a show and a film can share an id; their categories start
    // at 201 and 101.
    next = 1;
    for (int i = 0; i < sizes.size(); ++i) {
        const QString id = QString::number(201 + i);
        seriesCategories.append(QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), QStringLiteral("Shows %1").arg(i + 1)}});
        QJsonArray shows;
        for (int k = 0; k < sizes[i]; ++k, ++next)
            shows.append(QJsonObject{{QStringLiteral("series_id"), next},
                                     {QStringLiteral("name"), QStringLiteral("Show %1").arg(next)},
                                     {QStringLiteral("category_id"), id},
                                     {QStringLiteral("last_modified"), QString::number(1'600'000'000 + next)}});
        panel.setAnswer(QStringLiteral("get_series"), id, QJsonDocument(shows).toJson(QJsonDocument::Compact));
    }
    panel.setAnswer(QStringLiteral("get_series_categories"), QString(), QJsonDocument(seriesCategories).toJson(QJsonDocument::Compact));
}

// Gives "id:count" in list order, such as "102:20 101:19", so one comparison covers which
// categories remain, their rank and the cut.
QString recordsText(const QList<MovieCategoryBelt> &records)
{
    QStringList parts;
    for (const MovieCategoryBelt &record : records)
        parts.append(QStringLiteral("%1:%2").arg(record.id).arg(record.movies.size()));
    return parts.join(u' ');
}

// Category and playlist are both spelled out by the caller, because the hiding and adult rules
// depend on the pair: the same category id may be barred on one playlist and fine on another.
Movie listFilm(const QString &id, const QString &name, const QString &category, const QString &playlistId)
{
    MovieFields fields;
    fields.streamId = id;
    fields.name = name;
    fields.categoryId = category;
    fields.playlistId = playlistId;
    return Movie(fields);
}

Series listShow(const QString &id, const QString &category, const QString &playlistId)
{
    SeriesFields fields;
    fields.seriesId = id;
    fields.name = QStringLiteral("Show ") + id;
    fields.categoryId = category;
    fields.playlistId = playlistId;
    return Series(fields);
}

QString shownIds(const HomePosterBeltState &state)
{
    QStringList ids;
    // A title without a movie is taken to hold a series. The "s" keeps series 9 from reading like
    // film 9.
    for (const HomeTitle &title : state.titles())
        ids.append(title.movie ? title.movie->streamId() : QStringLiteral("s") + title.series->seriesId());
    return ids.join(u' ');
}

// The app scope with the stand-in panel as playlist "p". Adult ids: "777" on the active
// playlist, "666" on playlist "q"; the watch list, the inbox and the memory tier in the
// test's hands.
class HomeBeltsTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the guard already runs on the fast clock when the
        // fixture starts its work.
        ProviderGuard::useClock(m_fast);
        ContentActionsTest::SetUp();
    }
    void TearDown() override
    {
        ContentActionsTest::TearDown();
        // The guard's clock is set for the whole class, not for one test, and m_fast goes away
        // with this fixture. The system clock is put back after the base TearDown, while m_fast
        // still exists.
        ProviderGuard::useClock(systemClock());
    }

    std::vector<Override> extraOverrides() override
    {
        return {
            homeMemoryTierProvider.overrideWith([](Ref &ref) { return ref.watch(beltsTestMemory); }),
            adultCategoryIdsProvider.overrideWith([](Ref) -> QCoro::Task<QSet<QString>> { co_return QSet<QString>{"777"}; }),
            adultVodCategoryIdsForPlaylistProvider.overrideWith([](Ref, QString playlistId) -> QCoro::Task<std::optional<QSet<QString>>> {
                // Playlist "p" gets an empty set here, so its adult category "777" is known
                // through the override above alone.
                co_return playlistId == QLatin1String("q") ? QSet<QString>{"666"} : QSet<QString>{};
            }),
            watchlistMoviesProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Movie>> { co_return ref.watch(beltsTestWatchMovies); }),
            watchlistSeriesProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Series>> { co_return ref.watch(beltsTestWatchSeries); }),
            shareInboxProvider.overrideWith([](Ref ref) -> QCoro::Task<ShareInbox> { co_return ref.watch(beltsTestInbox); }),
            sharePosterProvider.overrideWith([](Ref, SharePosterKey key) -> QCoro::Task<std::optional<QString>> {
                // Answers for any share, whatever its kind, and puts the id in the address. A tile
                // without a picture therefore didn't use this provider, rather than finding it
                // empty.
                co_return QStringLiteral("http://posters.example/") + key.refId;
            }),
        };
    }

    // Waits for a provider's finished value and copies it out. If none comes within 60 seconds, or
    // the provider ends in an error without a value, the expectation fails and nullopt is
    // returned, so callers assert on the result before they read it.
    template<typename T>
    std::optional<T> settledOf(const AsyncProvider<T> &holder)
    {
        // Kept in a variable so that the provider has a listener for the whole wait, not just at
        // the moments it is read.
        auto watching = c().listen(holder, [](const auto *, const auto &) {});
        std::optional<T> out;
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto v = c().read(holder);
                // A value can be present while a reload is running; waiting for that to end keeps
                // an outdated one from being returned.
                if (v.isLoading() || !v.hasValue())
                    return false;
                out = *v.valueOrNull();
                return true;
            },
            std::chrono::seconds(60)));
        return out;
    }

    void hide(const QString &key, const QString &playlistId, const QStringList &ids)
    {
        // The list is stored under "<key>::<playlist>", which keeps one playlist's hidden ids
        // apart from another's. The revision is bumped after the write, so whatever reads again
        // because of it finds the new list.
        m_prefs->setStringList(key + QStringLiteral("::") + playlistId, ids);
        bumpHiddenRevision();
    }

    FastClock m_fast;
};

struct RecordsCase
{
    const char *what;
    MemoryTier memory;
    QList<int> sizes;
    const char *records;
    // Belts the home shows, which can be fewer than the records: ten records give five belts on
    // normal memory.
    int shown;
    int seriesRecords;
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RecordsCase &c, std::ostream *out)
{
    *out << c.what;
}

class HomeCategoryRecordsTest : public HomeBeltsTest, public ::testing::WithParamInterface<RecordsCase>
{
};

TEST_P(HomeCategoryRecordsTest, CategoryBeltsKeepTheBiggestCategoriesCutToTheBeltLength)
{
    const RecordsCase &row = GetParam();
    // Set before the playlist exists, so the records are computed for this tier from the start.
    c().set(beltsTestMemory, row.memory);
    serveSizes(m_panel, row.sizes);
    addPanel();
    waitForPlaylists(1);

    const std::optional<QList<MovieCategoryBelt>> records = settledOf(movieCategoryBeltsProvider);
    ASSERT_TRUE(records);
    EXPECT_EQ(recordsText(*records).toStdString(), row.records);
    HomeCategoryBeltsState state;
    // The records have settled by now, so the state has its belts on attaching and needs no wait
    // of its own.
    state.attach(c());
    EXPECT_EQ(state.belts().size(), row.shown);
    const std::optional<QList<SeriesCategoryBelt>> series = settledOf(seriesCategoryBeltsProvider);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->size(), row.seriesRecords);
}

// Ranking uses a category's full size, before the cut: 25 films go ahead of 19 and are then cut to
// 20, while the 19 stay whole. Equal sizes keep the panel's order, which is why twelve categories
// of 50 start at 101. On low memory the four records are all shown, and there are no series belts.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HomeCategoryRecordsTest,
    ::testing::Values(RecordsCase{"twelve of 50: ten records of 20 in first-seen order, five shown", MemoryTier::normal, QList<int>(12, 50),
                                  "101:20 102:20 103:20 104:20 105:20 106:20 107:20 108:20 109:20 110:20", 5, 8},
                      RecordsCase{"3 films make no belt, 4 make one", MemoryTier::normal, {3, 4}, "102:4", 1, 1},
                      RecordsCase{"25 films rank before 19", MemoryTier::normal, {19, 25}, "102:20 101:19", 2, 2},
                      RecordsCase{"low memory: four records of 12", MemoryTier::low, QList<int>(12, 50), "101:12 102:12 103:12 104:12", 4, 0}));

TEST_F(HomeBeltsTest, ACategoryHiddenOnOnePlaylistStaysOnAnother)
{
    serveSizes(m_panel, {5, 5});
    hide(hiddenVodCategoriesKey, QStringLiteral("p"), {QStringLiteral("102")});
    // Playlist "q" hides the very category that "p" should keep. Were hidden ids pooled over
    // playlists, 101 would vanish too and no record would be left.
    hide(hiddenVodCategoriesKey, QStringLiteral("q"), {QStringLiteral("101")});
    addPanel();
    waitForPlaylists(1);

    const std::optional<QList<MovieCategoryBelt>> records = settledOf(movieCategoryBeltsProvider);
    ASSERT_TRUE(records);
    EXPECT_EQ(recordsText(*records), QStringLiteral("101:5"));
}

TEST_F(HomeBeltsTest, ACategoryViewAllListsEveryFilmNewestFirst)
{
    // 25 is more than the 20 a belt holds, so a list cut to the belt's length would fail here.
    serveSizes(m_panel, {25});
    addPanel();
    waitForPlaylists(1);

    const std::optional<QList<Movie>> films = settledOf(homeCategoryMoviesProvider(HomeCategoryKey{QStringLiteral("101"), QStringLiteral("p")}));
    ASSERT_TRUE(films);
    QStringList ids;
    for (const Movie &film : *films)
        ids.append(film.streamId());
    QStringList expected;
    for (int id = 25; id >= 1; --id)
        expected.append(QString::number(id));
    EXPECT_EQ(ids, expected);
}

TEST_F(HomeBeltsTest, MyListLeavesOutHighResolutionAdultAndHiddenTitlesByTheirOwnPlaylist)
{
    // A bare row is enough, since the titles come from the test's own providers. There is no row
    // for "q", yet its films are still judged by the rules of "q" and shown if they pass.
    addRow(QStringLiteral("p"), true, 0);
    waitForPlaylists(1);
    hide(hiddenVodCategoriesKey, QStringLiteral("q"), {QStringLiteral("50")});
    struct Case
    {
        const char *what;
        QList<Movie> movies;
        QList<Series> series;
        QString shown;
    };
    // In the adult case film 1 goes because "666" is barred on "q", and film 3 because "777" is
    // barred on "p". Film 2 has the id "666" but belongs to "p", so it stays with film 4: "2 4".
    const QList<Case> cases = {
        {"a lone 4K film hides the belt", {listFilm("1", "Dune 4K", "10", "p")}, {}, ""},
        {"two films and a series, films first",
         {listFilm("1", "Alpha", "10", "p"), listFilm("2", "Beta", "10", "q")},
         {listShow("9", "10", "p")},
         "1 2 s9"},
        {"an adult category counts on its own playlist only",
         {listFilm("1", "In q's adult category", "666", "q"), listFilm("2", "Same id on p", "666", "p"),
          listFilm("3", "In p's adult category", "777", "p"), listFilm("4", "Named", "10", "p")},
         {},
         "2 4"},
        {"a filing-tag title goes", {listFilm("1", "[x] Tagged", "10", "p"), listFilm("2", "Plain", "10", "p")}, {}, "2"},
        {"a category hidden on another playlist stays",
         {listFilm("1", "Hidden on q", "50", "q"), listFilm("2", "Same id on p", "50", "p")},
         {},
         "2"},
    };
    // One state serves all the rows, so each row also checks that the belt follows a change in the
    // watch list and keeps nothing from the row before.
    HomePosterBeltState state;
    state.setSource(HomePosterBeltState::Source::MyList);
    state.attach(c());
    for (const Case &row : cases) {
        c().set(beltsTestWatchMovies, row.movies);
        c().set(beltsTestWatchSeries, row.series);
        // Movies and series are set one after the other, so the belt may pass through a mix of two
        // rows; waiting for the exact ids skips over that.
        EXPECT_TRUE(waitUntil([&] { return shownIds(state) == row.shown; })) << row.what << ": " << shownIds(state).toStdString();
        EXPECT_EQ(state.posters().isEmpty(), row.shown.isEmpty()) << row.what;
    }
}

TEST_F(HomeBeltsTest, SharedTilesShowTheLogoElseAFilmsPosterElseThePlaceholder)
{
    const auto share = [](const QString &kind, const QString &refId, const std::optional<QString> &logo, const QString &sender) {
        SharedItem item;
        item.kind = kind;
        item.refId = refId;
        item.title = kind + QStringLiteral(" title");
        item.logo = logo;
        item.fromName = sender;
        return item;
    };
    ShareInbox inbox;
    // One share for each way to a picture: a film without a logo, a channel without one, and a
    // series that has its own.
    inbox.shares = {share("movie", "41", std::nullopt, "Ann"), share("channel", "7", std::nullopt, "Bo"),
                    share("series", "42", QStringLiteral("http://logos.example/42"), "%s x")};
    c().set(beltsTestInbox, inbox);
    SharedWithMeBeltState state;
    state.attach(c());

    ASSERT_TRUE(waitUntil([&] {
        // The size is tested first because indexing a shorter list is not allowed. The film's
        // poster is looked up asynchronously, so the wait goes on until its address has arrived.
        return state.tiles().size() == 3 && state.tiles()[0].toMap().value("pictureUrl").toString() != QString();
    }));
    const QVariantList tiles = state.tiles();
    EXPECT_EQ(tiles[0].toMap().value("pictureUrl").toString(), QStringLiteral("http://posters.example/41"));
    // QString() compares equal to an empty string, so null and empty both count as no picture
    // here, and the tile falls to its placeholder.
    EXPECT_EQ(tiles[1].toMap().value("pictureUrl").toString(), QString());
    EXPECT_EQ(tiles[2].toMap().value("pictureUrl").toString(), QStringLiteral("http://logos.example/42"));
    EXPECT_EQ(tiles[0].toMap().value("sender").toString(), QStringLiteral("From Ann"));
    // A "%s" in a sender's name has to come through as plain text, not be taken for a place to
    // fill in.
    EXPECT_EQ(tiles[2].toMap().value("sender").toString(), QStringLiteral("From %s x"));
}

} // namespace
} // namespace zv::test
