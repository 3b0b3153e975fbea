/*
 * Drives a film or series tab, with the differences between the two kept in a shared VodTabKind. A
 * user action changes the section, category, sort, selection or open group and calls rebuild,
 * which reads the providers through m_ref, fills the fields the view shows and emits the change
 * signals; before onAttached has made m_ref, rebuild does nothing. Tiles are addressed by index,
 * so m_tiles has to stay parallel to the list behind the section. The new-shares popup and the
 * bulk actions are detached coroutines that hold a copy of m_alive and test it before touching
 * members after a wait.
 */
#include "features/catalog/vod_tab_controller.h"

#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "data/repositories/favourites_repository.h"
#include "features/detail/detail_routes.h"
#include "features/friends/friends_routes.h"
#include "features/live/live_routes.h"
#include "state/active_content.h"
#include "state/catalog/catalogue_state.h"
#include "state/catalog/catalogue_statistics.h"
#include "state/content_actions/item_actions.h"
#include "state/cross_device_history.h"
#include "state/favourites/favourite_lists.h"
#include "state/favourites/watchlist_lists.h"
#include "state/live/media_groups_state.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_health.h"
#include "state/preference_switches.h"
#include "state/search/search_tabs.h"
#include "state/state_spine.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QVariantMap>

namespace zv {

Q_LOGGING_CATEGORY(lcVodTab, "zv.vodtab")

namespace {

// Binds a header label and icon to a section value, so the order in the header does not depend on
// the enum; headerPairIndex searches by section.
struct HeaderPair
{
    int section;
    const char *label;
    const char *icon;
};

// Fixed English labels, not translation keys.
constexpr HeaderPair kHeaderPairs[] = {
    {VodTabController::Categories, "Categories", "grid_view"},
    {VodTabController::Discover, "Discover", "auto_awesome"},
    {VodTabController::ContinueWatching, "Continue Watching", "play_circle_outline"},
    {VodTabController::MyList, "My List", "bookmark_border"},
    {VodTabController::Favourites, "Favourites", "favorite"},
    {VodTabController::SharedWithMe, "Shared", "people"},
};

// contentType and listType both end up as FavouriteItem::contentType in addAll, which keeps
// favourites and My List apart in one repository. historyType goes into the rows that removeAll
// deletes.
VodTabKind makeMoviesKind()
{
    VodTabKind k;
    k.series = false;
    k.nodePrefix = QStringLiteral("movies");
    k.contentType = QStringLiteral("movie");
    k.listType = QStringLiteral("watchlist_movie");
    k.historyType = QStringLiteral("movie");
    k.removedKey = QStringLiteral("select_removed_n");
    k.emptyIcon = QStringLiteral("movie_outlined");
    k.noTitlesYetKey = QStringLiteral("no_movies_yet");
    k.addPlaylistKey = QStringLiteral("add_playlist_to_browse_movies");
    k.gridTitleKey = QStringLiteral("movies");
    k.gridEmptyKey = QStringLiteral("no_movies_here");
    k.sharedEmptyKey = QStringLiteral("no_shared_movies");
    k.continueEmptyMessage = QStringLiteral("Movies you start watching show up here so you can pick up where you left off. "
                                            "Finished ones move to Recently Watched.");
    k.recentEmptyMessage = QStringLiteral("Movies you watch show up here.");
    k.myListMessage = QStringLiteral("Add a movie to My List to save it for later.");
    k.favouritesEmptyTitle = QStringLiteral("No favourite movies yet");
    k.favouritesEmptyMessage = QStringLiteral("Mark a movie as a favourite and it appears here.");
    k.groupEmptyMessage = QStringLiteral("Nothing in this group yet. Open a film and use \"Add to group\" to put it here.");
    k.offerCinema = true;
    k.providerDownBanner = true;
    k.recentSelectable = true;
    k.recentProgress = false;
    // Films offer share management on the received half too, series on the sent half alone;
    // showsManageShares makes the choice.
    k.manageSharesWhenReceived = true;
    k.watchedGridUpToRecentButton = false;
    // Bulk actions on films use m_continue as it was last built, while the series kind reads the
    // provider again when the action runs.
    k.continueEntriesReadAtRun = false;
    return k;
}

// Fills the same fields as makeMoviesKind. A field added to VodTabKind needs a value in both
// functions, or one tab runs with whatever the default is.
VodTabKind makeSeriesKind()
{
    VodTabKind k;
    k.series = true;
    k.nodePrefix = QStringLiteral("series");
    k.contentType = QStringLiteral("series");
    k.listType = QStringLiteral("watchlist_series");
    k.historyType = QStringLiteral("series");
    k.removedKey = QStringLiteral("continue_removed_n");
    k.emptyIcon = QStringLiteral("video_collection_outlined");
    k.noTitlesYetKey = QStringLiteral("no_series_yet");
    k.addPlaylistKey = QStringLiteral("add_playlist_to_browse_series");
    k.gridTitleKey = QStringLiteral("series");
    k.gridEmptyKey = QStringLiteral("no_series_here");
    k.sharedEmptyKey = QStringLiteral("no_shared_series");
    k.continueEmptyMessage = QStringLiteral("Shows you start watching appear here so you can jump back into the next episode.");
    k.recentEmptyMessage = QStringLiteral("Shows you watch show up here.");
    k.myListMessage = QStringLiteral("Add a show to My List to save it for later.");
    k.favouritesEmptyTitle = QStringLiteral("No favourite shows yet");
    k.favouritesEmptyMessage = QStringLiteral("Mark a show as a favourite and it appears here.");
    k.groupEmptyMessage = QStringLiteral("Nothing in this group yet. Open a show and use \"Add to group\" to put it here.");
    k.offerCinema = false;
    k.providerDownBanner = false;
    k.recentSelectable = false;
    // Recently Watched cards of series carry their progress; for films continueTile gets false and
    // writes -1.0 instead.
    k.recentProgress = true;
    k.manageSharesWhenReceived = false;
    // Up from a watched grid goes to the Recent button if that is attached, not straight to the
    // chip as in the film tab.
    k.watchedGridUpToRecentButton = true;
    k.continueEntriesReadAtRun = true;
    return k;
}

// One decimal, so 7.26 becomes "7.3"; a title without a rating gives an empty string, not "0.0".
QString ratingText(std::optional<double> rating)
{
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

// The year serves as both subtitle and year. A progress of -1.0 stands for no progress, as a real
// 0.0 would be a value of its own.
QVariantMap movieTile(const Movie &m)
{
    return {{QStringLiteral("title"), m.name()},
            {QStringLiteral("poster"), m.streamIcon().value_or(QString())},
            {QStringLiteral("subtitle"), m.year().value_or(QString())},
            {QStringLiteral("year"), m.year().value_or(QString())},
            {QStringLiteral("rating"), ratingText(m.rating())},
            {QStringLiteral("id"), m.streamId()},
            {QStringLiteral("fallbackId"), m.streamId()},
            {QStringLiteral("playlistId"), m.playlistId().value_or(QString())},
            {QStringLiteral("adult"), isAdultItemTitle(m.name())},
            {QStringLiteral("progress"), -1.0}};
}

// Keeps the keys of movieTile, so code such as the playlist stamp in categoryTiles can handle
// either kind of tile.
QVariantMap seriesTile(const Series &s)
{
    return {{QStringLiteral("title"), s.name()},
            {QStringLiteral("poster"), s.cover().value_or(QString())},
            {QStringLiteral("subtitle"), s.year().value_or(QString())},
            {QStringLiteral("year"), s.year().value_or(QString())},
            {QStringLiteral("rating"), ratingText(s.rating())},
            {QStringLiteral("id"), s.seriesId()},
            {QStringLiteral("fallbackId"), s.seriesId()},
            {QStringLiteral("playlistId"), s.playlistId().value_or(QString())},
            {QStringLiteral("adult"), isAdultItemTitle(s.name())},
            {QStringLiteral("progress"), -1.0}};
}

// True while there is nothing to show yet. A refresh that still carries its old value gives false,
// so lists do not fall back to a loading state on each reload.
template<typename T>
bool stillLoading(const AsyncValue<T> &v)
{
    return v.isLoading() && !v.hasValue();
}

// Gives an empty T when there is no value, so loading and failed lists both read as empty; callers
// that must tell loading apart also ask stillLoading.
template<typename T>
T valueOr(const AsyncValue<T> &v)
{
    return v.valueOrNull() ? *v.valueOrNull() : T{};
}

// Replaces the first "{n}" of the translated text: "{n} added" with 3 gives "3 added".
QString filledCount(const QString &key, qsizetype n)
{
    return fillPlaceholder(uiText(key), QStringLiteral("{n}"), QString::number(n), Occurrences::First);
}

} // namespace

// Returns the same static object on each call. setKind compares kinds by address, and references
// to a kind stay valid after a controller is gone.
const VodTabKind &VodTabKind::movies()
{
    static const VodTabKind kind = makeMoviesKind();
    return kind;
}

const VodTabKind &VodTabKind::seriesTab()
{
    static const VodTabKind kind = makeSeriesKind();
    return kind;
}

// The grid reports user actions through these callbacks, set once here; they capture this, and the
// grid is a child of the controller. Data goes to the grid later, by feedGrid.
VodTabController::VodTabController(QObject *parent) : ContainerBoundController(parent), m_grid(new CatalogGridModel(this))
{
    CatalogGridCallbacks callbacks;
    callbacks.onOpen = [this](int index) { openCategoryTile(index); };
    callbacks.onSelectCategory = [this](const std::optional<QString> &selection) {
        m_categoryId = selection;
        rebuild();
    };
    // Goes through pickSort, so choosing the current sort again reverses the order.
    callbacks.onSortChanged = [this](CatalogSort sort) { pickSort(static_cast<int>(sort)); };
    callbacks.onQueryChanged = [this](const QString &query) { setQuery(query); };
    callbacks.onUpFromFirstRow = [this] { Q_EMIT focusNodeRequested(node(QStringLiteral("CatSearch"))); };
    callbacks.onManageGroups = [this] {
        QObject *context = m_view ? m_view.data() : static_cast<QObject *>(this);
        detail::detachTask(openManageMediaGroups(context, m_kind->contentType), "vod tab groups");
    };
    m_grid->setCallbacks(std::move(callbacks));
}

// Coroutines still waiting hold their own copy of the shared flag. Clearing it here tells them,
// when they resume, that the members are gone.
VodTabController::~VodTabController()
{
    *m_alive = false;
}

void VodTabController::setKind(int kind)
{
    // 1 selects series; any other number falls back to films.
    const VodTabKind *next = kind == 1 ? &VodTabKind::seriesTab() : &VodTabKind::movies();
    if (next == m_kind)
        return;
    m_kind = next;
    Q_EMIT kindChanged();
    if (m_ref)
        rebuild();
}

void VodTabController::setTvMode(bool tv)
{
    if (tv == m_tv)
        return;
    m_tv = tv;
    // kind, TV mode and view share this one notify signal, so a listener has to read all of them
    // again.
    Q_EMIT kindChanged();
}

void VodTabController::setView(QObject *view)
{
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT kindChanged();
}

QVariantList VodTabController::sectionPairs() const
{
    QVariantList out;
    for (const HeaderPair &pair : kHeaderPairs)
        out.append(QVariantMap{{QStringLiteral("section"), pair.section},
                               {QStringLiteral("label"), QString::fromLatin1(pair.label)},
                               {QStringLiteral("icon"), QString::fromLatin1(pair.icon)}});
    return out;
}

QString VodTabController::emptyTabTitle() const
{
    return uiText(m_kind->noTitlesYetKey);
}

QString VodTabController::emptyTabMessage() const
{
    return uiText(m_kind->addPlaylistKey);
}

// Sections without a header entry give 0: with RecentlyWatched open, the result is the index of
// Categories.
int VodTabController::headerPairIndex() const
{
    for (int i = 0; i < int(std::size(kHeaderPairs)); ++i)
        if (kHeaderPairs[i].section == m_section)
            return i;
    return 0;
}

// m_ref has to exist before the listeners and rebuild, as both work through it. The first focus
// request comes last, after the fields have been filled.
void VodTabController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_grid->attach(container);
    const auto &active = m_kind->series ? seriesTabActiveProvider : moviesTabActiveProvider;
    // The earlier value may be missing; a null pointer counts as "was not active".
    m_ref->listen(active, [this](const bool *was, const bool &now) { onTabActiveChanged(was && *was, now); });
    m_ref->listen(navDownToContentPulseProvider, [this](const int *, const int &) {
        const auto &activeNow = m_kind->series ? seriesTabActiveProvider : moviesTabActiveProvider;
        // The pulse is a single provider for both kinds, so a tab that is not the active one must
        // ignore it or it would pull the focus to itself.
        if (m_tv && m_ref->read(activeNow))
            Q_EMIT focusFirstChipRequested();
    });
    m_ref->listen(mediaGroupsProvider(m_kind->contentType), [this](const AsyncValue<QList<MediaGroup>> *,
                                                                  const AsyncValue<QList<MediaGroup>> &next) {
        // While the groups are loading or failed there is no value, and the selection is left
        // alone rather than taken for a deleted group.
        if (next.valueOrNull())
            onGroupsChanged(*next.valueOrNull());
    });
    rebuild();
    if (m_tv)
        Q_EMIT focusFirstChipRequested();
}

// Acts on the two edges: leaving the tab clears its search, entering it in TV mode asks for focus
// on the first chip. Calls where was equals now do nothing.
void VodTabController::onTabActiveChanged(bool was, bool now)
{
    if (was && !now) {
        // What was typed is gone when the tab comes back.
        ++m_searchReset;
        m_ref->set(m_kind->series ? seriesTabQueryProvider : movieTabQueryProvider, QString());
        // The raised reset token is a plain member that no provider announces, so the grid learns
        // of it through this rebuild.
        rebuild();
    } else if (!was && now && m_tv) {
        Q_EMIT focusFirstChipRequested();
    }
}

// When the group used as category filter no longer exists, the filter drops to no category.
// Ordinary categories and groups still in the list stay selected.
void VodTabController::onGroupsChanged(const QList<MediaGroup> &groups)
{
    if (!isGroupSel(m_categoryId))
        return;
    for (const MediaGroup &group : groups)
        if (groupSelId(group.id) == *m_categoryId)
            return;
    m_categoryId.reset();
    changed();
    rebuild();
}

// The notice signal goes out in any case; the snack bar also needs a view, an attached container
// and a presenter that is set.
void VodTabController::toast(const QString &text)
{
    Q_EMIT notice(text);
    if (m_view && m_ref)
        if (const PlayerSnack show = m_ref->read(playerSnackProvider))
            show(m_view, text, std::chrono::seconds(3));
}

void VodTabController::changed()
{
    Q_EMIT stateChanged();
}

// The one place that derives the visible state. The lambda watches what the current section needs,
// so a provider change can run it again without a user action, and it must not rely on values left
// from an earlier run.
void VodTabController::rebuild()
{
    if (!m_ref)
        return;
    m_ref->bind([this] {
        const auto repo = m_ref->watch(contentRepoForActivePlaylistProvider);
        // The repository holder answers none while the playlist list is still read: that is
        // not yet "no catalogue".
        const bool loading = repo.isLoading() || stillLoading(m_ref->watch(activePlaylistProvider));
        // "None" needs a finished load and then either no value or a null repository; while
        // loading it stays false.
        const bool none = !loading && !(repo.valueOrNull() && *repo.valueOrNull());
        m_repoState = loading ? QStringLiteral("loading") : (none ? QStringLiteral("none") : QStringLiteral("ready"));
        m_unusable = m_ref->watch(playlistUnusableProvider);
        m_unseen = m_ref->watch(m_kind->series ? unseenSharedSeriesProvider : unseenSharedMoviesProvider);
        m_query = m_ref->watch(m_kind->series ? seriesTabQueryProvider : movieTabQueryProvider);
        // Each run starts from empty tiles and messages. Without this the appends below would add
        // to the tiles of the previous run or section.
        m_tiles.clear();
        m_tilesLoading = false;
        m_emptyTitle.clear();
        m_emptyMessage.clear();
        switch (m_section) {
        case Categories: rebuildCategories(); break;
        case ContinueWatching:
        case RecentlyWatched:
        case Favourites: rebuildWatched(); break;
        case SharedWithMe: rebuildShares(); break;
        case MyList:
            rebuildTitleList(m_kind->series ? QList<Movie>() : valueOr(m_ref->watch(watchlistMoviesProvider)),
                             m_kind->series ? valueOr(m_ref->watch(watchlistSeriesProvider)) : QList<Series>());
            // The lists above already come back empty while loading; this flag lets the view tell
            // that apart from a list that is really empty.
            m_tilesLoading = m_kind->series ? stillLoading(m_ref->watch(watchlistSeriesProvider))
                                            : stillLoading(m_ref->watch(watchlistMoviesProvider));
            m_emptyTitle = QStringLiteral("Nothing in your list yet");
            m_emptyMessage = m_kind->myListMessage;
            break;
        // Discover fills nothing here and is left with the cleared tiles.
        default: break;
        }
        // Emitted after all fields are set, so a listener that reads back sees one consistent
        // state.
        Q_EMIT stateChanged();
        Q_EMIT listsChanged();
    });
}

// Picks the list by priority: search text first, then a chosen group, then the category. A search
// therefore ignores the selected category, which applies again once the text is cleared.
void VodTabController::rebuildCategories()
{
    const bool series = m_kind->series;
    m_categoriesLoading = stillLoading(m_ref->watch(series ? seriesCategoriesProvider : movieCategoriesProvider));
    const auto playlists = m_ref->watch(playlistsProvider);
    m_manyPlaylists = playlists.valueOrNull() && playlists.valueOrNull()->size() > 1;
    // A query of spaces alone does not count as a search.
    const bool searching = !m_query.trimmed().isEmpty();
    if (!series) {
        AsyncValue<QList<Movie>> items;
        if (searching)
            items = m_ref->watch(catalogMovieResultsProvider);
        else if (isGroupSel(m_categoryId))
            items = m_ref->watch(moviesInGroupProvider(groupIdOf(*m_categoryId)));
        else
            items = m_ref->watch(moviesForCategoryProvider(m_categoryId));
        // During a search any load counts, even when old results are at hand, because those belong
        // to the previous text. Otherwise a refresh keeps the present titles on screen.
        m_itemsLoading = searching ? items.isLoading() : stillLoading(items);
        m_movies = sortMovies(valueOr(items), m_sort, m_reverse);
        // The list of the other kind must be empty: feedGrid and categoryTiles append both lists,
        // and an old one would shift the tile indexes.
        m_series.clear();
    } else {
        AsyncValue<QList<Series>> items;
        if (searching)
            items = m_ref->watch(catalogSeriesResultsProvider);
        else if (isGroupSel(m_categoryId))
            items = m_ref->watch(seriesInGroupProvider(groupIdOf(*m_categoryId)));
        else
            items = m_ref->watch(seriesForCategoryProvider(m_categoryId));
        m_itemsLoading = searching ? items.isLoading() : stillLoading(items);
        m_series = sortSeries(valueOr(items), m_sort, m_reverse);
        m_movies.clear();
    }
    feedGrid();
}

// Translates the sorted list and the filter state into grid items and parameters. Items keep the
// list's order, since openCategoryTile uses the grid's index on m_movies or m_series directly. It
// runs inside the binding of rebuild, so its watches count there too.
void VodTabController::feedGrid()
{
    const bool series = m_kind->series;
    const std::optional<QString> scopePlaylist = m_ref->watch(vodPlaylistIdProvider);
    auto stamped = [&](CatalogGridItem item, const std::optional<QString> &own) {
        // A title's own playlist id wins; a missing or empty one is replaced by the playlist in
        // scope.
        item.playlistId = own && !own->isEmpty() ? own : scopePlaylist;
        return item;
    };
    QList<CatalogGridItem> items;
    items.reserve(series ? m_series.size() : m_movies.size());
    for (const Movie &m : m_movies)
        items.append(stamped(catalogGridItemOf(m, false), m.playlistId()));
    for (const Series &s : m_series)
        items.append(stamped(catalogGridItemOf(s, false), s.playlistId()));

    CatalogGridParams params;
    params.title = uiText(m_kind->gridTitleKey);
    params.loading = m_itemsLoading;
    params.isSeries = series;
    params.manyPlaylists = m_manyPlaylists;
    params.showSelectors = true;
    const auto categories = m_ref->watch(series ? seriesCategoriesProvider : movieCategoriesProvider);
    params.categories = valueOr(categories);
    params.categoriesLoading = m_categoriesLoading;
    params.groups = valueOr(m_ref->watch(mediaGroupsProvider(m_kind->contentType)));
    params.offerCinema = m_kind->offerCinema;
    params.selectedCategoryId = m_categoryId;
    params.sort = m_sort;
    params.reverse = m_reverse;
    const bool allScope = m_ref->watch(vodScopeIsAllProvider);
    const AsyncValue<CatalogueStats> stats = m_ref->watch(series ? seriesCatalogueStatsProvider : movieCatalogueStatsProvider);
    // Statistics are left unset while they load or when the scope covers all playlists; in that
    // scope the percentage and total below take their place.
    if (!stats.isLoading() && stats.valueOrNull() && !allScope)
        params.stats = *stats.valueOrNull();
    if (allScope) {
        const auto scope = m_ref->watch(series ? allPlaylistsSeriesScopeProvider : allPlaylistsMovieScopeProvider);
        // Keeps "not known yet" as an empty optional, so the total stays unset instead of showing
        // as 0.
        const std::optional<CatalogueScope> value =
            scope.valueOrNull() ? std::optional<CatalogueScope>(*scope.valueOrNull()) : std::nullopt;
        params.scopePercent = scopePercent(value);
        params.scopeTotal = value ? value->total : std::nullopt;
    }
    params.searchResetToken = m_searchReset;
    params.emptyIcon = m_kind->emptyIcon;
    params.emptyText = uiText(m_kind->gridEmptyKey);
    params.pageSize = 50;
    params.hasManageGroups = true;
    m_grid->setParams(std::move(items), std::move(params));
}

// Builds the tiles from the lists of the last rebuild, in the same order. It can be called before
// the container is attached, and titles without a playlist then keep an empty id.
QVariantList VodTabController::categoryTiles() const
{
    QVariantList out;
    const std::optional<QString> scopePlaylist = m_ref ? m_ref->read(vodPlaylistIdProvider) : std::nullopt;
    auto stamp = [&](QVariantMap tile) {
        if (tile.value(QStringLiteral("playlistId")).toString().isEmpty())
            tile.insert(QStringLiteral("playlistId"), scopePlaylist.value_or(QString()));
        return tile;
    };
    for (const Movie &m : m_movies)
        out.append(stamp(movieTile(m)));
    for (const Series &s : m_series)
        out.append(stamp(seriesTile(s)));
    return out;
}

// Names an entry by playlist and title id, so the same id in two playlists gives two keys: id 42
// in playlist p1 is "p1|42". An entry without a title of this kind gives a bare "|".
QString VodTabController::selectionKey(const ContinueItem &entry) const
{
    if (m_kind->series)
        return entry.series ? entry.series->playlistId().value_or(QString()) + u'|' + entry.series->seriesId() : QString(u'|');
    return entry.movie ? entry.movie->playlistId().value_or(QString()) + u'|' + entry.movie->streamId() : QString(u'|');
}

QList<ContinueItem> VodTabController::watchedEntries(int section) const
{
    return section == RecentlyWatched ? m_recent : m_continue;
}

// Turns one history entry into a tile. The series part is looked at first, so an entry that has
// both a series and a film is shown as the series.
QVariantMap VodTabController::continueTile(const ContinueItem &entry, bool progress) const
{
    QVariantMap tile;
    QString title;
    QString poster;
    QString id;
    QString playlist;
    if (entry.series) {
        title = entry.series->name();
        poster = entry.series->cover().value_or(QString());
        id = entry.series->seriesId();
        playlist = entry.series->playlistId().value_or(QString());
    } else if (entry.movie) {
        title = entry.movie->name();
        poster = entry.movie->streamIcon().value_or(QString());
        id = entry.movie->streamId();
        playlist = entry.movie->playlistId().value_or(QString());
    }
    const QString active = activePlaylistIdOf(m_ref->read(activePlaylistProvider));
    const QString key = selectionKey(entry);
    tile.insert(QStringLiteral("title"), title);
    tile.insert(QStringLiteral("poster"), poster);
    tile.insert(QStringLiteral("subtitle"), entry.subtitle());
    tile.insert(QStringLiteral("rating"), QString());
    // -1.0 covers both a section that shows no progress and an entry that has none recorded.
    tile.insert(QStringLiteral("progress"), progress && entry.progress ? *entry.progress : -1.0);
    // The id is given just for local entries of the active playlist. For a title from another
    // device or playlist it stays empty, so it cannot be looked up in the wrong catalogue.
    tile.insert(QStringLiteral("fallbackId"), !entry.fromDevice && playlist == active ? id : QString());
    tile.insert(QStringLiteral("key"), key);
    // The mark is stored in the tile, which is why each change of the selection ends in a rebuild.
    tile.insert(QStringLiteral("selected"), m_selected.contains(key));
    return tile;
}

// Serves the three sections built from watched or saved titles. Each branch fills its list and
// m_tiles in the same order and returns early; Favourites is what remains at the end.
void VodTabController::rebuildWatched()
{
    const bool series = m_kind->series;
    auto ofKind = [series](QList<ContinueItem> list) {
        // For films an entry must have a movie and no series. The playlist filter further down
        // depends on this when it dereferences e.movie without a check.
        list.removeIf([series](const ContinueItem &e) { return series ? !e.series : (e.series || !e.movie); });
        return list;
    };
    if (m_section == ContinueWatching) {
        const auto v = m_ref->watch(continueWatchingProvider);
        m_continue = ofKind(valueOr(v));
        m_tilesLoading = stillLoading(v);
        for (const ContinueItem &e : m_continue)
            m_tiles.append(continueTile(e, true));
        m_emptyTitle = QStringLiteral("Nothing to continue");
        m_emptyMessage = m_kind->continueEmptyMessage;
        return;
    }
    if (m_section == RecentlyWatched) {
        const auto v = m_ref->watch(recentlyWatchedVodProvider);
        m_recent = ofKind(valueOr(v));
        // The list holds every playlist's titles; this tab shows the active playlist's.
        const QString active = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));
        // Runs before the tiles are built, so m_recent and m_tiles keep the same indexes. An entry
        // without a playlist id matches only when the active id is empty too.
        m_recent.removeIf([&active](const ContinueItem &e) {
            const std::optional<QString> &playlist = e.series ? e.series->playlistId() : e.movie->playlistId();
            return playlist.value_or(QString()) != active;
        });
        m_tilesLoading = stillLoading(v);
        for (const ContinueItem &e : m_recent)
            m_tiles.append(continueTile(e, m_kind->recentProgress));
        m_emptyTitle = QStringLiteral("Nothing watched yet");
        m_emptyMessage = m_kind->recentEmptyMessage;
        return;
    }
    // Favourites: the group bar, then the favourites or the open group's members.
    m_groups.clear();
    for (const MediaGroup &g : valueOr(m_ref->watch(mediaGroupsProvider(m_kind->contentType))))
        m_groups.append(QVariantMap{{QStringLiteral("id"), g.id}, {QStringLiteral("name"), g.name}});
    // An open group replaces the favourites with its members, and its name becomes the title of
    // the empty state. closeGroup resets the id and brings the favourites back.
    if (m_openGroupId) {
        if (series) {
            const auto v = m_ref->watch(seriesInGroupProvider(*m_openGroupId));
            m_listSeries = valueOr(v);
            m_tilesLoading = stillLoading(v);
            for (const Series &s : m_listSeries) {
                QVariantMap tile = seriesTile(s);
                // Group members are shown without a rating, so the value written by seriesTile is
                // blanked.
                tile.insert(QStringLiteral("rating"), QString());
                m_tiles.append(tile);
            }
        } else {
            const auto v = m_ref->watch(moviesInGroupProvider(*m_openGroupId));
            m_listMovies = valueOr(v);
            m_tilesLoading = stillLoading(v);
            for (const Movie &m : m_listMovies) {
                QVariantMap tile = movieTile(m);
                tile.insert(QStringLiteral("rating"), QString());
                m_tiles.append(tile);
            }
        }
        m_emptyTitle = m_openGroupName;
        m_emptyMessage = m_kind->groupEmptyMessage;
        return;
    }
    if (series) {
        const auto v = m_ref->watch(favouriteSeriesProvider);
        rebuildTitleList({}, valueOr(v));
        m_tilesLoading = stillLoading(v);
    } else {
        const auto v = m_ref->watch(favouriteMoviesProvider);
        rebuildTitleList(valueOr(v), {});
        m_tilesLoading = stillLoading(v);
    }
    m_emptyTitle = m_kind->favouritesEmptyTitle;
    m_emptyMessage = m_kind->favouritesEmptyMessage;
}

// Stores the lists beside the tiles, as activateTile needs the full title and not the map. Callers
// pass an empty list for the other kind, which keeps the tile index equal to the list index.
void VodTabController::rebuildTitleList(const QList<Movie> &movies, const QList<Series> &series)
{
    m_listMovies = movies;
    m_listSeries = series;
    for (const Movie &m : movies)
        m_tiles.append(movieTile(m));
    for (const Series &s : series)
        m_tiles.append(seriesTile(s));
}

// Shows one direction at a time, received or sent, and refreshes the list of that direction alone;
// activateTile picks between m_received and m_sent by the same flag.
void VodTabController::rebuildShares()
{
    const bool series = m_kind->series;
    if (!m_sharedByMe) {
        const auto v = m_ref->watch(series ? sharedSeriesProvider : sharedMoviesProvider);
        m_received = valueOr(v);
        // The text is fetched once and its first "%s" filled per share: "From %s" with the name
        // Ann gives "From Ann".
        const QString from = uiText(QStringLiteral("shared_by"));
        for (const SharedItem &share : m_received)
            m_tiles.append(QVariantMap{{QStringLiteral("title"), share.title},
                                       {QStringLiteral("poster"), share.logo.value_or(QString())},
                                       {QStringLiteral("subtitle"),
                                        fillPlaceholder(from, QStringLiteral("%s"), share.fromName, Occurrences::First)},
                                       {QStringLiteral("rating"), QString()},
                                       {QStringLiteral("progress"), -1.0},
                                       {QStringLiteral("fallbackId"), share.refId.value_or(QString())}});
        m_emptyTitle = uiText(m_kind->sharedEmptyKey);
        m_emptyMessage = uiText(QStringLiteral("nothing_shared_hint"));
        return;
    }
    const auto v = m_ref->watch(series ? sentSeriesProvider : sentMoviesProvider);
    m_sent = valueOr(v);
    const QString to = uiText(QStringLiteral("shared_to"));
    for (const SentShare &share : m_sent)
        m_tiles.append(QVariantMap{{QStringLiteral("title"), share.title},
                                   {QStringLiteral("poster"), share.logo.value_or(QString())},
                                   {QStringLiteral("subtitle"),
                                    fillPlaceholder(to, QStringLiteral("%s"), share.toName, Occurrences::First)},
                                   {QStringLiteral("rating"), QString()},
                                   {QStringLiteral("progress"), -1.0},
                                   {QStringLiteral("fallbackId"), share.refId.value_or(QString())}});
    m_emptyTitle = uiText(QStringLiteral("nothing_sent_yet"));
    m_emptyMessage = uiText(QStringLiteral("nothing_sent_hint"));
}

// True in the shared section for the sent half of both kinds; on the received half it depends on
// the kind.
bool VodTabController::showsManageShares() const
{
    return m_section == SharedWithMe && (m_sharedByMe || m_kind->manageSharesWhenReceived);
}

// --- focus routing ------------------------------------------------------------------------

QString VodTabController::chipNode(int section) const
{
    // Section 0 of the film tab is "moviesChip0". The prefix keeps the nodes of the two tabs
    // apart.
    return m_kind->nodePrefix + QStringLiteral("Chip") + QString::number(section);
}

QString VodTabController::node(const QString &role) const
{
    // The sort button keeps one name in both tabs.
    if (role == QLatin1String("catalogSortStop"))
        return role;
    return m_kind->nodePrefix + role;
}

// Records which named focus nodes exist at present. The routing below consults this set, so a view
// has to report both arrival and removal, or focus is sent to a node that is gone.
void VodTabController::setAttached(const QString &name, bool attached)
{
    if (attached)
        m_attached.insert(name);
    else
        m_attached.remove(name);
}

// The order of the list is the order of preference; with none attached the result is empty,
// meaning no target.
QString VodTabController::firstAttached(const QStringList &nodes) const
{
    for (const QString &n : nodes)
        if (m_attached.contains(n))
            return n;
    return {};
}

// Answers where Down leads from the focused node. Names are matched against the attached set, so a
// control that is not on screen is passed over in favour of the next one; an empty string means
// there is no target here.
QString VodTabController::downTarget(const QString &focused) const
{
    // For an unusable playlist the Expired node comes before any other target, whatever section is
    // open, provided it is attached.
    if (m_unusable && isAttached(node(QStringLiteral("Expired"))))
        return node(QStringLiteral("Expired"));
    const QString sortNode = node(QStringLiteral("catalogSortStop"));
    const QString category = node(QStringLiteral("CatDropdown"));
    const QString search = node(QStringLiteral("CatSearch"));
    const QString playlist = node(QStringLiteral("PlaylistPill"));
    bool onChip = false;
    for (int i = 0; i < kSectionCount; ++i)
        onChip = onChip || focused == chipNode(i);
    const QString grid = isAttached(QStringLiteral("grid")) ? QStringLiteral("grid") : QString();

    if (m_section == Categories) {
        // The category toolbar is walked in steps: chip to sort, sort to playlist, playlist to
        // search. If sort is not attached, the chip leads to the category drop-down or else to
        // search.
        if (onChip)
            return firstAttached({sortNode, category, search});
        if (focused == sortNode)
            return firstAttached({playlist, category, search});
        if (focused == playlist || focused == category)
            return firstAttached({search});
        return {};
    }
    // Outside Categories this function routes Down from the chips alone.
    if (!onChip)
        return {};
    switch (m_section) {
    case ContinueWatching:
    case RecentlyWatched: {
        const QString button = firstAttached({node(QStringLiteral("RecentBtn"))});
        return button.isEmpty() ? grid : button;
    }
    case Discover: {
        const QString smart = firstAttached({node(QStringLiteral("DiscoverChip"))});
        return smart.isEmpty() ? grid : smart;
    }
    case SharedWithMe:
        // Goes to the half that is currently chosen, and to the manage button if that half is not
        // attached.
        return firstAttached({node(m_sharedByMe ? QStringLiteral("SharedByMeHalf") : QStringLiteral("SharedWithMeHalf")),
                              node(QStringLiteral("ManageShares"))});
    case Favourites:
        // The group bar belongs to the plain favourites; with a group open, Down goes straight to
        // the grid.
        if (!m_openGroupId) {
            const QString bar = firstAttached({node(QStringLiteral("GroupBar"))});
            return bar.isEmpty() ? grid : bar;
        }
        return grid;
    default: break;
    }
    return grid;
}

// Recently Watched has no chip of its own in the header, so its way up is the Continue Watching
// chip.
QString VodTabController::contentUpChip() const
{
    return chipNode(m_section == RecentlyWatched ? ContinueWatching : m_section);
}

// Names the control directly above the grid for Up from the first row. Where the section has none,
// or it is not attached, the section's chip is the answer.
QString VodTabController::gridUpTarget() const
{
    QString leaveTopTo;
    switch (m_section) {
    case ContinueWatching:
    case RecentlyWatched:
        if (m_kind->watchedGridUpToRecentButton)
            leaveTopTo = node(QStringLiteral("RecentBtn"));
        break;
    // The open group shows a back button where the plain favourites have the group bar, so the
    // target follows m_openGroupId.
    case Favourites: leaveTopTo = node(m_openGroupId ? QStringLiteral("GroupBack") : QStringLiteral("GroupBar")); break;
    case SharedWithMe:
        if (m_sharedByMe)
            leaveTopTo = node(QStringLiteral("ManageShares"));
        break;
    default: break;
    }
    if (!leaveTopTo.isEmpty() && isAttached(leaveTopTo))
        return leaveTopTo;
    return contentUpChip();
}

// --- sections and the category grid -------------------------------------------------------

void VodTabController::selectSection(int section)
{
    // Groups and SharedByMe lie within the range but cannot be selected as sections; the sent
    // shares are reached through setSharedDirection.
    if (section < 0 || section >= kSectionCount || section == Groups || section == SharedByMe)
        return;
    m_section = section;
    rebuild();
    if (section == SharedWithMe) {
        // Delayed until control is back in the event loop, so the section switch finishes before a
        // popup can open. With this as context, the call is dropped if the controller is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            auto showing = showNewShares();
            detail::detachTask(std::move(showing), "vod tab");
        });
    }
}

// Shows shares not seen before in a popup, one at a time. m_popupOpen is tested before the read
// and again after it, since the wait in between lets another call get ahead.
QCoro::Task<void> VodTabController::showNewShares()
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_ref || m_popupOpen)
        co_return;
    ProviderContainer &container = m_ref->container();
    const QString kind = m_kind->contentType;
    auto reading = container.read(newSharesOfKindProvider(kind).future());
    const QList<SharedItem> shares = co_await std::move(reading);
    // A second selection may have got here first while the list was read.
    if (!*alive || shares.isEmpty() || m_popupOpen)
        co_return;
    m_popupOpen = true;
    changed();
    const NewSharesPresenter present = container.read(newSharesPopupProvider);
    try {
        auto showing = present(m_view, kind, shares);
        co_await std::move(showing);
    } catch (...) {
        // A presenter that throws must not leave the flag set, or no later popup could open. The
        // error is then passed on.
        if (*alive) {
            m_popupOpen = false;
            changed();
        }
        throw;
    }
    if (!*alive)
        co_return;
    m_popupOpen = false;
    changed();
    // Once the popup has closed, the inbox is invalidated so that what depends on it is worked out
    // afresh.
    m_ref->invalidate(shareInboxProvider);
}

// Null and the empty string both mean no category filter.
void VodTabController::selectCategory(const QVariant &categoryId)
{
    const QString id = categoryId.isNull() ? QString() : categoryId.toString();
    m_categoryId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    rebuild();
}

// A new sort starts in its normal direction; the same sort again flips it. Picking A, A, B gives
// A, A reversed, B.
void VodTabController::pickSort(int sort)
{
    // The number comes from the view as a plain int: -1 becomes the first sort, and one past the
    // end becomes the last.
    const auto picked = static_cast<CatalogSort>(std::clamp(sort, 0, int(kCatalogSorts.size()) - 1));
    if (picked == m_sort) {
        m_reverse = !m_reverse;
    } else {
        m_sort = picked;
        m_reverse = false;
    }
    rebuild();
}

// Writes to the provider and not to m_query; rebuild watches that provider and takes the text over
// from there.
void VodTabController::setQuery(const QString &text)
{
    if (!m_ref)
        return;
    m_ref->set(m_kind->series ? seriesTabQueryProvider : movieTabQueryProvider, text);
}

void VodTabController::setSharedDirection(bool byMe)
{
    // Set before the rebuild, which chooses between received and sent shares by this flag.
    m_sharedByMe = byMe;
    // Back to the received shares without the new-shares popup.
    m_section = SharedWithMe;
    rebuild();
}

// --- selection and bulk actions -------------------------------------------------------------

void VodTabController::toggleSelecting()
{
    m_selecting = !m_selecting;
    if (!m_selecting)
        m_selected.clear();
    rebuild();
}

// The selection holds keys and not indexes, so the marks stay with their titles when the list is
// reordered or refreshed.
void VodTabController::toggleKey(const QString &key)
{
    if (m_selected.contains(key))
        m_selected.remove(key);
    else
        m_selected.insert(key);
    rebuild();
}

void VodTabController::exitSelect()
{
    m_selecting = false;
    m_selected.clear();
    rebuild();
}

// Anything but Recently Watched counts as Continue Watching, so the bulk actions have a list to
// work on in any section.
int VodTabController::watchedSection() const
{
    return m_section == RecentlyWatched ? RecentlyWatched : ContinueWatching;
}

void VodTabController::addSelectedToFavourites()
{
    // addAll sets m_busy before its first wait, so a second press during the writes ends here
    // instead of adding the titles again.
    if (m_busy)
        return;
    auto adding = addAll(watchedSection(), m_kind->contentType, QStringLiteral("select_added_fav_n"));
    detail::detachTask(std::move(adding), "vod tab");
}

void VodTabController::addSelectedToMyList()
{
    if (m_busy)
        return;
    auto adding = addAll(watchedSection(), m_kind->listType, QStringLiteral("select_added_list_n"));
    detail::detachTask(std::move(adding), "vod tab");
}

void VodTabController::removeSelected()
{
    if (m_busy)
        return;
    auto removing = removeAll(watchedSection());
    detail::detachTask(std::move(removing), "vod tab");
}

// Writes the selected titles one after another as favourites or My List entries, depending on
// contentType, and reports how many were written. The strings are taken by value because the
// coroutine uses them after the caller has returned.
QCoro::Task<void> VodTabController::addAll(int section, QString contentType, QString messageKey)
{
    if (!m_ref)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    QList<ContinueItem> entries = watchedEntries(section);
    // Reads the list as it is now instead of the one behind the last rebuild; this applies to the
    // series kind.
    if (section == ContinueWatching && m_kind->continueEntriesReadAtRun) {
        const auto now = m_ref->read(continueWatchingProvider);
        entries = valueOr(now);
    }
    QList<ContinueItem> picked;
    // Marked keys that no longer occur in the list are dropped silently. If none is left, nothing
    // is written and select mode stays as it is.
    for (const ContinueItem &e : entries)
        if (m_selected.contains(selectionKey(e)))
            picked.append(e);
    if (picked.isEmpty())
        co_return;
    m_busy = true;
    rebuild();
    // Fixed for the whole run: m_kind may be switched during a wait, and the entries picked above
    // belong to this kind.
    const VodTabKind &kind = *m_kind;
    ProviderContainer &container = m_ref->container();
    const std::shared_ptr<FavouritesRepository> repo = container.read(favouritesRepositoryProvider);
    int added = 0;
    bool failed = false;
    for (const ContinueItem &e : picked) {
        FavouriteItem item;
        item.contentType = contentType;
        if (kind.series) {
            // An entry without a playlist id is skipped and not counted. With three picked and one
            // of them lacking the id, the message says 2.
            if (!e.series || e.series->playlistId().value_or(QString()).isEmpty())
                continue;
            item.contentId = e.series->seriesId();
            item.playlistId = *e.series->playlistId();
            item.title = e.series->name();
            item.imageUrl = e.series->cover();
            item.year = e.series->year();
            item.categoryId = e.series->categoryId();
        } else {
            if (!e.movie || e.movie->playlistId().value_or(QString()).isEmpty())
                continue;
            item.contentId = e.movie->streamId();
            item.playlistId = *e.movie->playlistId();
            item.title = e.movie->name();
            item.imageUrl = e.movie->streamIcon();
            item.year = e.movie->year();
            item.categoryId = e.movie->categoryId();
            item.containerExt = e.movie->containerExtension();
        }
        try {
            auto writing = repo->add(item);
            co_await std::move(writing);
        } catch (const std::exception &error) {
            qCWarning(lcVodTab) << "bulk add stopped:" << error.what();
            failed = true;
            // The first failed write ends the loop; the titles before it stay written and the rest
            // are not tried.
            break;
        }
        ++added;
    }
    // The controller may have been destroyed during one of the writes, and members are used from
    // here on.
    if (!*alive)
        co_return;
    // Done after a failure as well, since some titles may have been written before it.
    container.invalidate(isFavouriteProvider);
    m_busy = false;
    if (failed) {
        // What was written stays; the selection stays for another try.
        rebuild();
        toast(uiText(QStringLiteral("something_went_wrong")));
        co_return;
    }
    // Cleared before the rebuild, because the tiles store their mark when they are built.
    m_selected.clear();
    m_selecting = false;
    rebuild();
    toast(filledCount(messageKey, added));
}

// Removes the selected titles from the watch history in one call, unlike addAll, which writes
// title by title. A failure keeps the selection, so the action can be repeated.
QCoro::Task<void> VodTabController::removeAll(int section)
{
    if (!m_ref)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    QList<ContinueItem> entries = watchedEntries(section);
    if (section == ContinueWatching && m_kind->continueEntriesReadAtRun)
        entries = valueOr(m_ref->read(continueWatchingProvider));
    QList<ContinueItem> picked;
    for (const ContinueItem &e : entries)
        if (m_selected.contains(selectionKey(e)))
            picked.append(e);
    if (picked.isEmpty())
        co_return;
    m_busy = true;
    rebuild();
    QList<HistoryRemoval> rows;
    for (const ContinueItem &e : picked) {
        if (m_kind->series && e.series) {
            const QString id = e.series->seriesId();
            // A series row carries the series id twice, as second and as fourth value; a film row
            // leaves the fourth at its default.
            rows.append({m_kind->historyType, id, e.series->playlistId().value_or(QString()), id});
        } else if (!m_kind->series && e.movie) {
            rows.append({m_kind->historyType, e.movie->streamId(), e.movie->playlistId().value_or(QString())});
        }
    }
    ProviderContainer &container = m_ref->container();
    bool failed = false;
    try {
        auto removing = removeHistoryRows(container, rows);
        co_await std::move(removing);
    } catch (const std::exception &error) {
        qCWarning(lcVodTab) << "history removal stopped:" << error.what();
        failed = true;
    }
    if (!*alive)
        co_return;
    // Both history lists are invalidated whichever section the action came from, and also after a
    // failure, as a title can appear in both.
    container.invalidate(continueWatchingProvider);
    container.invalidate(recentlyWatchedVodProvider);
    m_busy = false;
    if (failed) {
        rebuild();
        toast(uiText(QStringLiteral("something_went_wrong")));
        co_return;
    }
    m_selected.clear();
    m_selecting = false;
    rebuild();
    // Counts the entries that were picked; the removal itself returns no number.
    toast(filledCount(m_kind->removedKey, picked.size()));
}

// --- groups and opening -------------------------------------------------------------------

void VodTabController::openGroup(const QString &id, const QString &name)
{
    // The id switches the favourites section to the members of the group; the name is kept beside
    // it for the empty state, so it need not be looked up.
    m_openGroupId = id;
    m_openGroupName = name;
    rebuild();
}

void VodTabController::closeGroup()
{
    m_openGroupId.reset();
    m_openGroupName.clear();
    rebuild();
}

void VodTabController::createGroup()
{
    if (!m_ref || !m_view)
        return;
    const std::shared_ptr<bool> alive = m_alive;
    // The lambda captures nothing and takes its values as parameters. Parameters are kept in the
    // coroutine frame, while captures would live in the lambda object, which is gone once
    // createGroup returns.
    auto run = [](VodTabController *self, std::shared_ptr<bool> alive, QPointer<QObject> view,
                  QString kind) -> QCoro::Task<void> {
        ProviderContainer &container = self->m_ref->container();
        auto asking = promptCreateMediaGroup(view, container, kind);
        const std::optional<QString> id = co_await std::move(asking);
        // Without an id no group came back from the prompt, so the group lists are left as they
        // are.
        if (id && *alive)
            container.invalidate(mediaGroupsProvider);
    };
    auto running = run(this, alive, m_view, m_kind->contentType);
    detail::detachTask(std::move(running), "vod tab");
}

// Opens the page of whichever title is given, the film first if both are. resume is read before
// this function returns and not kept, so a pointer into a list is enough.
void VodTabController::openTitle(const std::optional<Movie> &movie, const std::optional<Series> &series,
                                 const ContinueItem *resume)
{
    if (!m_view)
        return;
    if (movie) {
        // A continue-watching card knows where the film was left.
        MovieDetailArgs args{*movie, std::nullopt, {}};
        // A missing position and 0 seconds both open the film without a resume point; 95 seconds
        // are passed on as 95.
        if (resume && resume->resumeSecs.value_or(0) > 0)
            args.resumeSeconds = resume->resumeSecs;
        auto opening = openMovieDetail(m_view, std::move(args));
        detail::detachTask(std::move(opening), "vod tab");
    } else if (series) {
        // Progress adopted from another device is handed on; local progress the page finds itself.
        SeriesDetailArgs args{*series, std::nullopt, std::nullopt, {}};
        // An episode id that is missing or blank rules out the hand-over, since a position without
        // its episode has no meaning.
        if (resume && resume->fromDevice && !resume->episodeId.value_or(QString()).trimmed().isEmpty()) {
            args.resumeEpisodeId = resume->episodeId;
            args.resumeSeconds = resume->resumeSecs;
        }
        auto opening = openSeriesDetail(m_view, std::move(args));
        detail::detachTask(std::move(opening), "vod tab");
    }
}

// Maps a tile index back to the list its section was built from. The index is checked against
// m_tiles and again against that list, as the two are separate containers.
void VodTabController::activateTile(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return;
    if (m_section == ContinueWatching || m_section == RecentlyWatched) {
        const QList<ContinueItem> &list = m_section == RecentlyWatched ? m_recent : m_continue;
        if (index >= list.size())
            return;
        // In select mode a press marks the title instead of opening it.
        if (m_selecting) {
            toggleKey(selectionKey(list[index]));
            return;
        }
        openTitle(list[index].movie, list[index].series, &list[index]);
        return;
    }
    if (m_section == SharedWithMe) {
        if (!m_view || !m_ref)
            return;
        // The flag that chose the tiles in rebuildShares also chooses the list here, so the index
        // refers to the same share.
        if (m_sharedByMe && index < m_sent.size()) {
            auto opening = openSentShare(m_view, m_ref->container(), m_sent[index]);
            detail::detachTask(std::move(opening), "vod tab");
        } else if (!m_sharedByMe && index < m_received.size()) {
            auto opening = openSharedItem(m_view, m_ref->container(), m_received[index]);
            detail::detachTask(std::move(opening), "vod tab");
        }
        return;
    }
    if (m_section == Favourites || m_section == MyList) {
        // Only the list of the current kind is looked at, because an open group refreshes that one
        // and leaves the other as it was.
        if (m_kind->series && index < m_listSeries.size())
            openTitle(std::nullopt, m_listSeries[index]);
        else if (!m_kind->series && index < m_listMovies.size())
            openTitle(m_listMovies[index], std::nullopt);
    }
}

// Kept apart from activateTile because the category grid is fed from m_movies and m_series and not
// from m_tiles. An index out of range does nothing.
void VodTabController::openCategoryTile(int index)
{
    if (m_kind->series && index >= 0 && index < m_series.size())
        openTitle(std::nullopt, m_series[index]);
    else if (!m_kind->series && index >= 0 && index < m_movies.size())
        openTitle(m_movies[index], std::nullopt);
}

void VodTabController::manageShares()
{
    if (!m_view)
        return;
    // Opens the page for the direction that is showing, sent or received.
    auto opening = m_sharedByMe ? openSharedByMeScreen(m_view) : openSharedWithMeScreen(m_view);
    detail::detachTask(std::move(opening), "vod tab");
}

} // namespace zv
