#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "core/text/high_res_rules.h"
#include "data/database/db_rows.h"
#include "data/models/category.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "state/catalog/vod_repository.h"
#include "state/parental/adult_filter.h"
#include "state/recommendations_placeholder.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv {

class ContentRepository;

// The film and series catalogue as state holders. List holders never fail: an error gives the
// empty list and the screens explain it. Only the single-title info holders report errors.

// The category id of the cinema list "What's On at the Movies" (films only).
inline const QString cinemaCategoryId = QStringLiteral("__zelvo_at_the_movies__");

// The error of an info holder that finds no catalogue for the title.
class CatalogueStateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char *kNoPlaylistForTitle = "No playlist for this title";

// Every film (series) category of the scope's playlist in the user's order, adult names left
// out while adult content is hidden; and the same without the hidden categories.
extern const AsyncProvider<QList<Category>> allMovieCategoriesProvider;
extern const AsyncProvider<QList<Category>> movieCategoriesProvider;
extern const AsyncProvider<QList<Category>> allSeriesCategoriesProvider;
extern const AsyncProvider<QList<Category>> seriesCategoriesProvider;

// The titles of one category; none is the capped list of all categories (of every playlist
// for the all-playlists scope), cinemaCategoryId the cinema list.
extern const Family<std::optional<QString>, AsyncProvider<QList<Movie>>> moviesForCategoryProvider;
extern const Family<std::optional<QString>, AsyncProvider<QList<Series>>> seriesForCategoryProvider;

// A title of one playlist, or of the scope's when none is named.
struct TitleInfoKey
{
    QString id;
    std::optional<QString> playlistId;
    bool operator==(const TitleInfoKey &) const = default;
};
size_t qHash(const TitleInfoKey &key, size_t seed = 0) noexcept;

// The provider's full film (series with seasons and episodes), stamped with the key's playlist.
// Fails with CatalogueStateError(kNoPlaylistForTitle) without a catalogue; the provider's
// errors pass through.
extern const Family<TitleInfoKey, AsyncProvider<Movie>> movieInfoProvider;
extern const Family<TitleInfoKey, AsyncProvider<Series>> seriesInfoProvider;

// The key of a more-like row. `limit` is carried but not read (rows hold at most 12), so it
// takes no part in equality.
struct MoreLikeArgs
{
    QString id;
    std::optional<QString> categoryId;
    QString name;
    std::optional<QString> playlistId;
    int limit = 12;

    bool operator==(const MoreLikeArgs &other) const
    {
        return id == other.id && categoryId == other.categoryId && name == other.name && playlistId == other.playlistId;
    }
};
size_t qHash(const MoreLikeArgs &key, size_t seed = 0) noexcept;

inline constexpr int kMoreLikeLimit = 12;

// Franchise siblings first, then titles of the same category; never the title itself.
extern const Family<MoreLikeArgs, AsyncProvider<QList<VodTitle>>> moreLikeMovieProvider;
extern const Family<MoreLikeArgs, AsyncProvider<QList<VodTitle>>> moreLikeSeriesProvider;

// The scope's playlist while it is a plain M3U list (no films or series), else none.
extern const Provider<std::optional<Playlist>> vodPlaylistWithoutVodProvider;
// The scope's playlist while its provider is marked down. The mark is read when the holder
// computes, not followed: it changes with the scope and the playlist list only.
extern const Provider<std::optional<Playlist>> vodProviderIsDownProvider;

// The title stamped with the scope's playlist id when the scope names one.
Movie stampBrowsed(const Ref &ref, const Movie &movie);
Series stampBrowsed(const Ref &ref, const Series &series);

// The item actions' category lists become the visible ones of the tabs.
void installCatalogueContentActionHooks();
// Registers for views: the four category lists, "vodPlaylistWithoutVodProvider",
// "vodProviderIsDownProvider" and the families "moviesForCategoryProvider" and
// "seriesForCategoryProvider" (args: a category id; null or "" for all categories),
// "moreLikeMovieProvider" and "moreLikeSeriesProvider" (args: a map of id, categoryId, name,
// playlistId). Titles reach QML as maps (see the .cpp); playlists as id, name and type.
void registerCatalogueQmlHolders();

namespace detail {

// How far the all-titles list of one repository reaches.
struct CatalogueCaps
{
    int freshCategories = 8;
    int freshTitles = 300;
    int categoryLimit = 30;
    int titleLimit = 10'000;
    int batchSize = 8;
};
CatalogueCaps catalogueCapsFor(MemoryTier memory);

// The capped all-titles list of one repository: fresh categories first (newest first, each
// cut), then the other categories in batches, each title once. Categories of `hidden` and, while
// adult content is hidden, of adult names are left out. Throws when the category list fails.
QCoro::Task<QList<Movie>> cappedAllMovies(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility,
                                          QSet<QString> hidden, MemoryTier memory);
QCoro::Task<QList<Series>> cappedAllSeries(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility,
                                           QSet<QString> hidden, MemoryTier memory);

} // namespace detail

} // namespace zv
