/*
 * Builds the continue-watching list and three smaller results tied to it: time-left captions,
 * watched fractions and a short row of series. A build gathers its inputs, walks the local history
 * into entries, lets positions from other devices replace local ones, then appends entries made
 * from the remaining remote rows, sorts and cuts. The steps meet on string keys made of playlist,
 * kind and id, so the key builders must agree. Film completions noted by the local walk must reach
 * the remote merge before it runs, because they hold back older remote positions.
 */
#include "state/home/continue_watching.h"

#include "core/image/dead_artwork.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/text/high_res_rules.h"
#include "data/repositories/history_repository.h"
#include "state/active_content.h"
#include "state/cross_device_history.h"
#include "state/hidden_content_sets.h"
#include "state/home/continue_rows.h"
#include "state/home/home_feeds.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

namespace zv {

Q_LOGGING_CATEGORY(lcContinueWatching, "zv.home.continue")

QString ContinueItem::subtitle() const
{
    if (series) {
        const QString label = episodeLabel.value_or(QString()).trimmed();
        // A label made of blanks counts as none and falls through to the year. Otherwise a run of
        // whitespace becomes one separator, so "S1  E4" is shown as "S1 - E4".
        if (!label.isEmpty())
            return label.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QStringLiteral(" - "));
        return series->year().value_or(QString());
    }
    if (movie && movie->year())
        return *movie->year();
    return {};
}

// Must give the same text as continueRowKey does for the row behind the entry, since the merge and
// the adoption compare the two. The kind marker keeps a film and a series with equal ids apart: in
// playlist "p1", id "42" becomes "p1|m|42" or "p1|s|42".
QString ContinueItem::entryKey() const
{
    if (series)
        return series->playlistId().value_or(QString()) + QStringLiteral("|s|") + series->seriesId();
    if (movie)
        return movie->playlistId().value_or(QString()) + QStringLiteral("|m|") + movie->streamId();
    return {};
}

// Has no kind marker, unlike entryKey, so the two are not interchangeable. buildResumeLeft
// composes the same shape by hand from history rows; a change here has to be made there too.
QString ContinueItem::resumeKey() const
{
    if (series)
        return series->playlistId().value_or(QString()) + u'|' + series->seriesId();
    if (movie)
        return movie->playlistId().value_or(QString()) + u'|' + movie->streamId();
    return {};
}

// The result refers to a set inside this object, so it is good only while the object lives and its
// sets are left alone.
const QSet<QString> &RemoteMergeInputs::adultIdsFor(const QString &playlistId) const
{
    if (playlistId.isEmpty() || playlistId == activePlaylistId)
        return adultCategoryIds;
    const auto found = adultIdsByPlaylist.constFind(playlistId);
    return found == adultIdsByPlaylist.cend() ? adultCategoryIds : *found;
}

// An empty series id is treated like a missing one, which makes the row a film row. The walks
// below apply the same test, so key and kind cannot disagree.
QString continueRowKey(const QString &playlistId, const std::optional<QString> &seriesId, const QString &contentId)
{
    if (seriesId && !seriesId->isEmpty())
        return playlistId + QStringLiteral("|s|") + *seriesId;
    return playlistId + QStringLiteral("|m|") + contentId;
}

// Whole minutes are rounded down: 3599 s gives "59m left", 3900 s is 65 minutes and gives "1h 5m
// left". A position past the end makes the difference negative, which falls under the first check
// and yields no caption.
std::optional<QString> resumeLeftText(qint64 leftSecs)
{
    if (leftSecs < 60)
        return std::nullopt;
    const qint64 minutes = leftSecs / 60;
    if (minutes < 60)
        return QStringLiteral("%1m left").arg(minutes);
    return QStringLiteral("%1h %2m left").arg(leftSecs / 3600).arg(minutes % 60);
}

namespace continue_rows {

// A missing, zero or negative duration gives no progress, which also rules out a division by zero.
// The clamp covers positions outside the title: 600 of 2400 s is 0.25, while 2500 of 2400 s is
// 1.0.
std::optional<double> progressOf(qint64 position, const std::optional<qint64> &duration)
{
    if (!duration || *duration < 1)
        return std::nullopt;
    return std::clamp(double(position) / double(*duration), 0.0, 1.0);
}

// Collects the ids named by the active playlist's history first, then copies just the matching
// titles, so the maps grow with the history and not with the catalogue. Without an active playlist
// both maps stay empty and the walk falls back to what the rows themselves store.
CatalogueMaps CatalogueMaps::of(const QList<Movie> &films, const QList<Series> &series, const QList<WatchHistoryData> &rows,
                                const QString &activeId)
{
    CatalogueMaps maps;
    if (activeId.isEmpty())
        return maps;
    QSet<QString> wantedFilms;
    QSet<QString> wantedSeries;
    for (const WatchHistoryData &row : rows) {
        if (row.playlistId != activeId)
            continue;
        if (row.seriesId && !row.seriesId->isEmpty())
            wantedSeries.insert(*row.seriesId);
        else
            wantedFilms.insert(row.contentId);
    }
    const QString prefix = activeId + u'|';
    // With no wanted ids the pass over the whole catalogue is skipped. If a wanted id occurs twice
    // in the catalogue, the later title replaces the earlier one in the map.
    if (!wantedFilms.isEmpty()) {
        for (const Movie &film : films)
            if (wantedFilms.contains(film.streamId()) && film.playlistId() == activeId)
                maps.films.insert(prefix + film.streamId(), film);
    }
    if (!wantedSeries.isEmpty()) {
        for (const Series &one : series)
            if (wantedSeries.contains(one.seriesId()) && one.playlistId() == activeId)
                maps.series.insert(prefix + one.seriesId(), one);
    }
    return maps;
}

namespace {

bool rowIsAdult(const RemoteMergeInputs &inputs, const QString &playlistId, const std::optional<QString> &category,
                bool storedAdult, const std::optional<QString> &title)
{
    return isAdultRow(inputs.adultIdsFor(playlistId), category, storedAdult, title);
}

// A row without a category cannot be matched against the hidden sets and counts as visible, which
// is why callers resolve the category through categoryOf first.
bool rowIsHidden(const RemoteMergeInputs &inputs, const QString &playlistId, bool isSeries,
                 const std::optional<QString> &category)
{
    if (!category || category->isEmpty())
        return false;
    const HiddenByPlaylist *hidden = isSeries ? inputs.hiddenSeries : inputs.hiddenFilms;
    return hidden && hidden->forPlaylist(playlistId).contains(*category);
}

// The row's own category wins; the looked-up one, stored under the row key, fills in when that is
// missing or empty. Both the adult and the hidden check depend on this result.
std::optional<QString> categoryOf(const RemoteMergeInputs &inputs, const std::optional<QString> &own, const QString &rowKey)
{
    if (own && !own->isEmpty())
        return own;
    const auto found = inputs.unfiledCategories.constFind(rowKey);
    if (found != inputs.unfiledCategories.cend())
        return *found;
    return std::nullopt;
}

// Stands in for a catalogue title using just what the history row carries. An empty playlist id is
// left unset, and entryKey turns an unset one back into empty text, so the key still equals the
// row's.
Series seriesFromRow(const QString &seriesId, const QString &title, const std::optional<QString> &cover,
                     const std::optional<QString> &year, const std::optional<QString> &category, const QString &playlistId)
{
    SeriesFields f;
    f.seriesId = seriesId;
    f.name = title;
    f.cover = cover;
    f.year = year;
    f.categoryId = category;
    if (!playlistId.isEmpty())
        f.playlistId = playlistId;
    return Series(std::move(f));
}

Movie filmFromRow(const QString &streamId, const QString &title, const std::optional<QString> &icon,
                  const std::optional<QString> &year, const std::optional<QString> &category,
                  const std::optional<QString> &containerExt, const QString &playlistId)
{
    MovieFields f;
    f.streamId = streamId;
    f.name = title;
    f.streamIcon = icon;
    f.year = year;
    f.categoryId = category;
    f.containerExtension = containerExt;
    if (!playlistId.isEmpty())
        f.playlistId = playlistId;
    return Movie(std::move(f));
}

// Makes the title carry the row's playlist id, because entryKey reads the id from the title.
// Without it an entry's key could differ from its row's and the same title would be taken twice.
template<typename T>
T stampedWith(const T &title, const QString &playlistId)
{
    if (playlistId.isEmpty() || title.playlistId() == playlistId)
        return title;
    return title.withPlaylist(playlistId);
}

} // namespace

// Turns history rows into entries in row order and relies on the rows being newest first. A title
// is looked up in the maps when its row belongs to the active playlist, and is otherwise built
// from the row. With FinishedFilms::recorded a completed film makes no entry; its time goes into
// finishedHere instead.
LocalWalk walkLocalRows(const QList<WatchHistoryData> &rows, const RemoteMergeInputs &inputs, const CatalogueMaps &maps,
                        int limit, FinishedFilms finished)
{
    LocalWalk walk;
    QSet<QString> seenSeries;
    for (const WatchHistoryData &row : rows) {
        // The limit counts entries kept, not rows read, so dropped rows do not use up places.
        if (walk.entries.size() >= limit)
            break;
        const QString rowKey = continueRowKey(row.playlistId, row.seriesId, row.contentId);
        const std::optional<QString> category = categoryOf(inputs, row.categoryId, rowKey);
        if (rowIsAdult(inputs, row.playlistId, category, row.isAdult, row.title))
            continue;
        const bool isSeries = row.seriesId && !row.seriesId->isEmpty();
        if (rowIsHidden(inputs, row.playlistId, isSeries, category))
            continue;
        const bool ofActive = row.playlistId == inputs.activePlaylistId;
        const QString title = row.title.value_or(QString());
        ContinueItem item;
        // Local times are already in milliseconds. Rows from other devices carry seconds and are
        // multiplied by 1000 wherever the two meet.
        item.watchedAtMs = row.watchedAt;
        if (isSeries) {
            // Only the newest row of a series counts, even when it is dropped below.
            const QString seriesKey = row.playlistId + u'|' + *row.seriesId;
            if (seenSeries.contains(seriesKey))
                continue;
            seenSeries.insert(seriesKey);
            std::optional<Series> series;
            if (ofActive) {
                const auto found = maps.series.constFind(seriesKey);
                if (found != maps.series.cend())
                    series = *found;
            }
            if (!series && !title.isEmpty())
                series = seriesFromRow(*row.seriesId, title, row.imageUrl, row.year, category, row.playlistId);
            // The name tested is the catalogue's when the title was found there, and the row's
            // otherwise. A row that has neither a catalogue match nor a title is dropped here.
            if (!series || looksHighRes(series->name()))
                continue;
            item.series = stampedWith(*series, row.playlistId);
            // A completed row leaves both progress and resumeSecs unset. The missing resumeSecs is
            // what the adoption step later reads as finished, so writing 0 here would change its
            // decision.
            if (!row.completed) {
                item.progress = progressOf(row.positionSeconds, row.durationSeconds);
                item.resumeSecs = row.positionSeconds;
            }
            if (finished == FinishedFilms::recorded) {
                // The newest episode's id, so the freshest-copy rule sees another episode; its
                // readers take it as a resume point only from another device.
                item.episodeLabel = row.episodeLabel;
                item.episodeId = row.contentId;
            }
        } else if (row.contentType == QLatin1String("movie")) {
            if (row.completed && finished == FinishedFilms::recorded) {
                // Rows come newest first: the newest completion is the one kept.
                if (!walk.finishedHere.contains(rowKey))
                    walk.finishedHere.insert(rowKey, row.watchedAt);
                continue;
            }
            std::optional<Movie> film;
            if (ofActive) {
                const auto found = maps.films.constFind(row.playlistId + u'|' + row.contentId);
                if (found != maps.films.cend())
                    film = *found;
            }
            if (!film && !title.isEmpty())
                film = filmFromRow(row.contentId, title, row.imageUrl, row.year, category, row.containerExt, row.playlistId);
            if (!film || looksHighRes(film->name()))
                continue;
            item.movie = stampedWith(*film, row.playlistId);
            if (!row.completed) {
                item.progress = progressOf(row.positionSeconds, row.durationSeconds);
                item.resumeSecs = row.positionSeconds;
            }
        } else {
            continue;
        }
        walk.entries.append(std::move(item));
    }
    return walk;
}

// Gathers what a build depends on in one place. The Ref is taken by value because a coroutine
// keeps its by-value parameters in its own frame across suspensions, whereas a reference could
// outlive its target.
QCoro::Task<HistoryInputs> readHistoryInputs(Ref ref)
{
    HistoryInputs in;
    in.history = ref.watch(historyRepositoryProvider);
    in.activeId = ref.watch(activePlaylistProvider.select(
        [](const AsyncValue<std::optional<Playlist>> &active) { return activePlaylistIdOf(active); }));
    in.database = ref.read(appDatabaseProvider);
    in.held = ref.watch(heldPlaylistIdsProvider);
    // This input is not awaited: while no value is available, an empty set is used, so it does not
    // hold up the build.
    in.adult = ref.watch(adultCategoryIdsProvider).valueOr(QSet<QString>());
    // The three futures are requested before the first one is awaited, so a slow one does not
    // delay the request for the others.
    auto remote = ref.watch(crossDeviceHistoryProvider.future());
    auto hiddenVod = ref.watch(hiddenByPlaylistProvider(hiddenVodCategoriesKey).future());
    auto hiddenSeries = ref.watch(hiddenByPlaylistProvider(hiddenSeriesCategoriesKey).future());
    in.remote = co_await std::move(remote);
    in.hiddenVod = co_await std::move(hiddenVod);
    in.hiddenSeries = co_await std::move(hiddenSeries);
    co_return in;
}

// Assembles the filter inputs shared by the local walk and the remote merge, so both judge a row
// by the same rules.
RemoteMergeInputs mergeInputsFor(const Ref &ref, const HistoryInputs &in, const QList<WatchHistoryData> &localRows,
                                 QHash<QString, QString> unfiled, int limit)
{
    RemoteMergeInputs inputs;
    inputs.adultCategoryIds = in.adult;
    inputs.activePlaylistId = in.activeId;
    inputs.heldPlaylistIds = in.held;
    // These pointers borrow from `in`, so `in` must outlive the returned object. In
    // buildContinueWatching it is a local of the coroutine and lasts until the merge is done.
    inputs.hiddenFilms = &in.hiddenVod;
    inputs.hiddenSeries = &in.hiddenSeries;
    inputs.unfiledCategories = std::move(unfiled);
    inputs.limit = limit;
    const auto addPlaylist = [&](const QString &id) {
        // A playlist already in the map is skipped, so its ids are requested once however many
        // rows it has. The active playlist has its own set and needs no entry.
        if (id.isEmpty() || id == in.activeId || inputs.adultIdsByPlaylist.contains(id))
            return;
        const auto ids = ref.watch(adultVodCategoryIdsForPlaylistProvider(id));
        // An entry is stored even when no ids are available. adultIdsFor then finds an empty set
        // for that playlist and does not apply the active playlist's ids to it.
        inputs.adultIdsByPlaylist.insert(id, ids.valueOr(std::nullopt).value_or(QSet<QString>()));
    };
    for (const WatchHistoryData &row : localRows)
        addPlaylist(row.playlistId);
    for (const RemoteHistoryRow &row : in.remote)
        addPlaylist(row.playlistId);
    return inputs;
}

// Rows and id are taken by value so that they live in the coroutine frame while it waits for the
// catalogue lists.
QCoro::Task<CatalogueMaps> readCatalogueMaps(Ref ref, QList<WatchHistoryData> rows, QString activeId)
{
    const bool lowRam = ref.watch(homeMemoryTierProvider) == MemoryTier::low;
    auto films = ref.watch(allMoviesProvider.future());
    const QList<Movie> movies = co_await std::move(films);
    QList<Series> series;
    // On the low memory tier the series catalogue is not requested. Series entries are then built
    // from the fields of their history rows.
    if (!lowRam) {
        auto shows = ref.watch(allSeriesProvider.future());
        series = co_await std::move(shows);
    }
    CatalogueMaps maps = CatalogueMaps::of(movies, series, rows, activeId);
    // The address of the list's data serves as a cheap mark of which list was used. It is compared
    // as a number for the log and must not be turned back into a pointer, since the list may be
    // gone by then.
    maps.filmsIdentity = reinterpret_cast<size_t>(movies.constData());
    maps.seriesIdentity = reinterpret_cast<size_t>(series.constData());
    co_return maps;
}

// The sort is stable, so entries with equal times keep their order. As the local entries come
// first in the merged list, a local one stays ahead of a remote one of the same time.
void sortNewestFirst(QList<ContinueItem> &entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ContinueItem &a, const ContinueItem &b) { return a.watchedAtMs > b.watchedAtMs; });
}

} // namespace continue_rows

namespace continue_watching {
namespace {

using namespace continue_rows;

constexpr int kContinueLimit = 25;
// Larger than the final limit because the cut comes after the merge. Up to 50 local and 50 remote
// entries are sorted together and the newest 25 kept; cutting either side to its first entries
// sooner could lose one that belongs in the result.
constexpr int kWalkLimit = 50;

QString titleOf(const ContinueItem &item)
{
    if (item.series)
        return item.series->name();
    if (item.movie)
        return item.movie->name();
    return {};
}

// Reads just the address and the length, not the items, so a list rebuilt with equal contents can
// still count as changed. That is enough for the log line that uses it.
template<typename T>
size_t identityOf(const QList<T> &list)
{
    return reinterpret_cast<size_t>(list.constData()) ^ size_t(list.size());
}

// The order in which a QSet is iterated is not fixed, so the hash has to be independent of it.
// Otherwise equal sets could be reported as changed.
size_t contentsOf(const QSet<QString> &set)
{
    return qHashRangeCommutative(set.cbegin(), set.cend());
}

size_t contentsOf(const HiddenByPlaylist &hidden)
{
    size_t seed = contentsOf(hidden.fallback);
    for (auto it = hidden.byPlaylist.cbegin(); it != hidden.byPlaylist.cend(); ++it)
        seed ^= qHash(it.key()) * 31 + contentsOf(it.value());
    return seed;
}

// An unreadable history yields an empty list and a warning, without trying the remote rows. An
// empty but readable history still shows them.
QCoro::Task<QList<ContinueItem>> buildContinueWatching(Ref ref)
{
    auto reading = readHistoryInputs(ref);
    const HistoryInputs in = co_await std::move(reading);
    qCInfo(lcContinueWatching).noquote() << QStringLiteral("XHIST cw build remote=%1 held=%2").arg(in.remote.size()).arg(in.held.size());
    QList<WatchHistoryData> localRows;
    try {
        auto rows = in.history->continueWatchingVod();
        localRows = co_await std::move(rows);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (const std::exception &error) {
        qCWarning(lcContinueWatching).noquote() << "XHIST cw history unreadable:" << error.what();
        co_return QList<ContinueItem>();
    }
    // Categories of unfiled rows are fetched before the inputs are assembled, because the adult
    // and hidden checks of both walks need them.
    auto folders = _foldersForUnfiledRows(in.database, localRows, in.remote, in.held);
    QHash<QString, QString> unfiled = co_await std::move(folders);
    RemoteMergeInputs inputs = mergeInputsFor(ref, in, localRows, std::move(unfiled), kWalkLimit);
    // Without local rows there is nothing to adopt into and no film finished here, so the
    // catalogue is not read and the remote entries are sorted and cut directly.
    if (localRows.isEmpty()) {
        QList<ContinueItem> remote = _remoteContinueItems(in.remote, {}, inputs);
        sortNewestFirst(remote);
        co_return remote.mid(0, kContinueLimit);
    }
    auto mapping = readCatalogueMaps(ref, localRows, in.activeId);
    const CatalogueMaps maps = co_await std::move(mapping);
    qCInfo(lcContinueWatching).noquote() << "XHIST cw build — changed:"
                                         << _cwWhy({
                                                {QStringLiteral("history"), reinterpret_cast<size_t>(in.history.get())},
                                                {QStringLiteral("playlist"), qHash(in.activeId)},
                                                {QStringLiteral("remote"), identityOf(in.remote)},
                                                {QStringLiteral("held"), contentsOf(in.held)},
                                                {QStringLiteral("adult"), contentsOf(in.adult)},
                                                {QStringLiteral("hiddenVod"), contentsOf(in.hiddenVod)},
                                                {QStringLiteral("hiddenSeries"), contentsOf(in.hiddenSeries)},
                                                {QStringLiteral("movies"), maps.filmsIdentity},
                                                {QStringLiteral("series"), maps.seriesIdentity},
                                            });
    LocalWalk walk = walkLocalRows(localRows, inputs, maps, kWalkLimit, FinishedFilms::recorded);
    // Runs before the remote merge so that a local entry can take over a newer position. The merge
    // then skips the row with the same key, and the title appears once.
    _adoptFurtherHouseholdProgress(walk.entries, in.remote);
    // Must be set before the merge below. Finished films have no local entry whose key could shut
    // out their remote rows, so this map is what keeps an older remote position from bringing them
    // back.
    inputs.finishedHere = std::move(walk.finishedHere);
    QList<ContinueItem> entries = walk.entries;
    entries.append(_remoteContinueItems(in.remote, walk.entries, inputs));
    // Needed even though the local rows came in order: adoption can raise an entry's time, and the
    // remote entries were appended at the end.
    sortNewestFirst(entries);
    co_return entries.mid(0, kContinueLimit);
}

// The current list, or none when it failed; derived holders yield their empty value then.
QCoro::Task<std::optional<QList<ContinueItem>>> currentList(const Ref &ref)
{
    try {
        auto pending = ref.watch(continueWatchingProvider.future());
        QList<ContinueItem> list = co_await std::move(pending);
        co_return list;
    } catch (const HolderDisposedError &) {
        // Without this rethrow the handler below would turn a disposal into an ordinary missing
        // list.
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Computes the captions from a fresh read of the local history, not from the entries of the list.
// A failed list does not stop it, while a failed read gives an empty map.
QCoro::Task<QHash<QString, QString>> buildResumeLeft(Ref ref)
{
    const std::shared_ptr<HistoryRepository> history = ref.watch(historyRepositoryProvider);
    // Only ties this map to the list's rebuilds.
    auto tied = currentList(ref);
    co_await std::move(tied);
    QHash<QString, QString> out;
    try {
        auto reading = history->continueWatchingVod();
        const QList<WatchHistoryData> rows = co_await std::move(reading);
        QSet<QString> decided;
        for (const WatchHistoryData &row : rows) {
            const QString key = row.playlistId + u'|' + (row.seriesId && !row.seriesId->isEmpty() ? *row.seriesId : row.contentId);
            // The newest row of a key decides, as the list's entry does: an older episode's
            // time never stands beside the newest one's progress.
            if (decided.contains(key))
                continue;
            decided.insert(key);
            // The key is already marked as decided here, so a newest row without a duration leaves
            // its title without a caption. The same holds below: if the newest episode has 30 s
            // left, an older one with 10 minutes left is not shown in its place.
            if (!row.durationSeconds || *row.durationSeconds < 1)
                continue;
            if (const std::optional<QString> text = resumeLeftText(*row.durationSeconds - row.positionSeconds))
                out.insert(key, *text);
        }
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        co_return QHash<QString, QString>();
    }
    co_return out;
}

// Takes the fractions from the finished list, after adoption, so a value may stem from another
// device. Titles cut from the list have no fraction here.
QCoro::Task<QHash<QString, double>> buildResumeProgress(Ref ref)
{
    auto listing = currentList(ref);
    const std::optional<QList<ContinueItem>> list = co_await std::move(listing);
    QHash<QString, double> out;
    for (const ContinueItem &item : list.value_or(QList<ContinueItem>()))
        if (item.progress)
            out.insert(item.resumeKey(), *item.progress);
    co_return out;
}

QCoro::Task<QList<Series>> buildJumpBackIn(Ref ref)
{
    auto listing = currentList(ref);
    const std::optional<QList<ContinueItem>> list = co_await std::move(listing);
    QList<Series> out;
    QSet<QString> seen;
    for (const ContinueItem &item : list.value_or(QList<ContinueItem>())) {
        if (out.size() >= 4)
            break;
        // Adoption also sets fromDevice, so a local series whose position was taken over from
        // another device is left out along with the purely remote entries.
        if (item.fromDevice || !item.series)
            continue;
        const Series &series = *item.series;
        const QString backdrop = series.backdropPath().value_or(QString());
        // The cover is tried when there is no backdrop. The chosen image alone is then tested, so
        // a backdrop known to be dead drops the series.
        const QString art = backdrop.isEmpty() ? series.cover().value_or(QString()) : backdrop;
        if (art.isEmpty() || isArtworkDead(art))
            continue;
        const QString key = series.playlistId().value_or(QString()) + u'|' + series.seriesId();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(series);
    }
    co_return out;
}

} // namespace
} // namespace continue_watching

QList<ContinueItem> _remoteContinueItems(const QList<RemoteHistoryRow> &rows, const QList<ContinueItem> &localEntries,
                                         const RemoteMergeInputs &inputs)
{
    using namespace continue_rows;
    QList<ContinueItem> out;
    if (rows.isEmpty())
        return out;
    QSet<QString> seen;
    // Keys of the local entries go in first, so the local entry wins over a remote row for the
    // same title.
    for (const ContinueItem &entry : localEntries)
        seen.insert(entry.entryKey());
    // A dropped row is counted once, under the first check it fails, so the order of the checks
    // shapes the numbers in the log line below.
    int held = 0, adult = 0, hidden = 0, noTitle = 0, highRes = 0, dupe = 0, finished = 0;
    for (const RemoteHistoryRow &row : rows) {
        if (out.size() >= inputs.limit)
            break;
        const bool isSeries = row.seriesId && !row.seriesId->isEmpty();
        // Channels and other kinds make no entries and are not counted; checked first, so a
        // channel's key never shuts out a film of the same id.
        if (!isSeries && row.contentType != QLatin1String("movie"))
            continue;
        const QString rowKey = continueRowKey(row.playlistId, row.seriesId, row.contentId);
        const std::optional<QString> category = categoryOf(inputs, row.categoryId, rowKey);
        if (rowIsAdult(inputs, row.playlistId, category, row.isAdult, row.title)) {
            ++adult;
            continue;
        }
        if (rowIsHidden(inputs, row.playlistId, isSeries, category)) {
            ++hidden;
            continue;
        }
        // An empty set of held playlists switches this check off rather than rejecting every row,
        // and a row that names no playlist passes as well.
        if (!inputs.heldPlaylistIds.isEmpty() && !row.playlistId.isEmpty() && !inputs.heldPlaylistIds.contains(row.playlistId)) {
            ++held;
            continue;
        }
        if (row.title.isEmpty()) {
            ++noTitle;
            continue;
        }
        if (looksHighRes(row.title)) {
            ++highRes;
            continue;
        }
        if (!isSeries) {
            const auto done = inputs.finishedHere.constFind(rowKey);
            // A remote position counts again only if it is newer than the completion. With a film
            // finished here at 5,000,000 ms, a row stamped 4,999 s is dropped, whereas one stamped
            // 5,001 s stays because the film was started anew.
            if (done != inputs.finishedHere.cend() && *done >= row.watchedAt * 1000) {
                ++finished;
                continue;
            }
        }
        if (seen.contains(rowKey)) {
            ++dupe;
            continue;
        }
        // The key is claimed after the checks have passed, so a dropped row does not shut out a
        // later row of the same title.
        seen.insert(rowKey);
        ContinueItem item;
        // A position below one second gives no progress instead of 0.0, so an unstarted title has
        // no fraction. The position itself is still stored in resumeSecs.
        item.progress = row.durationSecs && *row.durationSecs >= 1 && row.positionSecs >= 1
                            ? progressOf(row.positionSecs, row.durationSecs)
                            : std::nullopt;
        item.fromDevice = row.deviceName;
        item.resumeSecs = row.positionSecs;
        item.playlistId = row.playlistId;
        item.watchedAtMs = row.watchedAt * 1000;
        if (isSeries) {
            item.series = seriesFromRow(*row.seriesId, row.title, row.imageUrl, row.year, category, row.playlistId);
            item.episodeId = row.contentId;
        } else {
            item.movie = filmFromRow(row.contentId, row.title, row.imageUrl, row.year, category, row.containerExt, row.playlistId);
        }
        item.episodeLabel = row.episodeLabel;
        out.append(std::move(item));
    }
    qCInfo(lcContinueWatching).noquote() << QStringLiteral("XHIST remote in=%1 kept=%2 held=%3 adult=%4 hidden=%5 noTitle=%6 "
                                                           "4k=%7 dupe=%8 finished=%9 heldIds=%10")
                                                .arg(rows.size())
                                                .arg(out.size())
                                                .arg(held)
                                                .arg(adult)
                                                .arg(hidden)
                                                .arg(noTitle)
                                                .arg(highRes)
                                                .arg(dupe)
                                                .arg(finished)
                                                .arg(inputs.heldPlaylistIds.size());
    return out;
}

// First reduces the remote rows to one per title, then decides entry by entry whether that row
// replaces the local position. Titles, art and keys of the entries stay as they are. The pool
// points into `rows`, which must remain unchanged during the call.
void _adoptFurtherHouseholdProgress(QList<ContinueItem> &entries, const QList<RemoteHistoryRow> &rows)
{
    using continue_rows::hasPlace;
    if (entries.isEmpty() || rows.isEmpty())
        return;
    // One row per key: one with a place beats one without, then the newest; ties keep the first.
    QHash<QString, const RemoteHistoryRow *> pool;
    // Records the keys as they first appear and serves the log line alone, since the order of a
    // QHash is not fixed.
    QStringList order;
    for (const RemoteHistoryRow &row : rows) {
        const bool isSeries = row.seriesId && !row.seriesId->isEmpty();
        // Channels and other kinds make no entries; their ids would meet a film's.
        if (!isSeries && row.contentType != QLatin1String("movie"))
            continue;
        const QString key = continueRowKey(row.playlistId, row.seriesId, row.contentId);
        const auto found = pool.find(key);
        if (found == pool.end()) {
            pool.insert(key, &row);
            order.append(key);
            continue;
        }
        const RemoteHistoryRow &pooled = **found;
        const bool newPlace = hasPlace(row.positionSecs);
        const bool oldPlace = hasPlace(pooled.positionSecs);
        // Having a place outranks being recent: a row with a place stamped 500 replaces a pooled
        // one without a place stamped 900. Times are compared when both rows have a place or
        // neither has.
        if (newPlace == oldPlace ? row.watchedAt > pooled.watchedAt : newPlace)
            *found = &row;
    }
    qCInfo(lcContinueWatching).noquote() << QStringLiteral("CWADOPT pool=%1 keys=%2").arg(pool.size()).arg(order.mid(0, 4).join(u','));
    for (ContinueItem &entry : entries) {
        const QString key = entry.entryKey();
        const auto found = pool.constFind(key);
        if (found == pool.cend())
            continue;
        const RemoteHistoryRow &theirs = **found;
        const qint64 mine = entry.resumeSecs.value_or(0);
        const bool minePlace = hasPlace(mine);
        const bool theirsPlace = hasPlace(theirs.positionSecs);
        const qint64 theirsMs = theirs.watchedAt * 1000;
        const bool newer = theirsMs > entry.watchedAtMs;
        // A finished entry and one at position 0 both read as 0 in `mine`, so the absence of
        // resumeSecs is what tells them apart.
        const bool finished = !entry.fromDevice && !entry.resumeSecs;
        bool adopt;
        // Time decides, not distance: an entry at 600 s from 1,000,000 ms yields to a remote 300 s
        // stamped 1,200 s, which is 1,200,000 ms. A finished entry needs the same proof of a newer
        // place, while an unfinished one without a place takes the remote row whatever its time.
        if (finished)
            adopt = theirsPlace && newer;
        else if (!minePlace)
            adopt = true;
        else
            adopt = theirsPlace && newer;
        const auto said = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        qCInfo(lcContinueWatching).noquote()
            << QStringLiteral("CWADOPT \"%1\" key=%2 mine=%3s at=%4 place=%5 finished=%6 theirs=%7s at=%8 place=%9 newer=%10 "
                              "from=%11 -> %12")
                   .arg(continue_watching::titleOf(entry), key, QString::number(mine), QString::number(entry.watchedAtMs),
                        said(minePlace), said(finished), QString::number(theirs.positionSecs), QString::number(theirsMs),
                        said(theirsPlace))
                   .arg(said(newer), theirs.deviceName, adopt ? QStringLiteral("ADOPT") : QStringLiteral("KEEP MINE"));
        if (!adopt)
            continue;
        ContinueItem adopted = entry;
        if (theirs.durationSecs && *theirs.durationSecs >= 1)
            adopted.progress = continue_rows::progressOf(theirs.positionSecs, theirs.durationSecs);
        adopted.fromDevice = theirs.deviceName;
        adopted.resumeSecs = theirs.positionSecs;
        // An entry without a place can adopt an older row. Keeping the later of the two times
        // stops it from sinking in the sorted list.
        adopted.watchedAtMs = std::max(entry.watchedAtMs, theirsMs);
        if (theirs.episodeLabel)
            adopted.episodeLabel = theirs.episodeLabel;
        // The adopted position belongs to the remote row's episode, so the id has to change with
        // it; otherwise the seconds would be applied to a different episode.
        if (entry.series)
            adopted.episodeId = theirs.contentId;
        entry = std::move(adopted);
    }
}

// Compares and stores in one pass, so calling it changes the next answer. The first call names all
// the inputs it is given. After a build with held at 7, one with held at 9 and the rest equal
// gives "held". The static map has no lock and relies on calls from a single thread.
QString _cwWhy(const QList<std::pair<QString, size_t>> &fingerprints)
{
    // The fingerprints of the previous build, for the life of the process.
    static QHash<QString, size_t> lastInputs;
    QStringList changed;
    for (const auto &[name, fingerprint] : fingerprints) {
        const auto found = lastInputs.constFind(name);
        if (found == lastInputs.cend() || *found != fingerprint)
            changed.append(name);
        lastInputs.insert(name, fingerprint);
    }
    return changed.isEmpty() ? QStringLiteral("none (invalidated)") : changed.join(u',');
}

// Lets a tap on an outdated card use the current list. It does not wait: a list without a value
// gives none, and the caller keeps what was tapped.
std::optional<ContinueItem> _freshestContinueItem(ProviderContainer &ref, const ContinueItem &tapped)
{
    try {
        const AsyncValue<QList<ContinueItem>> current = ref.read(continueWatchingProvider);
        const QList<ContinueItem> *list = current.valueOrNull();
        if (!list)
            return std::nullopt;
        const QString key = tapped.entryKey();
        for (const ContinueItem &entry : *list) {
            if (entry.entryKey() != key)
                continue;
            // Positions in different episodes cannot be compared, so another episode wins
            // regardless of its seconds. An id set on one side and missing on the other also
            // counts as different.
            if (entry.series && entry.episodeId != tapped.episodeId)
                return entry;
            // For the same title the listed position must be strictly later: 420 s against a
            // tapped 300 s returns the entry, equal positions return none.
            if (entry.resumeSecs.value_or(0) > tapped.resumeSecs.value_or(0))
                return entry;
            return std::nullopt;
        }
    } catch (...) {
    }
    return std::nullopt;
}

// The lambdas are plain functions that move the Ref into the coroutine's by-value parameter, so it
// stays alive in the coroutine's frame after the lambda has returned. The three providers below
// reach this one through currentList.
const AsyncProvider<QList<ContinueItem>> continueWatchingProvider =
    AsyncProvider<QList<ContinueItem>>([](Ref ref) { return continue_watching::buildContinueWatching(std::move(ref)); })
        .named("continueWatchingProvider");
const AsyncProvider<QHash<QString, QString>> resumeLeftProvider =
    AsyncProvider<QHash<QString, QString>>([](Ref ref) { return continue_watching::buildResumeLeft(std::move(ref)); })
        .named("resumeLeftProvider");
const AsyncProvider<QHash<QString, double>> homeResumeProgressProvider =
    AsyncProvider<QHash<QString, double>>([](Ref ref) { return continue_watching::buildResumeProgress(std::move(ref)); })
        .named("homeResumeProgressProvider");
const AsyncProvider<QList<Series>> jumpBackInSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref ref) { return continue_watching::buildJumpBackIn(std::move(ref)); })
        .named("jumpBackInSeriesProvider");

} // namespace zv
