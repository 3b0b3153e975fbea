/*
 * Puts favourites rows and search-index rows into the test database, then checks which film and
 * series titles the two list providers make of them, and in what order. The helpers write through
 * the repository and the database, not into the providers, so each check covers the path from
 * stored row to resolved title. Results are compared as "playlist|id" keys, because the same id
 * may belong to two playlists. Hidden categories and index rows are put in place before the
 * favourites that depend on them, and the lists are read until they settle.
 */
#include "state/favourites/favourite_lists.h"

#include "state/live/live_lists_fixture.h"

#include "data/repositories/favourites_repository.h"
#include "state/hidden_content_sets.h"
#include "support/xtream_catalogue.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {
namespace {

// The stand-in panel as the active playlist "p", a second playlist "q", the adult rules in the
// test's hands (hidden to begin with).
class FavouriteListsTest : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        addPanel();
        addPanelPlaylist(m_panel, QStringLiteral("q"), false, 1);
        waitForActiveRepo();
    }

    struct Row
    {
        QString type{};
        QString playlistId{};
        QString contentId{};
        QString title{}; // empty: a legacy row
        QString categoryId{};
        bool adult = false;
    };
    // Title, year and picture go in together or not at all, so a row without a title leaves the
    // list nothing to show by itself. An empty category is left unset.
    void store(const Row &row)
    {
        FavouriteItem item;
        item.contentType = row.type;
        item.contentId = row.contentId;
        item.playlistId = row.playlistId;
        item.isAdult = row.adult;
        if (!row.title.isEmpty()) {
            item.title = row.title;
            item.year = QStringLiteral("2001");
            item.imageUrl = QStringLiteral("https://img.example/") + row.contentId + QStringLiteral(".jpg");
        }
        if (!row.categoryId.isEmpty())
            item.categoryId = row.categoryId;
        runTask(c().read(favouritesRepositoryProvider)->add(item));
        spin(3); // rows of one position keep the order they were added in, by time
    }
    // The lower-case name is taken from the summary itself, so the two cannot disagree. These
    // tests use kind 1 for films and 2 for series.
    void index(const QString &playlistId, int kind, const QString &id, const QJsonObject &summary)
    {
        SearchIndexRow row;
        row.playlistId = playlistId;
        row.kind = kind;
        row.itemId = id;
        row.nameLower = summary.value(QStringLiteral("name")).toString().toLower();
        row.summaryJson = QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact));
        runTask(db().searchIndexInsert({row}));
    }
    // A title without a playlist gives "|id". The branch must be `if constexpr`: each type has
    // only its own id getter, and the other call would not compile.
    template<typename T>
    QStringList keysOf(const QList<T> &titles)
    {
        QStringList keys;
        for (const T &title : titles) {
            if constexpr (std::is_same_v<T, Movie>)
                keys.append(title.playlistId().value_or(QString()) + u'|' + title.streamId());
            else
                keys.append(title.playlistId().value_or(QString()) + u'|' + title.seriesId());
        }
        return keys;
    }
    // Needs a finished load and the exact order, so a partial list on the way does not pass. The
    // result is returned so that a caller can assert it before indexing into the list.
    template<typename T>
    bool settlesOn(const AsyncProvider<QList<T>> &list, const QStringList &expected)
    {
        const bool ok = waitUntil([&] {
            const auto v = c().read(list);
            return !v.isLoading() && keysOf(v.valueOr({})) == expected;
        });
        if (!ok)
            ADD_FAILURE() << keysOf(c().read(list).valueOr({})).join(u',').toStdString();
        return ok;
    }
};

TEST_F(FavouriteListsTest, FilmsResolveFromTheirRowsTheIndexOrTheProviderInStoredOrder)
{
    const QString movie = QStringLiteral("movie");
    // Hidden for "p" only: t4 of "p" drops out, while t5 of "q", with the same category id, stays.
    runTask(c().read(hiddenVodCategoriesProvider.notifier()).hide(QStringLiteral("hidden-cat")));
    index(QStringLiteral("p"), 1, QStringLiteral("idx1"),
          {{QStringLiteral("stream_id"), QStringLiteral("idx1")}, {QStringLiteral("name"), QStringLiteral("Indexed Film")},
           {QStringLiteral("rating"), QStringLiteral("7")}, {QStringLiteral("category_id"), QStringLiteral("102")}});
    index(QStringLiteral("p"), 1, QStringLiteral("idx2"),
          {{QStringLiteral("stream_id"), QStringLiteral("idx2")}, {QStringLiteral("name"), QStringLiteral("[X] Night Film")}});

    store({movie, QStringLiteral("p"), QStringLiteral("t1"), QStringLiteral("Stored One"), QStringLiteral("101")});
    store({movie, QStringLiteral("p"), QStringLiteral("idx1")});                   // legacy, in the index
    store({movie, QStringLiteral("p"), XtreamCatalogue::movieId(3)});              // legacy, asked of the panel
    store({movie, QStringLiteral("gone"), QStringLiteral("t2"), QStringLiteral("Gone")}); // playlist deleted
    store({movie, QStringLiteral("p"), QStringLiteral("t3"), QStringLiteral("Flagged"), {}, true}); // adult
    store({movie, QStringLiteral("p"), QStringLiteral("idx2")});                   // legacy, reads as adult
    store({movie, QStringLiteral("p"), QStringLiteral("t4"), QStringLiteral("Hidden"), QStringLiteral("hidden-cat")});
    store({movie, QStringLiteral("q"), QStringLiteral("t5"), QStringLiteral("Other Line"), QStringLiteral("hidden-cat")});

    // Eight rows are stored and four remain: t2 has no playlist, t3 and idx2 are adult, t4 is in a
    // hidden category.
    ASSERT_TRUE(settlesOn(favouriteMoviesProvider, {"p|t1", "p|idx1", "p|" + XtreamCatalogue::movieId(3), "q|t5"}));
    const QList<Movie> films = c().read(favouriteMoviesProvider).valueOr({});
    EXPECT_EQ(films[0].name(), QStringLiteral("Stored One"));
    EXPECT_EQ(films[0].year(), QStringLiteral("2001"));
    EXPECT_EQ(films[0].rating(), std::nullopt) << "a stored row carries no rating";
    EXPECT_EQ(films[1].name(), QStringLiteral("Indexed Film"));
    EXPECT_EQ(films[1].rating(), 7.0);
    EXPECT_FALSE(films[2].name().isEmpty());

    // Only the visibility changes. Six rows now show, with t3 and idx2 back between the panel's
    // film and t5; t2 and t4 are still out.
    c().set(liveTestVisibility, AdultVisibility::visible);
    EXPECT_TRUE(settlesOn(favouriteMoviesProvider,
                          {"p|t1", "p|idx1", "p|" + XtreamCatalogue::movieId(3), "p|t3", "p|idx2", "q|t5"}))
        << "unlocked, the adult rows come back in their stored place";
}

TEST_F(FavouriteListsTest, SeriesResolveLikeFilmsAndAnUnknownLegacyRowIsLeftOut)
{
    index(QStringLiteral("q"), 2, QStringLiteral("s9"),
          {{QStringLiteral("series_id"), QStringLiteral("s9")}, {QStringLiteral("name"), QStringLiteral("Indexed Show")}});
    store({QStringLiteral("series"), QStringLiteral("q"), QStringLiteral("s9")});
    store({QStringLiteral("series"), QStringLiteral("p"), QStringLiteral("s1"), QStringLiteral("Stored Show")});
    store({QStringLiteral("series"), QStringLiteral("p"), QStringLiteral("s404")}); // nobody knows it
    store({QStringLiteral("watchlist_series"), QStringLiteral("p"), QStringLiteral("s2"), QStringLiteral("Later")}); // My List

    // The "q" title comes first because it was stored first, although "p" is the active playlist.
    ASSERT_TRUE(settlesOn(favouriteSeriesProvider, {"q|s9", "p|s1"}));
    EXPECT_EQ(c().read(favouriteSeriesProvider).valueOr({})[0].name(), QStringLiteral("Indexed Show"));
}

} // namespace
} // namespace zv::test
