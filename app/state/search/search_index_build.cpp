#include "state/search/search_index_build.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "data/models/cache_json_writer.h"
#include "data/repositories/content_repository.h"
#include "data/sources/credential_scrub.h"
#include "data/sources/xtream_api.h"
#include "data/sources/xtream_errors.h"
#include "state/hidden_content_sets.h"
#include "state/recording_lines.h"
#include "state/search/row_batch_queue.h"
#include "state/search/search_index_readiness.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSearchIndex, "zv.search.index")

namespace zv {

namespace {

constexpr int kWholeListBatch = 2'000;
// Full batches a whole-list reader may have made ahead of the database (about 2 MB each).
constexpr int kWaitingBatches = 4;
constexpr int kDoneSaveEvery = 5;
constexpr std::chrono::milliseconds kSettleDelay{8'000};
constexpr std::chrono::milliseconds kCategoryGap{200};
constexpr std::chrono::milliseconds kRoomCheckSpacing{3'000};
constexpr std::chrono::milliseconds kWholeListLimit{90'000};
constexpr qint64 kRoomFloorBytes = 943'718'400;
constexpr int kRoomFloorMb = 900;

SearchIndexLogSink &logSink()
{
    static SearchIndexLogSink sink;
    return sink;
}

QSet<QString> &buildingIds()
{
    static QSet<QString> ids;
    return ids;
}

// Abandons a build when free storage falls below the floor; the build catches it itself.
struct OutOfRoom
{
};

// The per-build state shared by one build's passes.
struct BuildRun
{
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ContentRepository> repo;
    QString playlistId;
    HiddenFolders hidden;
    SearchIndexBuildEnv env;
    Clock *clock = nullptr;
    int failedCategories = 0;
    bool outOfRoom = false;
    qint64 lastRoomCheckMicros = 0;
    QString username;
    QString password;

    QString line(const QString &rest) const { return QStringLiteral("SEARCHINDEX ") + playlistId + u' ' + rest; }
    QString scrubbed(const QString &text) const { return scrubCredentials(text, username, password); }
};

ListOptions backgroundList()
{
    ListOptions options;
    options.priority = FetchPriority::background;
    options.revalidate = false;
    return options;
}

template<typename T>
SearchIndexRow rowOf(const QString &playlistId, SearchKind kind, const QString &id, const QString &name, const T &item,
                     void (*write)(const T &, CacheJsonWriter &))
{
    QByteArray json;
    CacheJsonWriter writer(json);
    write(item, writer);
    SearchIndexRow row;
    row.playlistId = playlistId;
    row.kind = static_cast<qint64>(kind);
    row.itemId = id;
    row.nameLower = name.toLower();
    row.summaryJson = QString::fromUtf8(json);
    return row;
}

// The row of one item; none for an item without an id or a name.
std::optional<SearchIndexRow> rowFor(const QString &playlistId, const LiveChannel &c)
{
    if (c.streamId().isEmpty() || c.name().isEmpty())
        return std::nullopt;
    return rowOf<LiveChannel>(playlistId, SearchKind::live, c.streamId(), c.name(), c, &ContentRepository::liveToCache);
}

std::optional<SearchIndexRow> rowFor(const QString &playlistId, const Movie &m)
{
    if (m.streamId().isEmpty() || m.name().isEmpty())
        return std::nullopt;
    return rowOf<Movie>(playlistId, SearchKind::movie, m.streamId(), m.name(), m, &ContentRepository::movieStreamToCache);
}

std::optional<SearchIndexRow> rowFor(const QString &playlistId, const Series &s)
{
    if (s.seriesId().isEmpty() || s.name().isEmpty())
        return std::nullopt;
    return rowOf<Series>(playlistId, SearchKind::series, s.seriesId(), s.name(), s, &ContentRepository::seriesSummaryToCache);
}

template<typename T>
QList<SearchIndexRow> rowsFor(const QString &playlistId, const QList<T> &items)
{
    QList<SearchIndexRow> rows;
    rows.reserve(items.size());
    for (const T &item : items)
        if (std::optional<SearchIndexRow> row = rowFor(playlistId, item))
            rows.append(std::move(*row));
    return rows;
}

// The rows of one whole list as its reader makes them, on the reading worker: full batches go
// to the queue, the ids to the prune. The UI thread takes the last batch and the ids once the
// read has ended.
struct WholeListRows
{
    QString playlistId;
    QList<SearchIndexRow> batch;
    QSet<QString> kept;

    template<typename T>
    void add(const T &item, RowBatchQueue &queue)
    {
        std::optional<SearchIndexRow> row = rowFor(playlistId, item);
        if (!row)
            return;
        kept.insert(row->itemId);
        batch.append(std::move(*row));
        if (batch.size() == kWholeListBatch) {
            queue.push(std::exchange(batch, {}));
            batch.reserve(kWholeListBatch);
        }
    }
};

template<typename T>
QCoro::Task<void> feedWholeList(WholeList<T> list, std::shared_ptr<RowBatchQueue> queue, std::shared_ptr<WholeListRows> rows)
{
    std::exception_ptr error;
    try {
        auto reading = list.read([queue, rows](const T &item) {
            if (!queue->stopped())
                rows->add(item, *queue);
        });
        co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        queue->fail(error);
    else
        queue->finish(std::exchange(rows->batch, {}));
}

QCoro::Task<void> checkRoom(BuildRun &run)
{
    if (run.outOfRoom)
        throw OutOfRoom{};
    const qint64 now = run.clock->monotonicMicros();
    if (now - run.lastRoomCheckMicros < std::chrono::microseconds(kRoomCheckSpacing).count())
        co_return;
    run.lastRoomCheckMicros = now;
    qint64 free = -1;
    if (run.env.freeBytes) {
        try {
            auto asking = run.env.freeBytes();
            free = co_await std::move(asking);
        } catch (...) {
            free = -1; // a failing question lets the build go on
        }
    }
    if (free < 0 || free >= kRoomFloorBytes)
        co_return;
    run.outOfRoom = true;
    searchIndexLog(run.line(QStringLiteral("ABANDONING build — free fell to %1 MB, under the %2 MB floor. Keeping the rows "
                                           "already written and marking the index HOLED so search still falls through.")
                                .arg(roundedMegabytes(free))
                                .arg(kRoomFloorMb)));
    throw OutOfRoom{};
}

void throwIfPaused(const BuildRun &run)
{
    if (std::optional<ProviderPausedException> pause = run.repo->backgroundPause())
        throw *pause;
}

QCoro::Task<void> putJsonList(AppDatabase &db, QString key, QStringList ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(id);
    auto writing = db.putCache(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    co_await std::move(writing);
}

QSet<QString> textSetOf(const std::optional<QString> &payload)
{
    QSet<QString> out;
    if (!payload || payload->isEmpty())
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8());
    if (!doc.isArray())
        return out;
    for (const QJsonValue &v : doc.array()) {
        if (v.isString())
            out.insert(v.toString());
        else if (v.isDouble())
            out.insert(QString::number(v.toDouble(), 'g', 17));
        else if (v.isBool())
            out.insert(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return out;
}

// The done set keeps the walk's order, so a saved list reads like the walk that made it.
struct DoneSet
{
    QStringList order;
    QSet<QString> ids;

    void add(const QString &id)
    {
        if (!ids.contains(id)) {
            ids.insert(id);
            order.append(id);
        }
    }
};

QCoro::Task<DoneSet> doneCategories(AppDatabase &db, QString key)
{
    DoneSet done;
    try {
        auto reading = db.getCache(key, SearchIndexKeys::doneAge);
        const std::optional<QString> payload = co_await std::move(reading);
        if (payload) {
            const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8());
            if (doc.isArray()) {
                for (const QJsonValue &v : doc.array())
                    done.add(v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 17));
            }
        }
    } catch (...) {
        // An unreadable set counts as none.
    }
    co_return done;
}

QCoro::Task<void> saveDoneCategories(AppDatabase &db, QString key, QStringList ids)
{
    try {
        auto saving = putJsonList(db, key, ids);
        co_await std::move(saving);
    } catch (...) {
        // A lost save repeats a few categories at most.
    }
}

// The items of one whole list become rows on the worker that reads them and reach the
// database in batches of 2,000, each after a storage check; the last batch goes in without
// one. The reader waits while four full batches wait, so the list is never held as models.
template<typename T>
QCoro::Task<bool> indexWhole(BuildRun &run, SearchKind kind, std::function<QCoro::Task<WholeList<T>>()> fetchWhole)
{
    const int k = static_cast<int>(kind);
    if (run.env.memory == MemoryTier::low)
        co_return false;
    searchIndexLog(run.line(QStringLiteral("kind=%1 asking for the whole list").arg(k)));
    WholeList<T> list;
    try {
        auto fetching = withTimeout(fetchWhole(), kWholeListLimit, *run.clock);
        list = co_await std::move(fetching);
    } catch (const ProviderPausedException &) {
        throw;
    } catch (...) {
        searchIndexLog(run.line(QStringLiteral("kind=%1 whole-list failed: %2").arg(k).arg(run.scrubbed(searchIndexErrorText(std::current_exception())))));
        co_return false;
    }
    const qsizetype items = list.size();
    if (items == 0)
        co_return false;

    const QString playlistId = run.playlistId;
    auto queue = std::make_shared<RowBatchQueue>(kWaitingBatches);
    auto rows = std::make_shared<WholeListRows>();
    rows->playlistId = playlistId;
    rows->batch.reserve(kWholeListBatch);
    rows->kept.reserve(items);
    auto feeding = feedWholeList<T>(list, queue, rows);

    std::exception_ptr failure;
    try {
        while (true) {
            auto taking = queue->next();
            std::optional<QList<SearchIndexRow>> batch = co_await std::move(taking);
            if (!batch)
                break;
            if (batch->size() == kWholeListBatch) {
                auto checking = checkRoom(run);
                co_await std::move(checking);
            }
            auto inserting = run.db->searchIndexInsert(std::move(*batch));
            co_await std::move(inserting);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        queue->stop();
    // The reader ends before the pass does, whatever happened.
    co_await std::move(feeding);

    try {
        if (failure)
            std::rethrow_exception(failure);
        // Titles the provider no longer lists leave the index with this pass.
        auto pruning = run.db->searchIndexKeepOnly(playlistId, k, std::exchange(rows->kept, {}));
        co_await std::move(pruning);

        auto clearing = run.db->putCache(SearchIndexKeys::leftOut(k, playlistId), QStringLiteral("[]"));
        co_await std::move(clearing);
    } catch (const OutOfRoom &) {
        throw;
    } catch (const ProviderPausedException &) {
        throw;
    } catch (...) {
        searchIndexLog(run.line(QStringLiteral("kind=%1 whole-list failed: %2").arg(k).arg(run.scrubbed(searchIndexErrorText(std::current_exception())))));
        co_return false;
    }
    searchIndexLog(run.line(QStringLiteral("kind=%1 whole-list pass: %2 items in one request").arg(k).arg(items)));
    co_return true;
}

template<typename T>
QCoro::Task<void> indexKind(BuildRun &run, SearchKind kind, QStringList categoryIds,
                            std::function<QCoro::Task<QList<T>>(QString)> fetchCategory,
                            std::function<QCoro::Task<QList<T>>(QString)> fetchHidden)
{
    const int k = static_cast<int>(kind);
    const QString doneKey = SearchIndexKeys::done(run.playlistId, k);
    auto reading = doneCategories(*run.db, doneKey);
    DoneSet done = co_await std::move(reading);

    const QSet<QString> &hidden = run.hidden.ofKind(k);
    QStringList leftOut;
    if (!fetchHidden) {
        for (const QString &id : categoryIds)
            if (hidden.contains(id) && !done.ids.contains(id) && !leftOut.contains(id))
                leftOut.append(id);
    }

    int doneThisWalk = 0;
    bool first = true;
    for (const QString &categoryId : categoryIds) {
        if (done.ids.contains(categoryId) || leftOut.contains(categoryId))
            continue;
        if (!first) {
            auto gap = run.clock->sleep(kCategoryGap);
            co_await std::move(gap);
        }
        first = false;

        auto checking = checkRoom(run);
        co_await std::move(checking);
        if (std::optional<ProviderPausedException> pause = run.repo->backgroundPause()) {
            auto saving = saveDoneCategories(*run.db, doneKey, done.order);
            co_await std::move(saving);
            throw *pause;
        }

        QList<T> items;
        std::exception_ptr paused;
        bool failed = false;
        try {
            const bool hiddenLive = fetchHidden && hidden.contains(categoryId);
            auto fetching = hiddenLive ? fetchHidden(categoryId) : fetchCategory(categoryId);
            items = co_await std::move(fetching);
        } catch (const OutOfRoom &) {
            throw;
        } catch (const ProviderPausedException &) {
            paused = std::current_exception();
        } catch (...) {
            failed = true;
        }
        if (paused) {
            auto saving = saveDoneCategories(*run.db, doneKey, done.order);
            co_await std::move(saving);
            std::rethrow_exception(paused);
        }
        if (failed) {
            ++run.failedCategories;
            first = true; // the next category goes at once
            continue;
        }

        const QString playlistId = run.playlistId;
        QFuture<QList<SearchIndexRow>> making = QtConcurrent::run([playlistId, items] { return searchIndexRowsOf(playlistId, items); });
        const QList<SearchIndexRow> rows = co_await making;
        auto inserting = run.db->searchIndexInsert(rows);
        co_await std::move(inserting);

        done.add(categoryId);
        if (++doneThisWalk % kDoneSaveEvery == 0) {
            auto saving = saveDoneCategories(*run.db, doneKey, done.order);
            co_await std::move(saving);
        }
    }

    auto counting = run.db->searchIndexCount(run.playlistId);
    const qint64 rowsSoFar = co_await std::move(counting);
    searchIndexLog(run.line(QStringLiteral("kind=%1 category walk: %2 categories, %3 hidden left out, %4 rows so far")
                                .arg(k)
                                .arg(done.ids.size())
                                .arg(leftOut.size())
                                .arg(rowsSoFar)));
    auto saving = saveDoneCategories(*run.db, doneKey, done.order);
    co_await std::move(saving);
    auto storing = putJsonList(*run.db, SearchIndexKeys::leftOut(k, run.playlistId), leftOut);
    co_await std::move(storing);
}

QStringList idsOf(const QList<Category> &categories)
{
    QStringList ids;
    ids.reserve(categories.size());
    for (const Category &c : categories)
        ids.append(c.categoryId());
    return ids;
}

QCoro::Task<void> buildKinds(BuildRun &run)
{
    const std::shared_ptr<ContentRepository> repo = run.repo;

    // Live channels: hidden categories are indexed too, from the saved copy when there is one.
    throwIfPaused(run);
    auto wholeLive = indexWhole<LiveChannel>(run, SearchKind::live, [repo] { return repo->wholeLiveStreams(backgroundList()); });
    if (!co_await std::move(wholeLive)) {
        throwIfPaused(run);
        auto listing = repo->liveCategories();
        const QStringList ids = idsOf(co_await std::move(listing));
        auto walking = indexKind<LiveChannel>(
            run, SearchKind::live, ids,
            [repo](QString id) { return repo->liveStreams(id, backgroundList()); },
            [repo](QString id) -> QCoro::Task<QList<LiveChannel>> {
                ListOptions saved = backgroundList();
                saved.savedOnly = true;
                auto reading = repo->liveStreams(id, saved);
                QList<LiveChannel> list = co_await std::move(reading);
                if (!list.isEmpty())
                    co_return list;
                auto fetching = repo->liveStreams(id, backgroundList());
                QList<LiveChannel> fetched = co_await std::move(fetching);
                co_return fetched;
            });
        co_await std::move(walking);
    }

    throwIfPaused(run);
    auto wholeFilms = indexWhole<Movie>(run, SearchKind::movie, [repo] { return repo->wholeVodStreams(backgroundList()); });
    if (!co_await std::move(wholeFilms)) {
        throwIfPaused(run);
        auto listing = repo->vodCategories();
        const QStringList ids = idsOf(co_await std::move(listing));
        auto walking = indexKind<Movie>(run, SearchKind::movie, ids,
                                        [repo](QString id) { return repo->vodStreams(id, backgroundList()); }, {});
        co_await std::move(walking);
    }

    throwIfPaused(run);
    auto wholeSeries = indexWhole<Series>(run, SearchKind::series, [repo] { return repo->wholeSeries(backgroundList()); });
    if (!co_await std::move(wholeSeries)) {
        throwIfPaused(run);
        auto listing = repo->seriesCategories();
        const QStringList ids = idsOf(co_await std::move(listing));
        auto walking = indexKind<Series>(run, SearchKind::series, ids,
                                         [repo](QString id) { return repo->series(id, backgroundList()); }, {});
        co_await std::move(walking);
    }
}

QString secondsSince(const Clock &clock, qint64 startMicros)
{
    return QString::number((clock.monotonicMicros() - startMicros) / 1'000'000);
}

} // namespace

QString searchIndexErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

qint64 roundedMegabytes(qint64 bytes)
{
    return std::llround(static_cast<double>(bytes) / 1'048'576.0);
}

QString SearchIndexKeys::built(const QString &playlistId) { return QStringLiteral("search_index_built::") + playlistId; }
QString SearchIndexKeys::ver(const QString &playlistId) { return QStringLiteral("search_index_ver::") + playlistId; }
QString SearchIndexKeys::full(const QString &playlistId) { return QStringLiteral("search_index_full::") + playlistId; }
QString SearchIndexKeys::done(const QString &playlistId, int kind)
{
    return QStringLiteral("search_index_done::") + playlistId + QStringLiteral("::") + QString::number(kind);
}
QString SearchIndexKeys::leftOut(int kind, const QString &playlistId)
{
    return QStringLiteral("search_index_left_out:") + QString::number(kind) + u':' + playlistId;
}
QString SearchIndexKeys::ensured(const QString &playlistId) { return QStringLiteral("search_index_ensured:") + playlistId; }

const QSet<QString> &HiddenFolders::ofKind(int kind) const
{
    switch (kind) {
    case 1:
        return movie;
    case 2:
        return series;
    default:
        return live;
    }
}

void setSearchIndexLogSink(SearchIndexLogSink sink)
{
    logSink() = std::move(sink);
}

void searchIndexLog(const QString &line)
{
    if (const SearchIndexLogSink &sink = logSink())
        sink(line);
    else
        qCInfo(lcSearchIndex).noquote() << line;
}

const Provider<Clock *> searchIndexClockProvider =
    Provider<Clock *>([](Ref &) -> Clock * { return &systemClock(); }).named("searchIndexClockProvider");

const Provider<FreeBytesSource> searchIndexFreeBytesProvider = Provider<FreeBytesSource>([](Ref &ref) -> FreeBytesSource {
                                                                   const std::shared_ptr<ScheduleService> recorder =
                                                                       ref.watch(scheduleServiceProvider);
                                                                   return [recorder]() -> QCoro::Task<qint64> {
                                                                       if (!recorder)
                                                                           co_return -1;
                                                                       auto asking = recorder->internalFreeBytes();
                                                                       const qint64 free = co_await std::move(asking);
                                                                       co_return free;
                                                                   };
                                                               }).named("searchIndexFreeBytesProvider");

const Provider<MemoryTier> searchIndexMemoryTierProvider =
    Provider<MemoryTier>([](Ref &) { return currentMemoryTier(); }).named("searchIndexMemoryTierProvider");

SearchIndexBuildEnv searchIndexBuildEnv(const Ref &ref)
{
    SearchIndexBuildEnv env;
    env.clock = ref.read(searchIndexClockProvider);
    env.freeBytes = ref.read(searchIndexFreeBytesProvider);
    env.memory = ref.read(searchIndexMemoryTierProvider);
    return env;
}

QList<SearchIndexRow> searchIndexRowsOf(const QString &playlistId, const QList<LiveChannel> &items)
{
    return rowsFor(playlistId, items);
}

QList<SearchIndexRow> searchIndexRowsOf(const QString &playlistId, const QList<Movie> &items)
{
    return rowsFor(playlistId, items);
}

QList<SearchIndexRow> searchIndexRowsOf(const QString &playlistId, const QList<Series> &items)
{
    return rowsFor(playlistId, items);
}

QCoro::Task<void> buildSearchIndex(std::shared_ptr<AppDatabase> database, std::shared_ptr<ContentRepository> repository,
                                   QString playlistId, HiddenFolders hidden, SearchIndexBuildEnv env)
{
    BuildRun run;
    run.db = database;
    run.repo = repository;
    run.playlistId = playlistId;
    run.hidden = std::move(hidden);
    run.env = env;
    run.clock = env.clock ? env.clock : &systemClock();
    run.lastRoomCheckMicros = run.clock->monotonicMicros();
    run.username = repository->api().username();
    run.password = repository->api().password();

    try {
        auto building = buildKinds(run);
        co_await std::move(building);
    } catch (const OutOfRoom &) {
        // Stamped below as not complete; the rows written so far stay.
    }

    auto built = database->putCache(SearchIndexKeys::built(playlistId), QString::number(run.clock->nowMs()));
    co_await std::move(built);
    const bool full = run.failedCategories == 0 && !run.outOfRoom;
    auto fullStamp = database->putCache(SearchIndexKeys::full(playlistId), full ? QStringLiteral("1") : QStringLiteral("0"));
    co_await std::move(fullStamp);
    auto ver = database->putCache(SearchIndexKeys::ver(playlistId), SearchIndexKeys::version);
    co_await std::move(ver);
}

bool searchIndexBuilding(const QString &playlistId)
{
    return buildingIds().contains(playlistId);
}

QCoro::Task<bool> maybeBuild(std::shared_ptr<AppDatabase> database, std::shared_ptr<ContentRepository> repository,
                             QString playlistId, HiddenFolders hidden, SearchIndexResume resume,
                             std::function<void()> onBuilt, SearchIndexBuildEnv env)
{
    if (buildingIds().contains(playlistId))
        co_return true;
    buildingIds().insert(playlistId);
    Clock &clock = env.clock ? *env.clock : systemClock();
    const qint64 start = clock.monotonicMicros();
    const QString prefix = QStringLiteral("SEARCHINDEX ") + playlistId + u' ';
    const QString username = repository->api().username();
    const QString password = repository->api().password();

    bool answer = false;
    try {
        auto checking = searchIndexReady(database, playlistId);
        if (co_await std::move(checking)) {
            searchIndexLog(prefix + QStringLiteral("ready — no build needed"));
            answer = true;
        } else {
            auto settling = clock.sleep(kSettleDelay);
            co_await std::move(settling);
            auto again = searchIndexReady(database, playlistId);
            if (co_await std::move(again)) {
                searchIndexLog(prefix + QStringLiteral("ready after settle — no build needed"));
                answer = true;
            } else {
                searchIndexLog(prefix + QStringLiteral("building — search is on the live-scan fallback until this finishes"));
                auto building = buildSearchIndex(database, repository, playlistId, std::move(hidden), env);
                co_await std::move(building);
                searchIndexLog(prefix + QStringLiteral("built in %1s").arg(secondsSince(clock, start)));
                if (onBuilt)
                    onBuilt();
                auto counting = searchIndexHasRows(database, playlistId);
                answer = co_await std::move(counting);
            }
        }
    } catch (const ProviderPausedException &paused) {
        searchIndexLog(prefix + QStringLiteral("PAUSED after %1s — %2; rows and resume notes kept, NOT stamped, so the next build "
                                               "carries on")
                                    .arg(secondsSince(clock, start), scrubCredentials(paused.message(), username, password)));
        if (resume)
            resume(repository->backgroundResumeIn());
        answer = false;
    } catch (...) {
        searchIndexLog(prefix + QStringLiteral("FAILED after %1s: %2")
                                    .arg(secondsSince(clock, start), scrubCredentials(searchIndexErrorText(std::current_exception()), username, password)));
        answer = false;
    }
    buildingIds().remove(playlistId);
    co_return answer;
}

QCoro::Task<HiddenFolders> hiddenFoldersOf(Ref ref, QString playlistId)
{
    HiddenFolders out;
    const std::pair<const char *, QSet<QString> HiddenFolders::*> sets[] = {
        {"hidden_live_categories", &HiddenFolders::live},
        {"hidden_vod_categories", &HiddenFolders::movie},
        {"hidden_series_categories", &HiddenFolders::series},
    };
    for (const auto &[base, member] : sets) {
        try {
            auto reading = ref.read(hiddenByPlaylistProvider(QString::fromLatin1(base)).future());
            const HiddenByPlaylist hidden = co_await std::move(reading);
            out.*member = hidden.forPlaylist(playlistId);
        } catch (...) {
            // A set that cannot be read hides nothing.
        }
    }
    co_return out;
}

QCoro::Task<bool> reopenIfShown(Ref ref, std::shared_ptr<AppDatabase> database, QString playlistId)
{
    try {
        QSet<QString> leftOut[3];
        bool any = false;
        for (int kind = 0; kind < 3; ++kind) {
            auto reading = database->getCache(SearchIndexKeys::leftOut(kind, playlistId), SearchIndexKeys::everAge);
            leftOut[kind] = textSetOf(co_await std::move(reading));
            any = any || !leftOut[kind].isEmpty();
        }
        if (!any)
            co_return false;
        auto hiding = hiddenFoldersOf(ref, playlistId);
        const HiddenFolders hidden = co_await std::move(hiding);
        for (int kind = 0; kind < 3; ++kind) {
            const QSet<QString> &stillHidden = hidden.ofKind(kind);
            const bool shownAgain =
                std::any_of(leftOut[kind].cbegin(), leftOut[kind].cend(), [&](const QString &id) { return !stillHidden.contains(id); });
            if (!shownAgain)
                continue;
            auto ver = database->putCache(SearchIndexKeys::ver(playlistId), QString());
            co_await std::move(ver);
            auto full = database->putCache(SearchIndexKeys::full(playlistId), QStringLiteral("0"));
            co_await std::move(full);
            auto ensured = database->putCache(SearchIndexKeys::ensured(playlistId), QString());
            co_await std::move(ensured);
            searchIndexLog(QStringLiteral("SEARCHINDEX %1 reopened — a folder it left out as hidden is shown again (kind=%2)")
                               .arg(playlistId)
                               .arg(kind));
            co_return true;
        }
    } catch (...) {
    }
    co_return false;
}

} // namespace zv
