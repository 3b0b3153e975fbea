/*
 * Turns the search text into live channels, films and series. The build behind
 * searchResultsProvider awaits one corpus per kind, takes out what is hidden and hands the rest to
 * searchAll, which matches the names again, marks or drops adult items and cuts each kind at a
 * cap. A corpus comes from the search index where that is complete, else from the playlists' own
 * lists, mostly by a category scan with a time budget. The error of one kind is set aside so that
 * the others can still be shown.
 */
#include "state/search/search_answering.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "core/crash/scrub_secrets.h"
#include "core/shell/device_tier.h"
#include "core/text/high_res_rules.h"
#include "core/text/title_match.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/live/live_lists.h"
#include "state/preference_switches.h"
#include "state/search/search_index_maintainer.h"
#include "state/search/search_index_readiness.h"
#include "state/state_spine.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <atomic>

Q_LOGGING_CATEGORY(lcSearch, "zv.search")

namespace zv {

namespace {

MemoryTier tierOf(bool lowMemory)
{
    return lowMemory ? MemoryTier::low : MemoryTier::normal;
}

template<typename T>
T readIndexItem(const QJsonObject &object);
template<>
LiveChannel readIndexItem<LiveChannel>(const QJsonObject &object)
{
    return LiveChannel::fromJson(object);
}
template<>
Movie readIndexItem<Movie>(const QJsonObject &object)
{
    return Movie::fromStream(object);
}
template<>
Series readIndexItem<Series>(const QJsonObject &object)
{
    return Series::fromJson(object);
}

// One slot per category of a batch. An empty optional means no answer yet, an empty list means the
// category answered with nothing or failed; the scan relies on that difference when time runs out
// in the middle of a batch. done opens when answered reaches the number of slots.
template<typename T>
struct ScanBatch
{
    explicit ScanBatch(qsizetype size) : lists(size) {}
    QList<std::optional<QList<T>>> lists;
    qsizetype answered = 0;
    ReadyLatch done;
};

// A category that fails, or is dropped unsent, counts as an empty list.
template<typename T>
QCoro::Task<void> collectScanFetch(std::shared_ptr<ScanBatch<T>> batch, qsizetype index, QCoro::Task<QList<T>> fetching)
{
    // The index was fixed when the fetch started, so lists stay in category order whatever order
    // the answers come in. The shared batch keeps the slots alive for an answer that comes after
    // the scan has given up waiting.
    QList<T> list;
    try {
        list = co_await std::move(fetching);
    } catch (...) {
    }
    batch->lists[index] = std::move(list);
    if (++batch->answered == batch->lists.size())
        batch->done.open();
}

qint64 msSince(const Clock &clock, std::int64_t startMicros)
{
    return (clock.monotonicMicros() - startMicros) / 1000;
}

// A corpus as awaited: its items, or its error.
template<typename T>
struct CorpusRecord
{
    std::exception_ptr error;
    QList<T> items;
};

// Turns a failure into a value, so one kind that cannot be read does not end the build of all
// results. A disposed holder is the exception: then the build itself is gone, and the error goes
// on up.
template<typename T>
QCoro::Task<CorpusRecord<T>> corpusOf(QCoro::Task<QList<T>> pending)
{
    CorpusRecord<T> record;
    try {
        record.items = co_await std::move(pending);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        record.error = std::current_exception();
    }
    co_return record;
}

// Waits, with no time limit of its own, for the ids of a line that was too slow or failed, then
// has the build run again with them. Another failure, or an answer without ids, changes nothing.
// The token and isCurrent are checked after the wait because the build behind ref may be over by
// then.
QCoro::Task<void> rebuildWhenLineAnswers(Ref ref, CancelToken alive, QCoro::Task<std::optional<QSet<QString>>> answer)
{
    std::optional<QSet<QString>> ids;
    try {
        ids = co_await std::move(answer);
    } catch (...) {
        co_return;
    }
    if (ids && !alive.isCancelled() && ref.isCurrent())
        ref.invalidateSelf();
}

template<typename T>
std::shared_ptr<ContentRepository> repoValueOf(const AsyncValue<T> &value)
{
    const T *repo = value.valueOrNull();
    return repo ? *repo : nullptr;
}

// Films or series of each playlist's categories, one playlist after another.
template<typename T>
QCoro::Task<QList<T>> scanVodPlaylists(Ref ref, QStringList playlistIds, QString q,
                                        QCoro::Task<QList<Category>> (ContentSource::*categoriesOf)(),
                                        QCoro::Task<QList<T>> (ContentSource::*listOf)(std::optional<QString>, ListOptions))
{
    QList<T> out;
    const bool lowMemory = ref.read(searchLowMemoryProvider);
    for (const QString &playlistId : playlistIds) {
        try {
            auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlistId).future());
            const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
            if (!repo)
                continue;
            auto listing = ((*repo).*categoriesOf)();
            const QList<Category> listed = co_await std::move(listing);
            // Filtered before the fetches, so this scan does not ask for the lists of categories
            // ruled out on this memory tier.
            const QList<Category> categories =
                hideHighResVod(listed, [](const Category &c) { return c.categoryName(); }, tierOf(lowMemory));
            QStringList ids;
            for (const Category &category : categories)
                ids.append(category.categoryId());
            // The lambda holds repo for as long as a fetch may need it. savedOnly is set anew at
            // each call, so when the provider stops answering halfway through a scan, the
            // categories after that ask for saved lists only.
            const CategoryFetch<T> fetch = [repo, listOf](QString categoryId, ListOptions options) {
                options.savedOnly = repo->providerNotAnswering();
                return ((*repo).*listOf)(categoryId, options);
            };
            auto scanning = scanCategories<T>(ref, ids, fetch, q);
            const QList<T> hits = co_await std::move(scanning);
            // Each hit is marked with its playlist, since the later checks for hidden and adult
            // categories read an item without one as belonging to the active playlist.
            for (const T &hit : hits)
                out.append(hit.withPlaylist(playlistId));
        } catch (const HolderDisposedError &) {
            throw;
        } catch (...) {
            qCDebug(lcSearch).noquote() << "scan of" << playlistId << "skipped:" << scrubSecrets(describeError(std::current_exception()));
        }
    }
    co_return out;
}

// Gathers the channels for the current query by the first way that applies: the index; for a scope
// of just the active playlist, its own channels; else a scan of the playlists in scope, one after
// another.
QCoro::Task<QList<LiveChannel>> buildLiveCorpus(Ref ref)
{
    const QString q = ref.watch(searchQueryProvider).trimmed().toLower();
    auto repoPending = ref.watch(contentRepoForActivePlaylistProvider.future());
    const QStringList scope = ref.watch(searchScopeIdsProvider);
    const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    const std::shared_ptr<ContentRepository> activeRepo = co_await std::move(repoPending);
    if (!activeRepo || q.isEmpty())
        co_return QList<LiveChannel>{};

    auto asking = searchIndexHits<LiveChannel>(ref, SearchKind::live, q, scope);
    const std::optional<QList<LiveChannel>> hits = co_await std::move(asking);
    // An empty list is an answer too and ends the build; only nullopt goes on to the fallback. No
    // list for incomplete playlists is passed above, so one playlist with a complete index is
    // enough to skip the fallback for the whole scope.
    if (hits)
        co_return *hits;

    if (scope == QStringList{activeId}) {
        if (ref.read(searchLowMemoryProvider)) {
            auto scanning = scanLiveOf(ref, activeRepo, q);
            co_return co_await std::move(scanning);
        }
        auto listing = ref.watch(allChannelsForCategoryProvider(QString()).future());
        const QList<LiveChannel> all = co_await std::move(listing);
        QList<LiveChannel> out;
        for (const LiveChannel &channel : all) {
            if (!channel.name().toLower().contains(q) || isChannelDividerName(channel.name()))
                continue;
            out.append(channel);
            if (out.size() >= kLiveFallbackCap)
                break;
        }
        co_return out;
    }

    QList<LiveChannel> out;
    for (const QString &playlistId : scope) {
        auto repoOf = ref.watch(contentRepoForPlaylistProvider(playlistId).future());
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoOf);
        if (!repo)
            continue;
        auto scanning = scanLiveOf(ref, repo, q);
        const QList<LiveChannel> found = co_await std::move(scanning);
        for (const LiveChannel &channel : found)
            out.append(channel.withPlaylist(playlistId));
        // The cap is tested after all of a playlist's channels are in, so the list may end above
        // it, but no further playlist is asked.
        if (out.size() >= kLiveFallbackCap)
            break;
    }
    co_return out;
}

// Index hits first, then a scan of what the index could not cover. For a scope of A, B and C with
// only B incomplete, hits holds A and C, toScan is B alone and its finds are appended at the end.
// With no complete playlist, or a failed lookup, hits is nullopt and all three are scanned.
template<typename T>
QCoro::Task<QList<T>> buildVodCorpus(Ref ref, SearchKind kind)
{
    const QString q = ref.watch(searchQueryProvider).trimmed().toLower();
    const QStringList scope = ref.watch(searchScopeIdsProvider);
    if (q.isEmpty())
        co_return QList<T>{};
    QStringList incomplete;
    auto asking = searchIndexHits<T>(ref, kind, q, scope, &incomplete);
    const std::optional<QList<T>> hits = co_await std::move(asking);
    const QStringList toScan = hits ? incomplete : scope;
    QList<T> out = hits.value_or(QList<T>{});
    if (!toScan.isEmpty()) {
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
    co_return hideHighResVod(out, [](const T &item) { return item.name(); }, tierOf(ref.read(searchLowMemoryProvider)));
}

// Returns a reference to one of its two arguments, not a copy, so both must outlive the use of the
// result. A missing and an empty playlist id both mean the active playlist.
const QString &playlistOrActive(const std::optional<QString> &playlistId, const QString &activeId)
{
    return playlistId && !playlistId->isEmpty() ? *playlistId : activeId;
}

bool categoryHidden(const HiddenByPlaylist &hidden, const std::optional<QString> &categoryId, const QString &playlistId)
{
    return categoryId && !categoryId->isEmpty() && hidden.forPlaylist(playlistId).contains(*categoryId);
}

template<typename T>
QList<T> withoutHiddenCategories(const QList<T> &items, const HiddenByPlaylist &hidden, const QString &activeId)
{
    QList<T> out;
    out.reserve(items.size());
    for (const T &item : items) {
        if (!categoryHidden(hidden, item.categoryId(), playlistOrActive(item.playlistId(), activeId)))
            out.append(item);
    }
    return out;
}

// A channel can be hidden by its own id or through its category, and both are looked up under its
// own playlist: with stream 12 hidden on playlist A, stream 12 of playlist B stays. An empty
// stream id or category id matches nothing.
QList<LiveChannel> liveWithoutHidden(const QList<LiveChannel> &items, const HiddenByPlaylist &hiddenChannels,
                                     const HiddenByPlaylist &hiddenCategories, const QString &activeId)
{
    QList<LiveChannel> out;
    out.reserve(items.size());
    for (const LiveChannel &channel : items) {
        const QString &playlistId = playlistOrActive(channel.playlistId(), activeId);
        if (!channel.streamId().isEmpty() && hiddenChannels.forPlaylist(playlistId).contains(channel.streamId()))
            continue;
        if (categoryHidden(hiddenCategories, channel.categoryId(), playlistId))
            continue;
        out.append(channel);
    }
    return out;
}

// Loads ahead what a search will read: the adult category ids when adult content is hidden, and
// the index of those playlists in scope that are complete. False means that one step failed and
// the ones after it were left out.
QCoro::Task<bool> warmSearch(Ref ref)
{
    const QStringList scope = ref.watch(searchScopeIdsProvider);
    const bool hideAdult = ref.watch(adultVisibilityProvider) != AdultVisibility::visible;
    const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
    const SearchIndexCompleteCheck complete = ref.read(searchIndexCompleteEverProvider);
    try {
        if (hideAdult) {
            auto reading = ref.watch(adultCategoryIdsProvider.future());
            co_await std::move(reading);
        }
        for (const QString &playlistId : scope) {
            auto checking = complete(db, playlistId);
            if (!co_await std::move(checking))
                continue;
            auto warming = db->searchIndexWarm(playlistId);
            co_await std::move(warming);
        }
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        // Only a head start: the first key reads what this could not.
        co_return false;
    }
    co_return true;
}

QCoro::Task<SearchResults> buildSearchResults(Ref ref)
{
    const QString q = ref.watch(searchQueryProvider).trimmed().toLower();
    if (q.isEmpty())
        co_return SearchResults{};
    const bool hideAdult = ref.watch(adultVisibilityProvider) != AdultVisibility::visible;
    const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    const QStringList scope = ref.watch(searchScopeIdsProvider);

    std::optional<OtherLinesAdultWatch> others;
    // Started before the corpora are gathered, so the other playlists' ids load during that wait.
    // The time limit on them starts later, in awaitOtherLinesAdultIds.
    if (hideAdult)
        others.emplace(watchOtherLinesAdultIds(ref, scope, activeId));

    auto hiddenVod = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenVodCategoriesKey).future()));
    auto hiddenSeries = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenSeriesCategoriesKey).future()));
    auto hiddenLive = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
    auto hiddenChannels = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));

    // The kinds are taken one after another: films are not watched here until the live corpus has
    // come or failed, and series not until the films have.
    auto gatheringLive = corpusOf(ref.watch(searchLiveProvider.future()));
    const CorpusRecord<LiveChannel> live = co_await std::move(gatheringLive);
    auto gatheringMovies = corpusOf(ref.watch(searchMoviesProvider.future()));
    const CorpusRecord<Movie> movies = co_await std::move(gatheringMovies);
    auto gatheringSeries = corpusOf(ref.watch(searchSeriesProvider.future()));
    const CorpusRecord<Series> series = co_await std::move(gatheringSeries);

    QSet<QString> activeAdultIds;
    // While adult content is hidden the ids must be there before results are shown, so this waits,
    // and a failure to read them fails the build. When it is visible the ids only help to set the
    // adult mark on a result, so an empty set will do until they have loaded.
    if (hideAdult) {
        auto reading = ref.watch(adultCategoryIdsProvider.future());
        activeAdultIds = co_await std::move(reading);
    } else {
        activeAdultIds = ref.watch(adultCategoryIdsProvider).valueOr(QSet<QString>{});
    }

    QSet<SearchKind> failed;
    if (live.error)
        failed.insert(SearchKind::live);
    if (movies.error)
        failed.insert(SearchKind::movie);
    if (series.error)
        failed.insert(SearchKind::series);

    std::optional<OtherLinesAdultIds> otherLines;
    if (others) {
        auto waiting = awaitOtherLinesAdultIds(ref, std::move(*others));
        otherLines = co_await std::move(waiting);
    }

    const HiddenByPlaylist vodHidden = co_await std::move(hiddenVod);
    const HiddenByPlaylist seriesHidden = co_await std::move(hiddenSeries);
    const HiddenByPlaylist liveHidden = co_await std::move(hiddenLive);
    const HiddenByPlaylist channelsHidden = co_await std::move(hiddenChannels);

    const QList<LiveChannel> liveShown = liveWithoutHidden(live.items, channelsHidden, liveHidden, activeId);
    const QList<Movie> moviesShown = withoutHiddenCategories(movies.items, vodHidden, activeId);
    const QList<Series> seriesShown = withoutHiddenCategories(series.items, seriesHidden, activeId);

    // Measured on the corpora before hidden items were taken out. A corpus that reached the cap
    // may have been cut, and stays marked even if hiding leaves only a few items to show.
    QSet<SearchKind> capped;
    if (live.items.size() >= kSearchKindCap)
        capped.insert(SearchKind::live);
    if (movies.items.size() >= kSearchKindCap)
        capped.insert(SearchKind::movie);
    if (series.items.size() >= kSearchKindCap)
        capped.insert(SearchKind::series);

    const SearchResults results = searchAll(q, liveShown, moviesShown, seriesShown, hideAdult, activeId, activeAdultIds, otherLines)
                                      .markFailed(failed)
                                      .markCapped(capped);
    // An error is thrown only when there is nothing to show. If series failed but films matched,
    // the films are returned with series in failed; if nothing matched, the first error in the
    // order live, films, series is thrown.
    if (!results.isEmpty() || failed.isEmpty())
        co_return results;
    for (const std::exception_ptr &error : {live.error, movies.error, series.error}) {
        if (error)
            std::rethrow_exception(error);
    }
    co_return results;
}

template<typename T>
SearchResult resultOf(const T &item, bool adult);
template<>
SearchResult resultOf<LiveChannel>(const LiveChannel &channel, bool adult)
{
    return SearchResult{SearchKind::live, channel.streamId(), channel.name(), channel.streamIcon(), std::nullopt, std::nullopt, adult,
                        channel};
}
template<>
SearchResult resultOf<Movie>(const Movie &movie, bool adult)
{
    return SearchResult{SearchKind::movie, movie.streamId(), movie.name(), movie.streamIcon(), movie.year(),
                        searchRatingText(movie.rating()), adult, movie};
}
template<>
SearchResult resultOf<Series>(const Series &series, bool adult)
{
    return SearchResult{SearchKind::series, series.seriesId(), series.name(), series.cover(), series.year(),
                        searchRatingText(series.rating()), adult, series};
}

template<typename T>
bool providerFlagsAdult(const T &item)
{
    if constexpr (std::is_same_v<T, LiveChannel>)
        return item.isAdult();
    else
        return false;
}

// Builds one kind's results and sets capped when the list reaches kSearchKindCap, even if no match
// was left after that. Items hidden as adult are skipped before the append and take no place: with
// a cap of 3 and matches a, b (adult), c, d, hiding gives a, c, d, and showing gives a, b, c.
template<typename T>
QList<SearchResult> resultsOf(const QList<T> &items, const QString &q, const std::function<bool(const QString &)> &alias, bool hideAdult,
                              const QString &activeId, const QSet<QString> &activeAdultIds,
                              const std::optional<OtherLinesAdultIds> &otherLines, bool &capped)
{
    QList<SearchResult> out;
    for (const T &item : items) {
        if (!searchNameMatches(item.name(), q, alias))
            continue;
        if constexpr (std::is_same_v<T, LiveChannel>) {
            if (isChannelDividerName(item.name()))
                continue;
        }
        const bool adult = providerFlagsAdult(item) || isAdultItemTitle(item.name())
                           || isAdultCategoryOnLine(item.categoryId(), item.playlistId(), activeAdultIds, activeId, otherLines);
        if (adult && hideAdult)
            continue;
        out.append(resultOf(item, adult));
        if (out.size() >= kSearchKindCap) {
            capped = true;
            break;
        }
    }
    return out;
}

} // namespace

// --- Values -------------------------------------------------------------------------------

const QList<SearchResult> &SearchResults::of(SearchKind kind) const
{
    switch (kind) {
    case SearchKind::live: return live;
    case SearchKind::movie: return movies;
    case SearchKind::series: break;
    }
    return series;
}

SearchResults SearchResults::markFailed(const QSet<SearchKind> &kinds) const
{
    if (kinds.isEmpty())
        return *this;
    SearchResults copy = *this;
    copy.failed = kinds;
    return copy;
}

SearchResults SearchResults::markCapped(const QSet<SearchKind> &kinds) const
{
    if (kinds.isEmpty())
        return *this;
    SearchResults copy = *this;
    // Joined rather than replaced, as searchAll may already have marked kinds that reached the cap
    // there; markFailed sets its kinds outright.
    copy.capped.unite(kinds);
    return copy;
}

std::optional<QString> searchRatingText(std::optional<double> rating)
{
    // Written as not greater than zero so that NaN is turned away along with 0 and negative
    // ratings. 7.46 becomes "7.5" and 8 becomes "8.0".
    if (!rating || !(*rating > 0))
        return std::nullopt;
    return QString::number(*rating, 'f', 1);
}

// --- Alias rules --------------------------------------------------------------------------


QString searchNameOf(const LiveChannel &item)
{
    return item.name();
}
QString searchNameOf(const Movie &item)
{
    return item.name();
}
QString searchNameOf(const Series &item)
{
    return item.name();
}

// q must already be lower case, as only the name is lowered here: a q of "News" is contained in no
// lowered name. alias gets the lowered name and may be an empty function. An empty q is turned
// away first because contains would accept it for any name.
bool searchNameMatches(const QString &name, const QString &q, const std::function<bool(const QString &)> &alias)
{
    if (q.isEmpty())
        return false;
    const QString lower = name.toLower();
    return lower.contains(q) || (alias && alias(lower));
}

// --- Index hits ---------------------------------------------------------------------------

template<typename T>
QCoro::Task<std::optional<QList<T>>> searchIndexHits(Ref ref, SearchKind kind, QString q, QStringList scopeIds,
                                                      QStringList *incompleteOut)
{
    // nullopt means that the index cannot answer, an empty list that it answered without a match;
    // callers scan the whole scope only on the first.
    if (scopeIds.isEmpty() || q.isEmpty())
        co_return std::nullopt;
    try {
        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        const SearchIndexCompleteCheck complete = ref.read(searchIndexCompleteEverProvider);
        const SearchIndexEnsure ensure = ref.read(searchIndexEnsureProvider);
        QStringList patterns = searchAliasPatterns(q);
        if (kind != SearchKind::live)
            patterns = hideHighResVod(patterns, [](const QString &p) { return p; }, tierOf(ref.read(searchLowMemoryProvider)));
        // A newer key disposes of this build: the worker then skips what is left of its queries.
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        ref.onDispose([stop] { stop->store(true); });
        bool anyComplete = false;
        QList<T> out;
        for (const QString &playlistId : scopeIds) {
            auto checking = complete(db, playlistId);
            const bool completed = co_await std::move(checking);
            // A playlist with an incomplete index is not queried. It is handed to ensure, which
            // may be an empty function, and named to a caller that asked for it, who can scan it
            // while the others answer from the index.
            if (!completed) {
                if (ensure)
                    ensure(playlistId);
                if (incompleteOut)
                    incompleteOut->append(playlistId);
                continue;
            }
            anyComplete = true;
            auto asking = db->searchIndexQuery(playlistId, static_cast<int>(kind), q, patterns, kSearchKindCap, stop);
            const QStringList rows = co_await std::move(asking);
            for (const QString &row : rows) {
                const QJsonDocument doc = QJsonDocument::fromJson(row.toUtf8());
                if (!doc.isObject())
                    continue;
                QJsonObject object = doc.object();
                const QJsonValue owner = object.value(QStringLiteral("playlist_id"));
                // A row stored without an owner gets the playlist it was queried from, so later
                // checks do not take it for the active playlist's. An owner already in the row is
                // kept.
                if (owner.isUndefined() || owner.isNull())
                    object.insert(QStringLiteral("playlist_id"), playlistId);
                out.append(readIndexItem<T>(object));
            }
        }
        if (!anyComplete)
            co_return std::nullopt;
        co_return out;
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        qCDebug(lcSearch).noquote() << "index lookup failed:" << scrubSecrets(describeError(std::current_exception()));
        co_return std::nullopt;
    }
}

// The template's body is in this source file, so other files can link only the types instantiated
// here.
template QCoro::Task<std::optional<QList<LiveChannel>>> searchIndexHits<LiveChannel>(Ref, SearchKind, QString, QStringList, QStringList *);
template QCoro::Task<std::optional<QList<Movie>>> searchIndexHits<Movie>(Ref, SearchKind, QString, QStringList, QStringList *);
template QCoro::Task<std::optional<QList<Series>>> searchIndexHits<Series>(Ref, SearchKind, QString, QStringList, QStringList *);

// --- Category scan ------------------------------------------------------------------------

template<typename T>
QCoro::Task<QList<T>> scanCategories(Ref ref, QStringList categoryIds, CategoryFetch<T> fetch, QString q)
{
    // The scan fetches categories in batches of kScanBatch and ends on the first of three: all
    // categories done, kScanHits matches, or kScanBudget spent. Running out of time is not an
    // error; the hits so far are returned. The fetches share this cancel, which is also pulled on
    // the way out, by return or by error, so none is left running for a scan that is over.
    const auto batchCancel = std::make_shared<RequestCancel>();
    // Registered on a build that is already gone, this cancels at once.
    ref.onDispose([batchCancel] { batchCancel->cancel(); });
    Clock &clock = *ref.read(searchClockProvider);
    const auto alias = brandAliasMatcher(q);
    const std::int64_t startMicros = clock.monotonicMicros();
    const std::int64_t deadline = startMicros + std::chrono::duration_cast<std::chrono::microseconds>(kScanBudget).count();
    const qsizetype total = categoryIds.size();
    QList<T> hits;
    qsizetype started = 0;

    // Appends the matches of one list; true once the hits are full.
    const auto take = [&](const QList<T> &list) {
        for (const T &item : list) {
            if (!searchNameMatches(searchNameOf(item), q, alias))
                continue;
            hits.append(item);
            if (hits.size() >= kScanHits)
                return true;
        }
        return false;
    };

    try {
        for (qsizetype from = 0; from < total; from += kScanBatch) {
            const std::int64_t now = clock.monotonicMicros();
            if (now >= deadline) {
                qCDebug(lcSearch).noquote() << QStringLiteral("SEARCHSCAN truncated (between batches): covered %1/%2 cats in %3ms, %4 hits")
                                                   .arg(started)
                                                   .arg(total)
                                                   .arg(msSince(clock, startMicros))
                                                   .arg(hits.size());
                break;
            }
            const std::chrono::milliseconds left((deadline - now) / 1000);
            // left is cut to whole milliseconds: with 900 microseconds to go it is 0, and the scan
            // ends here rather than start a batch it cannot wait for.
            if (left.count() <= 0) {
                qCDebug(lcSearch).noquote()
                    << QStringLiteral("SEARCHSCAN truncated (budget spent): covered %1/%2 cats, %3 hits").arg(started).arg(total).arg(hits.size());
                break;
            }
            const QStringList batchIds = categoryIds.mid(from, kScanBatch);
            const qsizetype startedBefore = started;
            started += batchIds.size();
            auto batch = std::make_shared<ScanBatch<T>>(batchIds.size());
            // Each fetch runs detached and reports through its slot in the batch. The scan then
            // waits on one latch, not on the fetches, so a slow category can hold it up no longer
            // than the time left.
            for (qsizetype i = 0; i < batchIds.size(); ++i)
                detail::detachTask(collectScanFetch<T>(batch, i, fetch(batchIds.at(i), batchCancel->guard())), "search scan fetch");

            bool whole = true;
            if (!batch->done.isOpen()) {
                try {
                    auto waiting = withTimeout(batch->done.wait(), left, clock);
                    co_await std::move(waiting);
                } catch (const TimeoutError &) {
                    // The last answer may have come in along with the timeout, so the latch
                    // decides, not the exception.
                    whole = batch->done.isOpen();
                }
            }
            if (whole) {
                // Lists are read in category order once the batch is complete, so the hits do not
                // depend on which answer came first. Reaching the limit leaves the rest of the
                // batch unread.
                bool full = false;
                for (const auto &list : batch->lists) {
                    if (list && take(*list)) {
                        full = true;
                        break;
                    }
                }
                if (full)
                    break;
                continue;
            }
            // Out of time with the batch unfinished: the slots that have answered are still used,
            // and the scan ends. With 10 categories started before this batch and 3 of its 5 read,
            // the log says 13 covered, not 15.
            qsizetype answered = 0;
            for (const auto &list : batch->lists) {
                if (!list)
                    continue;
                ++answered;
                if (take(*list))
                    break;
            }
            qCDebug(lcSearch).noquote()
                << QStringLiteral("SEARCHSCAN truncated (budget spent mid-batch): kept %1/%2 of the last batch, covered %3/%4 cats, %5 hits")
                       .arg(answered)
                       .arg(batchIds.size())
                       .arg(startedBefore + answered)
                       .arg(total)
                       .arg(hits.size());
            break;
        }
    } catch (...) {
        batchCancel->cancel();
        throw;
    }
    batchCancel->cancel();
    co_return hits;
}

template QCoro::Task<QList<LiveChannel>> scanCategories<LiveChannel>(Ref, QStringList, CategoryFetch<LiveChannel>, QString);
template QCoro::Task<QList<Movie>> scanCategories<Movie>(Ref, QStringList, CategoryFetch<Movie>, QString);
template QCoro::Task<QList<Series>> scanCategories<Series>(Ref, QStringList, CategoryFetch<Series>, QString);

QCoro::Task<QList<Movie>> scanMoviesOf(Ref ref, QStringList playlistIds, QString q)
{
    return scanVodPlaylists<Movie>(std::move(ref), std::move(playlistIds), std::move(q), &ContentSource::vodCategories,
                                   &ContentSource::vodStreams);
}

QCoro::Task<QList<Series>> scanSeriesOf(Ref ref, QStringList playlistIds, QString q)
{
    return scanVodPlaylists<Series>(std::move(ref), std::move(playlistIds), std::move(q), &ContentSource::seriesCategories,
                                    &ContentSource::series);
}

// Adds no playlist mark to the hits. buildLiveCorpus does so when it scans a wider scope; for the
// active playlist alone none is needed, as a missing id is read as the active one. Unlike with
// films, no category is left out beforehand.
QCoro::Task<QList<LiveChannel>> scanLiveOf(Ref ref, std::shared_ptr<ContentRepository> repo, QString q)
{
    auto listing = repo->liveCategories();
    const QList<Category> categories = co_await std::move(listing);
    QStringList ids;
    for (const Category &category : categories)
        ids.append(category.categoryId());
    const CategoryFetch<LiveChannel> fetch = [repo](QString categoryId, ListOptions options) {
        options.savedOnly = repo->providerNotAnswering();
        return repo->liveStreams(categoryId, options);
    };
    auto scanning = scanCategories<LiveChannel>(ref, ids, fetch, q);
    co_return co_await std::move(scanning);
}

// --- Adult rules across lines -------------------------------------------------------------

bool isAdultCategoryOnLine(const std::optional<QString> &categoryId, const std::optional<QString> &playlistId,
                           const QSet<QString> &activeAdultIds, const QString &activePlaylistId,
                           const std::optional<OtherLinesAdultIds> &otherLines)
{
    // Judges an item by the ids of its own line. With A active, category 7 of line B is adult if
    // B's set holds 7; if B is missing from otherLines or has no ids there, it is adult whatever
    // its number, so items of a line that did not answer are held back. Without otherLines the
    // active line's ids are used for items of every line.
    if (!categoryId || categoryId->isEmpty())
        return false;
    const QString &line = playlistOrActive(playlistId, activePlaylistId);
    if (otherLines && line != activePlaylistId) {
        const auto found = otherLines->constFind(line);
        if (found == otherLines->cend() || !found.value())
            return true;
        return found.value()->contains(*categoryId);
    }
    return activeAdultIds.contains(*categoryId);
}

template<typename T>
QList<T> dropAdultOnOwnLine(const QList<T> &items, const QSet<QString> &activeAdultIds, const QString &activePlaylistId,
                            const std::optional<OtherLinesAdultIds> &otherLines)
{
    QList<T> out;
    out.reserve(items.size());
    for (const T &item : items) {
        if (isAdultItemTitle(item.name())
            || isAdultCategoryOnLine(item.categoryId(), item.playlistId(), activeAdultIds, activePlaylistId, otherLines))
            continue;
        out.append(item);
    }
    return out;
}

template QList<Movie> dropAdultOnOwnLine<Movie>(const QList<Movie> &, const QSet<QString> &, const QString &,
                                                const std::optional<OtherLinesAdultIds> &);
template QList<Series> dropAdultOnOwnLine<Series>(const QList<Series> &, const QSet<QString> &, const QString &,
                                                  const std::optional<OtherLinesAdultIds> &);

// Only starts the reads; awaitOtherLinesAdultIds collects them, so a caller can do other work
// while the ids load. Empty ids, the active playlist and repeats are left out: a scope of A, B, B
// with A active gives one read, for B.
OtherLinesAdultWatch watchOtherLinesAdultIds(const Ref &ref, const QStringList &scopeIds, const QString &activePlaylistId, bool vodOnly)
{
    OtherLinesAdultWatch out;
    out.vodOnly = vodOnly;
    for (const QString &id : scopeIds) {
        if (id.isEmpty() || id == activePlaylistId || out.ids.contains(id))
            continue;
        const auto line = vodOnly ? adultVodCategoryIdsForPlaylistProvider(id) : adultCategoryIdsForPlaylistProvider(id);
        out.ids.append(id);
        out.pending.emplace_back(id, ref.watch(line.future()));
    }
    return out;
}

// Gives each watched line an entry: its ids, or nullopt if it failed or was too slow, which
// isAdultCategoryOnLine treats as adult throughout. For such a line a second, detached wait is
// started that has the build run again when ids do arrive.
QCoro::Task<OtherLinesAdultIds> awaitOtherLinesAdultIds(Ref ref, OtherLinesAdultWatch watch)
{
    Clock &clock = *ref.read(searchClockProvider);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kOtherLinesAdultWait);
    // All lines are raced at once, so the whole wait is at most 8 s.
    std::vector<std::pair<QString, QCoro::Task<std::optional<QSet<QString>>>>> racing;
    for (auto &[id, pending] : watch.pending)
        racing.emplace_back(id, withTimeout(std::move(pending), wait, clock));

    auto alive = std::make_shared<CancelSource>();
    ref.onDispose([alive] { alive->cancel(); });
    OtherLinesAdultIds out;
    for (auto &[id, race] : racing) {
        std::optional<QSet<QString>> ids;
        bool answered = false;
        try {
            ids = co_await std::move(race);
            answered = true;
        } catch (const HolderDisposedError &) {
            throw;
        } catch (...) {
        }
        out.insert(id, answered ? ids : std::nullopt);
        if (!answered) {
            // The first task was moved into the race and is spent, so the same provider is asked
            // for another. It is read, not watched; the rebuild comes from rebuildWhenLineAnswers.
            const auto line = watch.vodOnly ? adultVodCategoryIdsForPlaylistProvider(id) : adultCategoryIdsForPlaylistProvider(id);
            detail::detachTask(rebuildWhenLineAnswers(ref, alive->token(), ref.read(line.future())), "other line's adult ids");
        }
    }
    co_return out;
}

// Visible mode does not wait and may give an empty set while the ids load. The other modes wait
// for the ids, and a failed read is thrown to the caller instead of passing as an empty set.
QCoro::Task<TabAdultGate> tabAdultGate(Ref ref)
{
    TabAdultGate gate;
    gate.mode = ref.watch(adultVisibilityProvider);
    gate.strict = ref.watch(adultStrictProvider);
    if (gate.mode == AdultVisibility::visible) {
        gate.ids = ref.watch(adultCategoryIdsProvider).valueOr(QSet<QString>{});
        co_return gate;
    }
    auto reading = ref.watch(adultCategoryIdsProvider.future());
    gate.ids = co_await std::move(reading);
    co_return gate;
}

// A failed read counts as nothing hidden, so that search still answers without the user's hidden
// lists.
QCoro::Task<HiddenByPlaylist> hiddenOrNone(QCoro::Task<HiddenByPlaylist> pending)
{
    try {
        co_return co_await std::move(pending);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        co_return HiddenByPlaylist{};
    }
}

// --- Results ------------------------------------------------------------------------------

SearchResults searchAll(const QString &query, const QList<LiveChannel> &live, const QList<Movie> &movies,
                        const QList<Series> &series, bool hideAdult, const QString &activePlaylistId,
                        const QSet<QString> &activeAdultIds, const std::optional<OtherLinesAdultIds> &otherLines)
{
    // Trimmed and lowered here as well, because searchNameMatches needs a lower-case q and a
    // direct caller may pass the text as typed.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return SearchResults{};
    const auto alias = brandAliasMatcher(q);
    // Visible adult content reads every line by the active line's ids.
    const std::optional<OtherLinesAdultIds> lines = hideAdult ? otherLines : std::nullopt;
    SearchResults out;
    bool capped = false;
    out.live = resultsOf(live, q, alias, hideAdult, activePlaylistId, activeAdultIds, lines, capped);
    // One flag serves the three kinds, so it is reset as it is read; otherwise a cap reached by
    // live would mark films and series too.
    if (std::exchange(capped, false))
        out.capped.insert(SearchKind::live);
    out.movies = resultsOf(movies, q, alias, hideAdult, activePlaylistId, activeAdultIds, lines, capped);
    if (std::exchange(capped, false))
        out.capped.insert(SearchKind::movie);
    out.series = resultsOf(series, q, alias, hideAdult, activePlaylistId, activeAdultIds, lines, capped);
    if (capped)
        out.capped.insert(SearchKind::series);
    return out;
}

// --- Holders ------------------------------------------------------------------------------

const SettableProvider<QString> searchQueryProvider = SettableProvider<QString>(QString()).named("searchQueryProvider");

// The clock behind both the scan budget and the wait for other lines, so replacing it here moves
// the two together.
const Provider<Clock *> searchClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("searchClockProvider");

const Provider<SearchIndexCompleteCheck> searchIndexCompleteEverProvider =
    Provider<SearchIndexCompleteCheck>([](Ref &) -> SearchIndexCompleteCheck { return &searchIndexCompleteEver; })
        .named("searchIndexCompleteEverProvider");

const Provider<SearchIndexEnsure> searchIndexEnsureProvider =
    Provider<SearchIndexEnsure>([](Ref &ref) -> SearchIndexEnsure {
        // The returned function holds its own copy of ref, as it is called after this build has
        // returned.
        return [ref](QString playlistId) { ensureSearchIndexFor(ref, std::move(playlistId)); };
    }).named("searchIndexEnsureProvider");

const Provider<bool> searchLowMemoryProvider =
    Provider<bool>([](Ref &) { return DeviceTier::isLowRam(); }).named("searchLowMemoryProvider");

const AsyncProvider<QList<LiveChannel>> searchLiveProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref ref) { return buildLiveCorpus(std::move(ref)); }).autoDispose().named("searchLiveProvider");

const AsyncProvider<QList<Movie>> searchMoviesProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) { return buildVodCorpus<Movie>(std::move(ref), SearchKind::movie); })
        .autoDispose()
        .named("searchMoviesProvider");

const AsyncProvider<QList<Series>> searchSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref ref) { return buildVodCorpus<Series>(std::move(ref), SearchKind::series); })
        .autoDispose()
        .named("searchSeriesProvider");

// The bool tells only whether warming ran to its end; true does not mean that a playlist had a
// complete index to warm.
const AsyncProvider<bool> searchWarmProvider =
    AsyncProvider<bool>([](Ref ref) { return warmSearch(std::move(ref)); }).autoDispose().named("searchWarmProvider");

const AsyncProvider<SearchResults> searchResultsProvider =
    AsyncProvider<SearchResults>([](Ref ref) { return buildSearchResults(std::move(ref)); }).autoDispose().named("searchResultsProvider");

} // namespace zv
