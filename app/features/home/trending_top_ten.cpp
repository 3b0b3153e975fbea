/*
 * Builds the top-ten list by placing the service's trending titles among the user's own films and
 * series. buildTopTen waits for the active playlist and both catalogues, looks each title up by
 * its key, then sends some of the leftovers to _findInCatalogue, which asks the search index and
 * after it the catalogue search. Too few hits, or a failure while asking the service or matching,
 * lead to the most-watched films instead. The steps share one Ref, and a build that is no longer
 * current after a wait gives up.
 */
#include "features/home/trending_top_ten.h"

#include "core/text/ecma_text.h"
#include "data/database/app_database.h"
#include "data/repositories/history_repository.h"
#include "state/home/home_feeds.h"
#include "state/maker_service.h"
#include "state/parental/adult_filter.h"
#include "state/search/search_answering.h"
#include "state/search_title_lookups.h"
#include "state/state_spine.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zv {

namespace {

enum class IndexKind { film = 1, series = 2 };
// The order matters: films are asked before series. The numbers go into the index query as they
// are, so changing one changes which rows are asked for.
constexpr IndexKind kIndexKinds[] = {IndexKind::film, IndexKind::series};

QString categoryOf(const std::optional<QString> &category)
{
    return category.value_or(QString());
}

// Appends an entry that can be drawn and is not listed yet.
void addIfDrawable(QList<TrendingItem> &result, QSet<QString> &uids, const TrendingItem &entry)
{
    if (!entry.hasArtwork())
        return;
    const QString uid = entry.uid();
    if (uids.contains(uid))
        return;
    uids.insert(uid);
    result.append(entry);
}

template<typename T>
QHash<QString, T> indexByKey(const QList<T> &items)
{
    QHash<QString, T> index;
    index.reserve(items.size());
    for (const T &item : items) {
        const std::optional<QString> key = trendingCanonKey(item.name());
        // Of items sharing a key the first in the list stays. An item without a year has no key
        // and is absent here, yet trendingTitleMatches can still accept it in a later search.
        if (key && !index.contains(*key))
            index.insert(*key, item);
    }
    return index;
}

// What decides whether a found item may stand for one trending title. An empty year accepts an
// item of any year.
struct CatalogueRules
{
    QSet<QString> adultIds;
    QString key;
    QString year;

    bool isAdultItem(const QString &name, const QString &categoryId) const
    {
        return isAdultItemTitle(name) || (!categoryId.isEmpty() && adultIds.contains(categoryId));
    }
    bool isMatch(const QString &name) const { return trendingTitleMatches(name, key, year); }
};

// The first fitting item of one index query's rows; a failing query finds nothing.
QCoro::Task<std::optional<TrendingItem>> firstInIndex(std::shared_ptr<AppDatabase> db, QString playlistId, IndexKind kind,
                                                      QStringList segments, CatalogueRules rules, QSet<QString> hidden)
{
    QStringList rows;
    try {
        auto querying = db->searchIndexQuerySequence(playlistId, int(kind), segments, kTrendingIndexRows);
        rows = co_await std::move(querying);
    } catch (...) {
        co_return std::nullopt;
    }
    for (const QString &row : std::as_const(rows)) {
        const QJsonDocument document = QJsonDocument::fromJson(row.toUtf8());
        if (!document.isObject())
            continue;
        if (kind == IndexKind::series) {
            const Series series = Series::fromJson(document.object());
            const QString category = categoryOf(series.categoryId());
            if (rules.isAdultItem(series.name(), category) || (!category.isEmpty() && hidden.contains(category)))
                continue;
            if (rules.isMatch(series.name()))
                co_return TrendingItem::ofSeries(series.withPlaylist(playlistId));
        } else {
            const Movie film = Movie::fromStream(document.object());
            const QString category = categoryOf(film.categoryId());
            if (rules.isAdultItem(film.name(), category) || (!category.isEmpty() && hidden.contains(category)))
                continue;
            if (rules.isMatch(film.name()))
                co_return TrendingItem::ofMovie(film.withPlaylist(playlistId));
        }
    }
    co_return std::nullopt;
}

QCoro::Task<QList<TrendingItem>> mostWatchedFallback(Ref ref, QString activeId, QList<Movie> films)
{
    if (activeId.isEmpty())
        co_return QList<TrendingItem>{};
    QList<MostWatchedRow> rows;
    try {
        const std::shared_ptr<HistoryRepository> history = ref.watch(historyRepositoryProvider);
        auto reading = history->mostWatched(activeId);
        rows = co_await std::move(reading);
    } catch (...) {
        co_return QList<TrendingItem>{};
    }
    // The rows are the active playlist's; a stream id alone could name another playlist's film.
    QHash<QString, Movie> ownFilms;
    for (const Movie &film : std::as_const(films)) {
        if (film.playlistId().value_or(QString()) == activeId && !ownFilms.contains(film.streamId()))
            ownFilms.insert(film.streamId(), film);
    }
    QList<TrendingItem> result;
    // The rows set the order. A watched film that is not in the catalogue or has no artwork is
    // left out, and no minimum length is applied here.
    for (const MostWatchedRow &row : std::as_const(rows)) {
        const auto found = ownFilms.constFind(row.contentId);
        if (found == ownFilms.constEnd())
            continue;
        const TrendingItem entry = TrendingItem::ofMovie(*found);
        if (entry.hasArtwork())
            result.append(entry);
    }
    co_return result;
}

// The parts of the active playlist the build depends on. Comparing them by value lets the select
// in buildTopTen pass over changes to other fields of the playlist.
struct ActiveLine
{
    QString id;
    QString server;
    bool known = false;
    bool operator==(const ActiveLine &) const = default;
};

ActiveLine activeLineOf(const AsyncValue<std::optional<Playlist>> &active)
{
    const std::optional<Playlist> *playlist = active.valueOrNull();
    // Two things can be missing: the value itself, or the playlist inside it when none is active.
    // A reload counts as unknown too, even if an older value is at hand.
    if (active.isLoading() || !playlist || !*playlist)
        return {};
    return {ecma::trim((*playlist)->id), ecma::trim((*playlist)->serverUrl.value_or(QString())), true};
}

QCoro::Task<QList<TrendingItem>> buildTopTen(Ref ref)
{
    ActiveLine active = ref.watch(activePlaylistProvider.select(&activeLineOf));
    if (!active.known) {
        // The playlists still loading, or none: a list built without the active line would
        // settle empty (the most-watched fallback needs it), so the build waits for the list.
        // The line is read again after it: this build may resume before the selection's
        // change reaches it, and would otherwise settle empty for a moment.
        try {
            auto activeReading = ref.read(playlistsProvider.future());
            co_await std::move(activeReading);
        } catch (...) {
        }
        if (!ref.isCurrent())
            co_return QList<TrendingItem>{};
        // Read, not watched: the watch at the top already makes this build depend on the
        // selection.
        active = activeLineOf(ref.read(activePlaylistProvider));
    }
    // The values are not used yet. Watching here ties the build to both hidden lists even when it
    // returns early below, so a change to either builds the list again.
    ref.watch(hiddenByPlaylistProvider(hiddenVodCategoriesKey));
    ref.watch(hiddenByPlaylistProvider(hiddenSeriesCategoriesKey));

    // Both catalogue waits stand outside the try, so their failure fails the whole build and the
    // belt shows nothing, without the most-watched fallback.
    auto filmsPending = ref.watch(allMoviesProvider.future());
    const QList<Movie> films = co_await std::move(filmsPending);
    auto seriesPending = ref.watch(allSeriesProvider.future());
    const QList<Series> series = co_await std::move(seriesPending);
    if (films.isEmpty() && series.isEmpty())
        co_return QList<TrendingItem>{};
    if (!ref.isCurrent())
        co_return QList<TrendingItem>{};

    std::optional<QString> panel;
    if (!active.server.isEmpty())
        panel = tvHost(active.server);

    try {
        const QHash<QString, Movie> filmIndex = indexByKey(films);
        const QHash<QString, Series> seriesIndex = indexByKey(series);

        const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
        auto asking = service->trendingTitles(panel);
        const QStringList titles = co_await std::move(asking);
        if (!ref.isCurrent())
            co_return QList<TrendingItem>{};

        QList<TrendingItem> result;
        QSet<QString> uids;
        QStringList unmatched;
        // A film wins over a series with the same key. A title without a key is skipped for good,
        // and one whose item has no artwork is not searched for again.
        for (const QString &title : titles) {
            const std::optional<QString> key = trendingCanonKey(title);
            if (!key)
                continue;
            if (const auto film = filmIndex.constFind(*key); film != filmIndex.constEnd())
                addIfDrawable(result, uids, TrendingItem::ofMovie(*film));
            else if (const auto show = seriesIndex.constFind(*key); show != seriesIndex.constEnd())
                addIfDrawable(result, uids, TrendingItem::ofSeries(*show));
            else
                unmatched.append(title);
        }

        auto filmsHidden = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenVodCategoriesKey).future()));
        const HiddenByPlaylist hiddenFilms = co_await std::move(filmsHidden);
        auto seriesHidden = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenSeriesCategoriesKey).future()));
        const HiddenByPlaylist hiddenSeries = co_await std::move(seriesHidden);

        // Titles found by searching go to the end: if A and C were in the indexes and B turns up
        // here, the list reads A, C, B. Each lookup can take several queries, so their number is
        // capped and a full list ends the loop.
        const QStringList searched = unmatched.mid(0, kTrendingSearched);
        for (const QString &title : searched) {
            if (result.size() >= kTrendingMost || !ref.isCurrent())
                break;
            const std::optional<QString> key = trendingCanonKey(title);
            if (!key)
                continue;
            auto finding = _findInCatalogue(ref, title, *key, hiddenFilms, hiddenSeries);
            const std::optional<TrendingItem> found = co_await std::move(finding);
            if (found)
                addIfDrawable(result, uids, *found);
        }
        if (!ref.isCurrent())
            co_return QList<TrendingItem>{};
        // With a minimum of three, two hits are thrown away and the fallback list is returned
        // alone. The cut is needed because the first loop has no limit of its own.
        if (result.size() >= kTrendingFewest)
            co_return result.mid(0, kTrendingMost);
    } catch (...) {
    }
    // Reached by a short result and by the empty catch alike; C++ allows no co_await inside a
    // handler, so the fallback has to run after it.
    auto falling = mostWatchedFallback(ref, active.known ? active.id : QString(), films);
    co_return co_await std::move(falling);
}

} // namespace

TrendingItem TrendingItem::ofMovie(Movie movie)
{
    TrendingItem item;
    item.film = std::move(movie);
    return item;
}

TrendingItem TrendingItem::ofSeries(Series series)
{
    TrendingItem item;
    item.series = std::move(series);
    return item;
}

QString TrendingItem::uid() const
{
    // The letter keeps series 12 and film 12 apart, as "S12" and "M12", so both can be listed.
    if (series)
        return QStringLiteral("S") + series->seriesId();
    return QStringLiteral("M") + (film ? film->streamId() : QString());
}

QString TrendingItem::artwork() const
{
    if (series)
        return ecma::trim(series->cover().value_or(QString()));
    if (film)
        return ecma::trim(film->streamIcon().value_or(QString()));
    return {};
}

bool TrendingItem::hasArtwork() const
{
    return !artwork().isEmpty();
}

QString TrendingItem::title() const
{
    if (series)
        return series->name();
    return film ? film->name() : QString();
}

// Looks for one title the loaded indexes did not have. The active playlist's search index comes
// first, and the first fitting item ends the search; the catalogue search runs only if that finds
// nothing or no playlist is active. A failed query counts as no find, so the remaining titles
// still get their turn.
QCoro::Task<std::optional<TrendingItem>> _findInCatalogue(Ref ref, QString title, QString key, HiddenByPlaylist hiddenFilms,
                                                          HiddenByPlaylist hiddenSeries)
{
    const QString term = trendingSearchTerm(title);
    if (term.size() < kTrendingShortestTerm)
        co_return std::nullopt;

    CatalogueRules rules;
    rules.key = key;
    rules.year = trendingTitleYear(title);
    // Without a value yet the set is empty, and items are then judged adult by their names alone.
    rules.adultIds = ref.watch(adultCategoryIdsProvider).valueOr({});
    const QString activeId = activePlaylistIdOf(ref.read(activePlaylistProvider));

    if (!activeId.isEmpty()) {
        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        const QString lower = ecma::toLower(term);
        // With a year there are up to four queries: for "dune" and 2021, films then series with
        // both segments, then films and series with "dune" alone. The second pass reaches names
        // that carry no year.
        QList<QStringList> queries;
        if (!rules.year.isEmpty())
            queries.append({lower, rules.year});
        queries.append({lower});
        for (const QStringList &segments : std::as_const(queries)) {
            for (const IndexKind kind : kIndexKinds) {
                if (!ref.isCurrent())
                    co_return std::nullopt;
                const QSet<QString> &hidden = (kind == IndexKind::series ? hiddenSeries : hiddenFilms).forPlaylist(activeId);
                auto looking = firstInIndex(db, activeId, kind, segments, rules, hidden);
                const std::optional<TrendingItem> found = co_await std::move(looking);
                if (found)
                    co_return found;
            }
        }
    }

    try {
        auto filmSearch = ref.read(catalogMovieSearchProvider(term).future());
        const QList<Movie> films = co_await std::move(filmSearch);
        for (const Movie &film : films) {
            const QString category = categoryOf(film.categoryId());
            // A hit may belong to another playlist than the active one, so its own playlist id
            // selects the hidden categories.
            if (rules.isAdultItem(film.name(), category) || hiddenFilms.hides(film.playlistId().value_or(QString()), category))
                continue;
            if (rules.isMatch(film.name()))
                co_return TrendingItem::ofMovie(film);
        }
        if (!ref.isCurrent())
            co_return std::nullopt;
        auto seriesSearch = ref.read(catalogSeriesSearchProvider(term).future());
        const QList<Series> shows = co_await std::move(seriesSearch);
        for (const Series &show : shows) {
            const QString category = categoryOf(show.categoryId());
            if (rules.isAdultItem(show.name(), category) || hiddenSeries.hides(show.playlistId().value_or(QString()), category))
                continue;
            if (rules.isMatch(show.name()))
                co_return TrendingItem::ofSeries(show);
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

const AsyncProvider<QList<TrendingItem>> top10Provider =
    AsyncProvider<QList<TrendingItem>>([](Ref ref) { return buildTopTen(std::move(ref)); }).named("top10Provider");

} // namespace zv
