/*
 * Streams the favourite rows of a content type and turns film and series rows into titles.
 * favouriteRowsProvider drops rows of unknown playlists and adult rows, watchFavouriteRows waits
 * for its value, and resolveFavouriteTitles builds the titles. A row with a stored title needs no
 * request; one without is looked up in the search index first and then asked of the active
 * playlist's provider, up to a limit. Hidden categories and the high-resolution rule are applied
 * last, to the whole list.
 */
#include "state/favourites/favourite_lists.h"

#include "core/reactive/ref.h"
#include "core/text/high_res_rules.h"
#include "data/database/query_stream.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/favourites_repository.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcFavouriteLists, "zv.favourites.lists")

// Search-index kinds of a film and a series.
constexpr int kFavouriteFilmIndexKind = 1;
constexpr int kFavouriteSeriesIndexKind = 2;

// Decides the path of a row: true means it is built from its own fields, false means it costs a
// lookup. An empty title counts as missing.
bool isTitledFavourite(const Favourite &row)
{
    return row.title && !row.title->isEmpty();
}

// A legacy row's adult test: (stored flag, name, category id) -> adult. Unset while adult
// content is visible.
using LegacyAdultTest = std::function<bool(bool, const QString &, const std::optional<QString> &)>;

// The returned function owns a copy of the ids, so it can be used after the caller has suspended.
// An empty function means there is nothing to test, and it must be checked before it is called.
LegacyAdultTest legacyFavouriteAdultTest(const Ref &ref)
{
    if (ref.watch(adultVisibilityProvider) == AdultVisibility::visible)
        return {};
    // Ids that have not loaded count as an empty set; the watch brings a rebuild when they arrive.
    const QSet<QString> adultIds = ref.watch(adultCategoryIdsProvider).valueOr({});
    return [adultIds](bool storedAdult, const QString &name, const std::optional<QString> &categoryId) {
        return isAdultRow(adultIds, categoryId, storedAdult, name);
    };
}

// The item's summary in its playlist's search index; none when absent, unreadable or not an
// object, so the provider is asked instead.
QCoro::Task<std::optional<QJsonObject>> indexedFavouriteRow(Ref ref, QString playlistId, int kind, QString itemId)
{
    try {
        // Read, not watched: the lookup needs the database once and should not tie the favourites
        // to it.
        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        auto reading = db->searchIndexSummary(playlistId, kind, itemId);
        const std::optional<QString> summary = co_await std::move(reading);
        if (!summary)
            co_return std::nullopt;
        // Malformed text gives a null document, so the object test below covers parse errors as
        // well as arrays.
        const QJsonDocument doc = QJsonDocument::fromJson(summary->toUtf8());
        if (!doc.isObject())
            co_return std::nullopt;
        co_return doc.object();
    } catch (const HolderDisposedError &) {
        // Passed on so that a disposed holder stops the build instead of falling through to a
        // provider request.
        throw;
    } catch (...) {
        qCDebug(lcFavouriteLists).noquote() << "index lookup of" << itemId << "failed:" << describeError(std::current_exception());
    }
    co_return std::nullopt;
}

// What differs between the film and the series resolver.
template<typename T>
struct FavouriteTitleKind;

// The film side: the index kind, the hidden-category key and the three ways to get a Movie, from
// the row, from an index summary or from the provider.
template<>
struct FavouriteTitleKind<Movie>
{
    static constexpr int indexKind = kFavouriteFilmIndexKind;
    static const QString &hiddenKey() { return hiddenVodCategoriesKey; }
    // Needs a row with a title, which is dereferenced unchecked; resolveFavouriteTitles calls it
    // only for those.
    static Movie fromRow(const Favourite &row)
    {
        MovieFields fields;
        fields.streamId = row.contentId;
        fields.name = *row.title;
        fields.streamIcon = row.imageUrl;
        fields.year = row.year;
        fields.containerExtension = row.containerExt;
        fields.categoryId = row.categoryId;
        // The trim serves the test only. A blank id such as "  " leaves the playlist unset, while
        // a real one is stored exactly as the row has it.
        if (!row.playlistId.trimmed().isEmpty())
            fields.playlistId = row.playlistId;
        return Movie(std::move(fields));
    }
    static Movie fromSummary(const QJsonObject &summary) { return Movie::fromStream(summary); }
    static QCoro::Task<Movie> details(ContentRepository &repo, const QString &id) { return repo.vodInfo(id, FetchPriority::user); }
};

// The series side, with the same members as the film one so that the resolver can use either. A
// change to the members the resolver calls has to be made in both.
template<>
struct FavouriteTitleKind<Series>
{
    static constexpr int indexKind = kFavouriteSeriesIndexKind;
    static const QString &hiddenKey() { return hiddenSeriesCategoriesKey; }
    static Series fromRow(const Favourite &row)
    {
        SeriesFields fields;
        fields.seriesId = row.contentId;
        fields.name = *row.title;
        fields.cover = row.imageUrl;
        fields.year = row.year;
        fields.categoryId = row.categoryId;
        if (!row.playlistId.trimmed().isEmpty())
            fields.playlistId = row.playlistId;
        return Series(std::move(fields));
    }
    static Series fromSummary(const QJsonObject &summary) { return Series::fromJson(summary); }
    static QCoro::Task<Series> details(ContentRepository &repo, const QString &id) { return repo.seriesInfo(id, FetchPriority::user); }
};

// A legacy row through the active playlist's provider; none when there is no repository yet or
// the request fails.
template<typename T>
QCoro::Task<std::optional<T>> askedFavouriteTitle(Ref ref, QString itemId)
{
    // Takes the repository as it is now and does not wait for it. While it loads the row gives
    // none, and the watch reruns the build once it is there.
    const AsyncValue<std::shared_ptr<ContentRepository>> repoNow = ref.watch(contentRepoForActivePlaylistProvider);
    const std::shared_ptr<ContentRepository> *repo = repoNow.valueOrNull();
    if (!repo || !*repo)
        co_return std::nullopt;
    // details() gets a plain reference, so this copy keeps the repository alive while the request
    // is suspended.
    const std::shared_ptr<ContentRepository> held = *repo;
    try {
        auto asking = FavouriteTitleKind<T>::details(*held, itemId);
        T title = co_await std::move(asking);
        co_return title;
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        qCDebug(lcFavouriteLists).noquote() << "details of" << itemId << "failed:" << describeError(std::current_exception());
    }
    co_return std::nullopt;
}

// Resolves the rows one after another in their order, so the result keeps that order with the
// unresolved and filtered ones missing. The lookups are sequential, each waiting for the one
// before.
template<typename T>
QCoro::Task<QList<T>> resolveFavouriteTitles(Ref ref, QList<Favourite> rows)
{
    using Kind = FavouriteTitleKind<T>;
    // Left before anything is watched, so an empty list does not depend on the hidden sets.
    if (rows.isEmpty())
        co_return QList<T>{};
    // Started before the loop and awaited after it, so the hidden sets load while the rows are
    // being looked up.
    auto hiddenPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(Kind::hiddenKey()).future()));
    LegacyAdultTest adultTest;
    // The adult providers are watched here only if some row lacks a title. Titled rows are not
    // tested again in this function: they could be judged by their stored name when the rows were
    // filtered.
    if (std::any_of(rows.cbegin(), rows.cend(), [](const Favourite &row) { return !isTitledFavourite(row); }))
        adultTest = legacyFavouriteAdultTest(ref);

    QList<T> titles;
    int lookups = 0;
    for (const Favourite &row : rows) {
        if (isTitledFavourite(row)) {
            titles.append(Kind::fromRow(row));
            continue;
        }
        // Skips the row but does not end the loop, because titled rows further on cost no lookup
        // and must still appear.
        if (lookups >= favouriteLookupLimit)
            continue;
        // Counted before the lookup, so a row that is not found uses up the limit as well. Index
        // and provider together count as one.
        ++lookups;
        std::optional<T> found;
        auto indexing = indexedFavouriteRow(ref, row.playlistId, Kind::indexKind, row.contentId);
        const std::optional<QJsonObject> summary = co_await std::move(indexing);
        if (summary) {
            found = Kind::fromSummary(*summary);
        } else {
            auto asking = askedFavouriteTitle<T>(ref, row.contentId);
            found = co_await std::move(asking);
        }
        if (!found)
            continue;
        // The row's playlist is put on the title, since the hidden test below goes by playlist and
        // category together.
        const T stamped = found->withPlaylist(row.playlistId);
        // Tested only now because the row had no name to judge; the name and category come from
        // the lookup, the flag from the row.
        if (adultTest && adultTest(row.isAdult, stamped.name(), stamped.categoryId()))
            continue;
        titles.append(stamped);
    }

    const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
    QList<T> shown;
    shown.reserve(titles.size());
    for (const T &title : titles) {
        // A title without a playlist or a category is tested with empty strings in their place.
        if (!hidden.hides(title.playlistId().value_or(QString()), title.categoryId().value_or(QString())))
            shown.append(title);
    }
    co_return hideHighResVod(shown, [](const T &title) { return title.name(); });
}

} // namespace

// One stream for each content type. A change of the playlists, the adult visibility or the adult
// category ids runs this function again, and the new run subscribes with its own copies of those
// values.
const Family<QString, StreamProvider<QList<Favourite>>> favouriteRowsProvider =
    Family<QString, StreamProvider<QList<Favourite>>>([](Ref &ref, const QString &contentType, StreamSink<QList<Favourite>> sink) {
        const AsyncValue<QList<Playlist>> playlists = ref.watch(playlistsProvider);
        if (!playlists.valueOrNull())
            return; // stays loading: a row of an unknown playlist must not count meanwhile
        QSet<QString> known;
        for (const Playlist &p : *playlists.valueOrNull())
            known.insert(p.id);
        const bool adultVisible = ref.watch(adultVisibilityProvider) == AdultVisibility::visible;
        // Unknown adult categories leave the stored flag and the title to judge.
        const QSet<QString> adultIds = adultVisible ? QSet<QString>{} : ref.watch(adultCategoryIdsProvider).valueOr({});
        const auto repo = ref.watch(favouritesRepositoryProvider);
        auto subscription = std::make_shared<Subscription>(repo->watch(contentType).subscribe(
            [sink, known, adultVisible, adultIds](const QList<Favourite> &rows) {
                QList<Favourite> kept;
                kept.reserve(rows.size());
                for (const Favourite &row : rows) {
                    // The ids are compared as stored, without trimming, so a row whose playlist
                    // has been deleted drops out here.
                    if (!known.contains(row.playlistId))
                        continue;
                    // Adult rows go before anything is resolved, so they use up none of the
                    // lookups.
                    if (!adultVisible && isAdultRow(adultIds, row.categoryId, row.isAdult, row.title))
                        continue;
                    kept.append(row);
                }
                sink.add(kept);
            },
            [sink](std::exception_ptr error) { sink.addError(error); }));
        // The callback shares ownership of the subscription, which keeps it alive after this
        // function returns; resetting it on disposal stops rows from reaching an old sink.
        ref.onDispose([subscription] { subscription->reset(); });
    }).named("favouriteRowsProvider");

QCoro::Task<QList<Favourite>> watchFavouriteRows(Ref ref, QString contentType)
{
    // The rows themselves, not their future: each change of the table is a new value of the
    // same holder, so the caller is rebuilt with it.
    const auto rowsHolder = favouriteRowsProvider(contentType);
    const AsyncValue<QList<Favourite>> rowsNow = ref.watch(rowsHolder);
    // A value that is being reloaded may be out of date, so it is not returned; the future below
    // is awaited instead.
    if (rowsNow.hasValue() && !rowsNow.isLoading())
        co_return *rowsNow.valueOrNull();
    // A read is enough here, as the watch above already ties the caller to this holder.
    auto pending = ref.read(rowsHolder.future());
    QList<Favourite> rows = co_await std::move(pending);
    co_return rows;
}

// The entry for films to the template above, which is private to this source file. The rows are
// the caller's own choice and need not come from watchFavouriteRows.
QCoro::Task<QList<Movie>> resolveFavouriteMovies(Ref ref, QList<Favourite> rows)
{
    auto resolving = resolveFavouriteTitles<Movie>(ref, std::move(rows));
    QList<Movie> titles = co_await std::move(resolving);
    co_return titles;
}

QCoro::Task<QList<Series>> resolveFavouriteSeries(Ref ref, QList<Favourite> rows)
{
    auto resolving = resolveFavouriteTitles<Series>(ref, std::move(rows));
    QList<Series> titles = co_await std::move(resolving);
    co_return titles;
}

// Chains the two steps under the caller's ref, so a new set of rows rebuilds the caller and
// resolves the films again. The content type picks the rows only; whatever it is, they are read as
// films.
QCoro::Task<QList<Movie>> watchFavouriteMovies(Ref ref, QString contentType)
{
    auto reading = watchFavouriteRows(ref, std::move(contentType));
    const QList<Favourite> rows = co_await std::move(reading);
    auto resolving = resolveFavouriteMovies(ref, rows);
    QList<Movie> titles = co_await std::move(resolving);
    co_return titles;
}

// The same chain for series: the rows must be complete before the resolving starts, and an error
// in the row stream reaches the caller.
QCoro::Task<QList<Series>> watchFavouriteSeries(Ref ref, QString contentType)
{
    auto reading = watchFavouriteRows(ref, std::move(contentType));
    const QList<Favourite> rows = co_await std::move(reading);
    auto resolving = resolveFavouriteSeries(ref, rows);
    QList<Series> titles = co_await std::move(resolving);
    co_return titles;
}

// The ref is moved into the coroutine's own parameter, so it lives as long as the task and not
// just for this call.
const AsyncProvider<QList<Movie>> favouriteMoviesProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) { return watchFavouriteMovies(std::move(ref), QStringLiteral("movie")); })
        .named("favouriteMoviesProvider");

const AsyncProvider<QList<Series>> favouriteSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref ref) { return watchFavouriteSeries(std::move(ref), QStringLiteral("series")); })
        .named("favouriteSeriesProvider");

} // namespace zv
