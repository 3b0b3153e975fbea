/*
 * Follows a list of films from a provider through the view-all controller into its grid model. The
 * source is a function that watches the provider, so a list set in the container later changes the
 * grid with no further call on the controller. On the way the grid goes from skeleton to tiles to
 * the empty body, and its sort order is read back as titles. Source and playlist id are set before
 * attach().
 */
#include "features/catalog/view_all_controller.h"

#include "core/reactive/view_ref.h"
#include "features/catalog/catalog_grid_model.h"
#include "state/memory_scope_fixture.h"
#include "state/playlist_health.h"

namespace zv::test {
namespace {

// Begins as loading, which is what keeps the grid on its skeleton until the test sets a list.
inline const SettableProvider<AsyncValue<QList<Movie>>> viewAllTestFilms =
    SettableProvider<AsyncValue<QList<Movie>>>(AsyncValue<QList<Movie>>::loading()).named("viewAllTestFilms");

Movie viewAllFilm(const QString &id, const QString &name, std::optional<QString> year, qint64 added)
{
    MovieFields fields;
    fields.streamId = id;
    fields.name = name;
    fields.year = std::move(year);
    fields.added = added;
    // The same for all films; it shows that a whole number gets one decimal, 7 becoming "7.0".
    fields.rating = 7;
    return Movie(fields);
}

QStringList viewAllTitles(const CatalogGridModel &grid)
{
    QStringList titles;
    // filtered() holds indices into items(), and their order is the order on screen, so titles
    // have to be looked up through it.
    for (int index : grid.filtered())
        titles.append(grid.items().at(index).title);
    return titles;
}

class ViewAllControllerTest : public MemoryScopeTest
{
};

TEST_F(ViewAllControllerTest, ShowsTheWatchedListSortedWithoutReverse)
{
    Playlist p1 = playlist("p1", true);
    p1.name = QStringLiteral("Main line");
    // Pinned to false, so the playlist's health plays no part in what the grid shows.
    ProviderContainer &container = scope({p1}, {playlistUnusableProvider.overrideWithValue(false)});
    ViewAllController controller;
    controller.setSource(QVariant::fromValue(ViewAllSource::ofMovies([](const ViewRef &ref) { return ref.watch(viewAllTestFilms); })));
    controller.setPlaylistId(QStringLiteral("p1"));
    controller.attach(container);
    CatalogGridModel &grid = *controller.grid();
    EXPECT_EQ(grid.body(), CatalogGridModel::Body::Skeleton);
    EXPECT_EQ(controller.playlistName(), QStringLiteral("Main line"));

    // The list is expected in the grid as soon as set() returns; nothing is waited for.
    container.set(viewAllTestFilms, AsyncValue<QList<Movie>>::data({
                                        viewAllFilm(QStringLiteral("1"), QStringLiteral("Old"), QStringLiteral("1999"), 10),
                                        viewAllFilm(QStringLiteral("2"), QStringLiteral("New"), std::nullopt, 30),
                                        viewAllFilm(QStringLiteral("3"), QStringLiteral("Mid"), QStringLiteral("2010-05-01"), 20),
                                    }));
    EXPECT_EQ(grid.body(), CatalogGridModel::Body::Tiles);
    // The starting order is latest added first: 30, 20, 10.
    EXPECT_EQ(viewAllTitles(grid), (QStringList{QStringLiteral("New"), QStringLiteral("Mid"), QStringLiteral("Old")}));
    EXPECT_EQ(grid.items().first().rating, QStringLiteral("7.0"));
    EXPECT_FALSE(grid.items().first().playlistId.has_value()); // no playlist marks here
    EXPECT_EQ(grid.countText(), QString()); // a badge only while searching

    // By year, titles without a year last; the same sort again changes nothing.
    grid.pickSort(int(CatalogSort::year));
    // Latest year first, and a full date ranks among plain years: 2010-05-01 comes before 1999.
    EXPECT_EQ(viewAllTitles(grid), (QStringList{QStringLiteral("Mid"), QStringLiteral("Old"), QStringLiteral("New")}));
    grid.pickSort(int(CatalogSort::year));
    EXPECT_FALSE(grid.reverse());
    EXPECT_EQ(viewAllTitles(grid), (QStringList{QStringLiteral("Mid"), QStringLiteral("Old"), QStringLiteral("New")}));

    container.set(viewAllTestFilms, AsyncValue<QList<Movie>>::data({}));
    EXPECT_EQ(grid.body(), CatalogGridModel::Body::Empty);
    EXPECT_EQ(grid.emptyTitle(), QStringLiteral("Nothing here"));
    EXPECT_EQ(grid.emptyMessage(), QStringLiteral("Try a different genre."));

    // The id can change after attach(). One that no playlist in the scope has gives an empty name,
    // and the previous name does not linger.
    controller.setPlaylistId(QStringLiteral("gone"));
    EXPECT_EQ(controller.playlistName(), QString());
}

} // namespace
} // namespace zv::test
