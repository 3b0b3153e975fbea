/*
 * Answers name searches for movies, series and live channels by asking the search index first and
 * scanning or listing only where it gives no answer. The film and series paths meet in vodInScope;
 * the tab results let it scan, the title lookups do not. Each path then applies the adult gate
 * and, except for the plain channel lookup, the hidden sets of the playlist an item belongs to.
 * The visible channel lookup builds on the plain one through its provider. Nothing is stored here
 * but the two tab texts, and a change in a watched provider is what makes an answer run again.
 */
#include "state/search/search_tabs.h"

#include "core/text/high_res_rules.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/live/live_lists.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

namespace zv {

namespace {

// Returns a reference to one of its arguments, so the result must not outlive them. A missing or
// empty playlist id means the active playlist.
const QString &tabPlaylistOf(const std::optional<QString> &playlistId, const QString &activeId)
{
    return playlistId && !playlistId->isEmpty() ? *playlistId : activeId;
}

template<typename T>
QList<T> tabWithoutHiddenCategories(const QList<T> &items, const HiddenByPlaylist &hidden, const QString &activeId)
{
    QList<T> out;
    out.reserve(items.size());
    for (const T &item : items) {
        const std::optional<QString> &category = item.categoryId();
        // An item without a category cannot be hidden by one and stays. With active playlist A, an
        // item without a playlist id is checked against A's set, an item of B against B's.
        if (category && !category->isEmpty() && hidden.forPlaylist(tabPlaylistOf(item.playlistId(), activeId)).contains(*category))
            continue;
        out.append(item);
    }
    return out;
}

// Shared by the tab results, the title lookups and the two public scope functions. It lower-cases
// nothing itself, so q must arrive ready for matching.
template<typename T>
QCoro::Task<QList<T>> vodInScope(Ref ref, QString q, QStringList playlistIds, bool allowNetworkScan)
{
    if (q.isEmpty() || playlistIds.isEmpty())
        co_return QList<T>{};
    constexpr SearchKind kind = std::is_same_v<T, Movie> ? SearchKind::movie : SearchKind::series;
    QStringList incomplete;
    auto asking = searchIndexHits<T>(ref, kind, q, playlistIds, &incomplete);
    const std::optional<QList<T>> hits = co_await std::move(asking);
    QList<T> out = hits.value_or(QList<T>{});
    // No value from the index means it could not answer, so every playlist is scanned. Otherwise
    // only the incomplete ones are: for A, B and C with B incomplete, the hits come first and a
    // scan of B follows. An empty hit list is still an answer and triggers no full scan.
    const QStringList toScan = hits ? incomplete : playlistIds;
    if (allowNetworkScan && !toScan.isEmpty()) {
        QList<T> scanned;
        if constexpr (std::is_same_v<T, Movie>) {
            auto scanning = scanMoviesOf(ref, toScan, q);
            scanned = co_await std::move(scanning);
        } else {
            auto scanning = scanSeriesOf(ref, toScan, q);
            scanned = co_await std::move(scanning);
        }
        out.append(scanned);
    }
    // Runs on the joined list, so indexed and scanned items fall under the same rule. The memory
    // flag is read, not watched, so a change to it does not start the search again.
    const MemoryTier tier = ref.read(searchLowMemoryProvider) ? MemoryTier::low : MemoryTier::normal;
    co_return hideHighResVod(out, [](const T &item) { return item.name(); }, tier);
}

// queryProvider is held by reference across the awaits, so it must be an object that lives as long
// as the program, as the two tab text providers do.
template<typename T>
QCoro::Task<QList<T>> buildTabResults(Ref ref, const SettableProvider<QString> &queryProvider, QString hiddenKey)
{
    const QString q = ref.watch(queryProvider).trimmed().toLower();
    // The text and the scope are both watched before the early return, so an empty answer is still
    // replaced when either changes.
    const QStringList scope = ref.watch(vodScopeIdsProvider);
    if (q.isEmpty())
        co_return QList<T>{};
    const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    // The other playlists' adult ids are watched only while adult content is hidden; in the other
    // modes this stays empty and the last filter is skipped.
    std::optional<OtherLinesAdultWatch> others;
    if (ref.watch(adultVisibilityProvider) == AdultVisibility::hidden)
        others.emplace(watchOtherLinesAdultIds(ref, scope, activeId, true));
    // Requested before the search and awaited after it, so both can progress together. If the sets
    // cannot be read, the tab shows its results with nothing hidden.
    auto hiddenPending = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenKey).future()));

    auto gating = tabAdultGate(ref);
    const TabAdultGate gate = co_await std::move(gating);
    auto finding = vodInScope<T>(ref, q, scope, true);
    const QList<T> found = co_await std::move(finding);
    const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
    const QList<T> shown = tabWithoutHiddenCategories(found, hidden, activeId);
    if (gate.mode == AdultVisibility::visible || !others)
        co_return shown;
    auto waiting = awaitOtherLinesAdultIds(ref, std::move(*others));
    const OtherLinesAdultIds otherLines = co_await std::move(waiting);
    // The active playlist's items are judged by the gate's ids and the rest by their own
    // playlist's, since the same id can mean different titles on two playlists.
    co_return dropAdultOnOwnLine(shown, gate.ids, activeId, std::optional<OtherLinesAdultIds>(otherLines));
}

template<typename T>
QCoro::Task<QList<T>> buildIndexLookup(Ref ref, QString query, QString hiddenKey)
{
    auto gating = tabAdultGate(ref);
    const TabAdultGate gate = co_await std::move(gating);
    // Unlike the tab answers, hidden sets that cannot be read fail the lookup.
    auto hiddenPending = ref.watch(hiddenByPlaylistProvider(hiddenKey).future());
    const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
    const QString q = query.trimmed().toLower();
    const QStringList scope = ref.watch(vodScopeIdsProvider);
    const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    // Scanning is off, so a playlist without a completed index adds nothing from a scan. An empty
    // query needs no check here because vodInScope returns an empty list for it.
    auto finding = vodInScope<T>(ref, q, scope, false);
    const QList<T> found = co_await std::move(finding);
    QList<T> filtered;
    if constexpr (std::is_same_v<T, Movie>)
        filtered = filterAdultMovies(found, gate.mode, gate.ids, fallOpenFor(gate.strict));
    else
        filtered = filterAdultSeries(found, gate.mode, gate.ids, fallOpenFor(gate.strict));
    co_return tabWithoutHiddenCategories(filtered, hidden, activeId);
}

QCoro::Task<QList<LiveChannel>> buildChannelLookup(Ref ref, QString query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        co_return QList<LiveChannel>{};
    auto repoPending = ref.watch(contentRepoForActivePlaylistProvider.future());
    // Watched before the first await, together with the repository, so the scope is a dependency
    // even when there is no repository and the answer is empty.
    const QStringList scope = ref.watch(searchScopeIdsProvider);
    const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
    if (!repo)
        co_return QList<LiveChannel>{};
    auto gating = tabAdultGate(ref);
    const TabAdultGate gate = co_await std::move(gating);

    QList<LiveChannel> channels;
    try {
        auto asking = searchIndexHits<LiveChannel>(ref, SearchKind::live, q, scope);
        const std::optional<QList<LiveChannel>> hits = co_await std::move(asking);
        // Only a missing answer leads to the fallbacks below; an index that answers with no hits
        // ends the search with an empty list.
        if (hits) {
            channels = *hits;
        } else if (ref.read(searchLowMemoryProvider)) {
            // In low memory the repository is scanned for the text instead of asking for the
            // active playlist's whole channel list.
            auto scanning = scanLiveOf(ref, repo, q);
            channels = co_await std::move(scanning);
        } else {
            auto listing = ref.watch(allChannelsForCategoryProvider(QString()).future());
            const QList<LiveChannel> all = co_await std::move(listing);
            for (const LiveChannel &channel : all) {
                if (!channel.name().toLower().contains(q))
                    continue;
                channels.append(channel);
                // The cap counts name matches before the adult filter: if 200 are collected and 10
                // are then filtered out, 190 are returned.
                if (channels.size() >= kLiveFallbackCap)
                    break;
            }
        }
    } catch (const HolderDisposedError &) {
        // Disposal has to reach the caller as an error; the handler below would turn it into a
        // normal empty result, as it does with other failures.
        throw;
    } catch (...) {
        co_return QList<LiveChannel>{};
    }
    co_return filterAdultChannels(channels, gate.mode, gate.ids, gate.strict);
}

// All hidden sets are watched before the first await. The active playlist's come from their own
// providers, those of the other playlists from the per-playlist maps, which count as empty when
// they cannot be read.
QCoro::Task<QList<LiveChannel>> buildVisibleChannelLookup(Ref ref, QString query)
{
    const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    const QSet<QString> activeHiddenChannels = ref.watch(hiddenChannelsProvider).toSet();
    const QSet<QString> activeHiddenCategories = ref.watch(hiddenLiveCategoriesProvider).toSet();
    auto allChannelsPending = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    auto allCategoriesPending = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
    // The text is passed on as typed, since the plain lookup trims and lower-cases it.
    auto looking = ref.watch(catalogLiveSearchProvider(query).future());
    const QList<LiveChannel> found = co_await std::move(looking);
    QList<LiveChannel> channels;
    for (const LiveChannel &channel : found) {
        if (!isChannelDividerName(channel.name()))
            channels.append(channel);
    }
    const HiddenByPlaylist allChannels = co_await std::move(allChannelsPending);
    const HiddenByPlaylist allCategories = co_await std::move(allCategoriesPending);
    co_return applyHiddenLiveOnOwnLine(channels, activeHiddenChannels, activeHiddenCategories, activeId, allChannels, allCategories);
}

} // namespace

QCoro::Task<QList<Movie>> moviesInScope(Ref ref, QString q, QStringList playlistIds, bool allowNetworkScan)
{
    // Not a coroutine itself: the arguments are moved into the task of vodInScope, which owns them
    // from then on.
    return vodInScope<Movie>(std::move(ref), std::move(q), std::move(playlistIds), allowNetworkScan);
}

QCoro::Task<QList<Series>> seriesInScope(Ref ref, QString q, QStringList playlistIds, bool allowNetworkScan)
{
    return vodInScope<Series>(std::move(ref), std::move(q), std::move(playlistIds), allowNetworkScan);
}

QList<LiveChannel> applyHiddenLiveOnOwnLine(const QList<LiveChannel> &channels, const QSet<QString> &activeHiddenChannels,
                                            const QSet<QString> &activeHiddenCategories, const QString &activePlaylistId,
                                            const HiddenByPlaylist &allHiddenChannels, const HiddenByPlaylist &allHiddenCategories)
{
    QList<LiveChannel> out;
    out.reserve(channels.size());
    for (const LiveChannel &channel : channels) {
        // A missing playlist id becomes empty here and so takes the active playlist's branch
        // below.
        const QString playlistId = channel.playlistId().value_or(QString());
        const QString categoryId = channel.categoryId().value_or(QString());
        if (!playlistId.isEmpty() && playlistId != activePlaylistId) {
            if (allHiddenChannels.hides(playlistId, channel.streamId()) || allHiddenCategories.hides(playlistId, categoryId))
                continue;
        } else if (activeHiddenChannels.contains(channel.streamId())
                   || (!categoryId.isEmpty() && activeHiddenCategories.contains(categoryId))) {
            continue;
        }
        out.append(channel);
    }
    return out;
}

const SettableProvider<QString> movieTabQueryProvider = SettableProvider<QString>(QString()).named("movieTabQueryProvider");
const SettableProvider<QString> seriesTabQueryProvider = SettableProvider<QString>(QString()).named("seriesTabQueryProvider");

const AsyncProvider<QList<Movie>> catalogMovieResultsProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) { return buildTabResults<Movie>(std::move(ref), movieTabQueryProvider, hiddenVodCategoriesKey); })
        .autoDispose()
        .named("catalogMovieResultsProvider");

const AsyncProvider<QList<Series>> catalogSeriesResultsProvider =
    AsyncProvider<QList<Series>>(
        [](Ref ref) { return buildTabResults<Series>(std::move(ref), seriesTabQueryProvider, hiddenSeriesCategoriesKey); })
        .autoDispose()
        .named("catalogSeriesResultsProvider");

// The key is the untouched text, so " News" and "news" are separate entries although both search
// for "news".
const Family<QString, AsyncProvider<QList<Movie>>> catalogMovieSearchProvider =
    Family<QString, AsyncProvider<QList<Movie>>>(
        [](Ref ref, QString query) { return buildIndexLookup<Movie>(std::move(ref), std::move(query), hiddenVodCategoriesKey); })
        .autoDispose()
        .named("catalogMovieSearchProvider");

const Family<QString, AsyncProvider<QList<Series>>> catalogSeriesSearchProvider =
    Family<QString, AsyncProvider<QList<Series>>>(
        [](Ref ref, QString query) { return buildIndexLookup<Series>(std::move(ref), std::move(query), hiddenSeriesCategoriesKey); })
        .autoDispose()
        .named("catalogSeriesSearchProvider");

const Family<QString, AsyncProvider<QList<LiveChannel>>> catalogLiveSearchProvider =
    Family<QString, AsyncProvider<QList<LiveChannel>>>([](Ref ref, QString query) { return buildChannelLookup(std::move(ref), std::move(query)); })
        .autoDispose()
        .named("catalogLiveSearchProvider");

const Family<QString, AsyncProvider<QList<LiveChannel>>> visibleLiveSearchProvider =
    Family<QString, AsyncProvider<QList<LiveChannel>>>(
        [](Ref ref, QString query) { return buildVisibleChannelLookup(std::move(ref), std::move(query)); })
        .autoDispose()
        .named("visibleLiveSearchProvider");

} // namespace zv
