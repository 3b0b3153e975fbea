/*
 * Feeds the home screen's poster belts, category belts and shared titles from reactive providers.
 * On attaching, each controller creates a view ref and binds its rebuild to it; rebuild watches
 * the providers, stores the typed records, derives from them the variant maps the view draws, and
 * signals the change. Records and maps are kept in the same order, because the view hands back
 * positions and these are looked up in the records. Pages are opened as detached tasks, so the
 * calls return without waiting for them to close.
 */
#include "features/home/home_belt_states.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/view_ref.h"
#include "features/catalog/catalog_routes.h"
#include "features/detail/detail_routes.h"
#include "features/friends/friends_routes.h"
#include "features/home/home_list_belts.h"
#include "features/watchlist/watchlist_routes.h"
#include "state/favourites/watchlist_lists.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/poster_fallback_state.h"
#include "state/state_spine.h"

namespace zv {

namespace {

QString homeText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// The card as the kit's PosterCard takes it; `asNamed` keeps the name as the provider wrote it.
QVariantMap homeCard(const HomeTitle &title, bool asNamed)
{
    // One of the two must be set, since without a film the series is read.
    QVariantMap card = title.movie ? watchlistPoster(*title.movie) : watchlistPoster(*title.series);
    card.insert(QStringLiteral("titleOverride"), asNamed ? card.value(QStringLiteral("name")) : QVariant(QString()));
    return card;
}

void openHomeTitle(QObject *context, const HomeTitle &title)
{
    if (title.movie)
        detail::detachTask(openMovieDetail(context, MovieDetailArgs{*title.movie, {}, {}}), "home film page");
    else if (title.series)
        detail::detachTask(openSeriesDetail(context, SeriesDetailArgs{*title.series, {}, {}, {}}), "home series page");
}

// Wraps films and series alike, so one card builder and one opener serve both. Order and count are
// kept: position i in the result is position i in the source list, which the open calls rely on.
template<typename T>
QList<HomeTitle> asHomeTitles(const QList<T> &titles)
{
    QList<HomeTitle> out;
    out.reserve(titles.size());
    for (const T &title : titles) {
        if constexpr (std::is_same_v<T, Movie>)
            out.append(HomeTitle{.movie = title});
        else
            out.append(HomeTitle{.series = title});
    }
    return out;
}

} // namespace

HomePosterBeltState::HomePosterBeltState(QObject *parent) : ContainerBoundController(parent) {}

HomePosterBeltState::~HomePosterBeltState() = default;

void HomePosterBeltState::setSource(Source source)
{
    if (m_source == source)
        return;
    m_source = source;
    // Listeners hear of the new source before the rebuild, so at this moment the posters are still
    // those of the former one.
    Q_EMIT sourceChanged();
    // Before attaching there is no ref: the source is only stored, and onAttached binds the
    // rebuild later. Afterwards it must be bound anew, because rebuild picks the providers it
    // watches by the source.
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

QString HomePosterBeltState::title() const
{
    switch (m_source) {
    case Source::RecentlyAdded:
        return homeText("recently_added");
    case Source::RecentSeries:
        return homeText("series_and_shows");
    case Source::MyList:
        break;
    }
    return homeText("my_list");
}

void HomePosterBeltState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void HomePosterBeltState::rebuild()
{
    switch (m_source) {
    case Source::RecentlyAdded: {
        const AsyncValue<QList<HomeTitle>> mixed = m_ref->watch(recentlyAddedMixedProvider);
        // The value is tested before the loading state, so titles already held stay on show during
        // a reload. Without a value the belt is empty, and marked as loading only while a load is
        // running; a failure ends as an empty belt that is not loading.
        if (mixed.hasValue())
            show(false, *mixed.valueOrNull());
        else
            show(mixed.isLoading(), {});
        return;
    }
    case Source::RecentSeries: {
        const AsyncValue<QList<Series>> newest = m_ref->watch(recentSeriesProvider);
        if (newest.hasValue())
            show(false, asHomeTitles(*newest.valueOrNull()));
        else
            show(newest.isLoading(), {});
        return;
    }
    case Source::MyList:
        break;
    }
    // Both sets are watched before the early return below, so the pass depends on each of them
    // even when the other is the one still loading.
    const AsyncValue<HiddenByPlaylist> hiddenVod = m_ref->watch(hiddenByPlaylistProvider(hiddenVodCategoriesKey));
    const AsyncValue<HiddenByPlaylist> hiddenSeries = m_ref->watch(hiddenByPlaylistProvider(hiddenSeriesCategoriesKey));
    if (!hiddenVod.hasValue() || !hiddenSeries.hasValue()) {
        // A failed set counts as empty; one still loading keeps the belt an empty row.
        if (hiddenVod.isLoading() || hiddenSeries.isLoading()) {
            // The My List titles are not read yet: with a set still missing, films or series of
            // hidden categories would appear and then vanish once it arrived.
            show(false, {});
            return;
        }
    }
    MyListInputs inputs;
    inputs.movies = m_ref->watch(watchlistMoviesProvider).valueOr({});
    inputs.series = m_ref->watch(watchlistSeriesProvider).valueOr({});
    inputs.activePlaylistId = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));
    inputs.hiddenVod = hiddenVod.valueOr({});
    inputs.hiddenSeries = hiddenSeries.valueOr({});
    // The active playlist's adult categories come from their own provider and must go in first,
    // because the helper below skips a playlist that already has an entry.
    inputs.adultIdsByPlaylist.insert(inputs.activePlaylistId, m_ref->watch(adultCategoryIdsProvider).valueOr({}));
    // Adds the adult categories of one playlist, once. With A active and films from A, B and B,
    // the first is skipped because A has its entry, the second looks B up, and the third finds B
    // already there. Titles without a playlist id add nothing.
    const auto addPlaylist = [&](const std::optional<QString> &playlistId) {
        const QString id = playlistId.value_or(QString());
        if (id.isEmpty() || inputs.adultIdsByPlaylist.contains(id))
            return;
        // Two layers are unwrapped: the provider may have no value yet, and its value may itself
        // be none. Either way the playlist gets an entry with an empty set.
        inputs.adultIdsByPlaylist.insert(id, m_ref->watch(adultVodCategoryIdsForPlaylistProvider(id)).valueOr({}).value_or(QSet<QString>()));
    };
    for (const Movie &movie : std::as_const(inputs.movies))
        addPlaylist(movie.playlistId());
    for (const Series &one : std::as_const(inputs.series))
        addPlaylist(one.playlistId());
    const MyListTitles kept = myListTitles(inputs);
    // Films come before series in one list, so with two films and three series, position 2 is the
    // first series.
    show(false, asHomeTitles(kept.movies) + asHomeTitles(kept.series));
}

void HomePosterBeltState::show(bool loading, QList<HomeTitle> titles)
{
    // An unchanged result stops here, so a rebuild that yields the same titles neither remakes the
    // cards nor makes the view redraw them.
    if (m_loading == loading && m_titles == titles && !m_posters.isEmpty() == !titles.isEmpty())
        return;
    m_loading = loading;
    m_titles = std::move(titles);
    m_posters.clear();
    // The mixed belt shows a series' display name; every other card keeps the provider's.
    for (const HomeTitle &title : std::as_const(m_titles))
        m_posters.append(homeCard(title, !(m_source == Source::RecentlyAdded && title.series)));
    Q_EMIT postersChanged();
}

void HomePosterBeltState::open(int index)
{
    // Positions come from the view and may no longer fit the titles, so one out of range opens
    // nothing. With five titles, 0 to 4 are accepted.
    if (index >= 0 && index < m_titles.size())
        openHomeTitle(this, m_titles[index]);
}

void HomePosterBeltState::viewAll()
{
    switch (m_source) {
    case Source::RecentlyAdded:
        // The belt mixes films and series, but its page is a list of films from a provider of its
        // own. The page passes in its own ref, so its watch does not go through this controller's.
        detail::detachTask(openViewAllScreen(this, homeText("recently_added"), ViewAllSource::ofMovies([](const ViewRef &ref) {
                                                 return ref.watch(recentlyAddedFullProvider);
                                             })),
                           "recently added page");
        return;
    case Source::RecentSeries:
        // The page lists the series of allSeriesProvider, not just the recent ones the belt shows.
        detail::detachTask(openViewAllScreen(this, homeText("series_and_shows"), ViewAllSource::ofSeries([](const ViewRef &ref) {
                                                 return ref.watch(allSeriesProvider);
                                             })),
                           "series page");
        return;
    case Source::MyList:
        openWatchlistScreen();
        return;
    }
}

HomeCategoryBeltsState::HomeCategoryBeltsState(QObject *parent) : ContainerBoundController(parent) {}

HomeCategoryBeltsState::~HomeCategoryBeltsState() = default;

void HomeCategoryBeltsState::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    // As with the poster belt, a kind set before attaching is only stored; later the rebuild must
    // run against the other kind's provider.
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void HomeCategoryBeltsState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void HomeCategoryBeltsState::rebuild()
{
    // Both record lists are emptied, whichever kind is built next, so a change of kind leaves no
    // records of the former one behind.
    m_belts.clear();
    m_movieBelts.clear();
    m_seriesBelts.clear();
    if (isSeries()) {
        const AsyncValue<QList<SeriesCategoryBelt>> records = m_ref->watch(seriesCategoryBeltsProvider);
        // Loading means that there is nothing to show yet. A reload that still holds belts does
        // not count, nor does a failure, which leaves the list empty.
        m_loading = !records.hasValue() && records.isLoading();
        // The limit is applied to the records and not just to the maps, so a belt number means the
        // same in both. A shorter list is taken whole.
        m_seriesBelts = records.valueOr({}).mid(0, kSeriesCategoryBeltsShown);
        for (const SeriesCategoryBelt &belt : std::as_const(m_seriesBelts)) {
            QVariantList posters;
            for (const HomeTitle &title : asHomeTitles(belt.series))
                posters.append(homeCard(title, true));
            m_belts.append(QVariantMap{{QStringLiteral("title"), belt.title}, {QStringLiteral("posters"), posters}});
        }
    } else {
        const AsyncValue<QList<MovieCategoryBelt>> records = m_ref->watch(movieCategoryBeltsProvider);
        m_loading = !records.hasValue() && records.isLoading();
        m_movieBelts = records.valueOr({}).mid(0, kMovieCategoryBeltsShown);
        for (const MovieCategoryBelt &belt : std::as_const(m_movieBelts)) {
            QVariantList posters;
            for (const HomeTitle &title : asHomeTitles(belt.movies))
                posters.append(homeCard(title, true));
            m_belts.append(QVariantMap{{QStringLiteral("title"), belt.title}, {QStringLiteral("posters"), posters}});
        }
    }
    // Sent after each pass, even when the belts came out the same, unlike the poster belt, which
    // compares first.
    Q_EMIT beltsChanged();
}

void HomeCategoryBeltsState::open(int belt, int index)
{
    if (isSeries()) {
        // The order of the tests matters: the belt number must be known to be in range before that
        // belt's titles can be counted.
        if (belt >= 0 && belt < m_seriesBelts.size() && index >= 0 && index < m_seriesBelts[belt].series.size())
            openHomeTitle(this, HomeTitle{.series = m_seriesBelts[belt].series[index]});
    } else if (belt >= 0 && belt < m_movieBelts.size() && index >= 0 && index < m_movieBelts[belt].movies.size()) {
        openHomeTitle(this, HomeTitle{.movie = m_movieBelts[belt].movies[index]});
    }
}

void HomeCategoryBeltsState::viewAll(int belt)
{
    if (isSeries()) {
        if (belt < 0 || belt >= m_seriesBelts.size())
            return;
        const SeriesCategoryBelt &record = m_seriesBelts[belt];
        // The lambda below holds this key by value. A rebuild while the page is open clears the
        // belt records, so a reference to the record would not outlive it.
        const HomeCategoryKey key{record.id, record.playlistId};
        detail::detachTask(openViewAllScreen(this, record.title, ViewAllSource::ofSeries([key](const ViewRef &ref) {
                                                 return ref.watch(homeCategorySeriesProvider(key));
                                             }),
                                             record.playlistId),
                           "category page");
        return;
    }
    if (belt < 0 || belt >= m_movieBelts.size())
        return;
    const MovieCategoryBelt &record = m_movieBelts[belt];
    const HomeCategoryKey key{record.id, record.playlistId};
    detail::detachTask(openViewAllScreen(this, record.title, ViewAllSource::ofMovies([key](const ViewRef &ref) {
                                             return ref.watch(homeCategoryMoviesProvider(key));
                                         }),
                                         record.playlistId),
                       "category page");
}

SharedWithMeBeltState::SharedWithMeBeltState(QObject *parent) : ContainerBoundController(parent) {}

SharedWithMeBeltState::~SharedWithMeBeltState() = default;

void SharedWithMeBeltState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void SharedWithMeBeltState::rebuild()
{
    // An inbox that is loading or has failed counts as empty, so the belt then simply has no
    // tiles.
    m_shares = m_ref->watch(shareInboxProvider).valueOr({}).shares;
    const QString from = homeText("shared_by");
    // Watching the posters inside the rebuild makes the tiles depend on them too, so a picture
    // found later can reach its tile. Until then, or when the lookup fails, the answer is none. A
    // share without a reference id is looked up with an empty one, next to its kind and title.
    const SharePosterLookup poster = [this](const SharedItem &share) {
        return m_ref->watch(sharePosterProvider(SharePosterKey{share.kind, share.refId.value_or(QString()), share.title})).valueOr(std::nullopt);
    };
    m_tiles.clear();
    // One tile is made for each share, in order, so a tile's position also finds its share when it
    // is opened.
    for (const SharedItem &share : std::as_const(m_shares)) {
        const SharedTileView view = sharedTileView(share, from, poster);
        m_tiles.append(QVariantMap{{QStringLiteral("title"), view.title},
                                   {QStringLiteral("sender"), view.sender},
                                   {QStringLiteral("pictureUrl"), view.pictureUrl}});
    }
    Q_EMIT tilesChanged();
}

void SharedWithMeBeltState::open(int index)
{
    if (index < 0 || index >= m_shares.size())
        return;
    // Opening a share needs the container, so nothing happens when the controller has none.
    if (ProviderContainer *owner = container())
        detail::detachTask(openSharedItem(this, *owner, m_shares[index]), "shared title");
}

void SharedWithMeBeltState::viewAll()
{
    detail::detachTask(openSharedWithMeScreen(this), "shared with me page");
}

} // namespace zv
