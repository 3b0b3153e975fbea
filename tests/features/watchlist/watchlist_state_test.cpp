/*
 * Drives the watchlist screen state against the fixture's container, checking its status and its
 * two rails as rows are saved through the favourites repository, then checks the rating text of
 * posters without any container. Changes reach the screen asynchronously, so the rails are read
 * only after waitUntil has seen the state move.
 */
#include "features/watchlist/watchlist_state.h"

#include "state/content_actions/content_actions_fixture.h"

#include "data/repositories/favourites_repository.h"

namespace zv::test {
namespace {

using Status = WatchlistScreenState::Status;

// The app scope with the stand-in panel as the active playlist "p".
class WatchlistStateTest : public ContentActionsTest
{
protected:
    // The type is stored as given, so this saves My List rows and plain favourites alike.
    void listLater(const QString &type, const QString &id, const QString &title)
    {
        FavouriteItem item;
        item.contentType = type;
        item.contentId = id;
        item.playlistId = QStringLiteral("p");
        item.title = title;
        item.year = QStringLiteral("1999");
        runTask(c().read(favouritesRepositoryProvider)->add(item));
    }
};

TEST_F(WatchlistStateTest, LoadsBeforeItSaysEmptyAndShowsOnlyTheRailsThatHaveTitles)
{
    addPanel();
    WatchlistScreenState screen;
    screen.attach(c());
    // Must run straight after attach, before waitUntil gives the reads a chance to finish and the
    // status moves on.
    EXPECT_EQ(screen.status(), Status::Loading) << "the lists are not read yet: not empty";
    ASSERT_TRUE(waitUntil([&] { return screen.status() == Status::Empty; }));
    EXPECT_FALSE(c().read(hasAnyWatchlistProvider));

    listLater(QStringLiteral("watchlist_series"), QStringLiteral("s1"), QStringLiteral("Later Show"));
    ASSERT_TRUE(waitUntil([&] { return screen.status() == Status::Lists; }));
    EXPECT_TRUE(screen.movies().isEmpty()) << "only series saved: no film rail";
    ASSERT_EQ(screen.series().size(), 1);
    const QVariantMap poster = screen.series().first().toMap();
    EXPECT_EQ(poster.value(QStringLiteral("name")).toString(), QStringLiteral("Later Show"));
    EXPECT_EQ(poster.value(QStringLiteral("year")).toString(), QStringLiteral("1999"));
    // An absent key and an empty text both read as an empty string here, so either one passes.
    EXPECT_EQ(poster.value(QStringLiteral("rating")).toString(), QString()) << "a stored row has no rating";
    EXPECT_TRUE(poster.value(QStringLiteral("isSeries")).toBool());

    // A favourite is not on My List.
    listLater(QStringLiteral("movie"), QStringLiteral("m1"), QStringLiteral("Favourite Film"));
    listLater(QStringLiteral("watchlist_movie"), QStringLiteral("m2"), QStringLiteral("Later Film"));
    // The favourite was saved first, so if it leaked into the rail, either the count would pass
    // one or the id below would be m1.
    ASSERT_TRUE(waitUntil([&] { return screen.movies().size() == 1; }));
    EXPECT_EQ(screen.movies().first().toMap().value(QStringLiteral("contentId")).toString(), QStringLiteral("m2"));
}

TEST(WatchlistPoster, RatingsReadWithOneDecimal)
{
    struct Case
    {
        std::optional<double> rating;
        QString text;
    };
    // 6.46 must round up to 6.5, 7.0 keeps its zero, and a missing rating gives empty text instead
    // of 0.0.
    const Case cases[] = {{7.0, QStringLiteral("7.0")}, {6.46, QStringLiteral("6.5")}, {std::nullopt, QString()}};
    for (const Case &test : cases) {
        MovieFields fields;
        fields.streamId = QStringLiteral("1");
        fields.rating = test.rating;
        EXPECT_EQ(watchlistPoster(Movie(fields)).value(QStringLiteral("rating")).toString(), test.text);
        SeriesFields show;
        show.seriesId = QStringLiteral("2");
        show.rating = test.rating;
        EXPECT_EQ(watchlistPoster(Series(show)).value(QStringLiteral("rating")).toString(), test.text);
    }
}

} // namespace
} // namespace zv::test
