/*
 * Builds the recently watched list from local history and the rows of other devices, and finds
 * missing categories through the search index. buildRecentlyWatched reads the inputs, has
 * _foldersForUnfiledRows fill in categories, then maps local rows, adds remote ones and sorts them
 * together. Categories found in the index are kept in a memo shared by all builds of the process,
 * so later builds need fewer lookups.
 */
#include "state/home/continue_watching.h"

#include "core/reactive/holder_engine.h"
#include "data/database/app_database.h"
#include "data/repositories/history_repository.h"
#include "state/home/continue_rows.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace zv {

namespace recently_watched {
namespace {

using namespace continue_rows;

// More rows are read than the 40 entries passed on as the limit below, since not every row need
// become an entry of its own.
constexpr int kLocalRowsRead = 60;
constexpr int kEntriesEach = 40;

// Row key -> category id found in the search index, for the life of the process.
QHash<QString, QString> &historyCatMemo()
{
    // Holds only categories that were found; a row without one is looked up again on the next
    // build.
    static QHash<QString, QString> memo;
    return memo;
}

// One history row without a category whose item the index may know.
struct UnfiledRecord
{
    QString contentId;
    QString playlistId;
    // When set and not empty, the index is asked for this series instead of contentId.
    std::optional<QString> seriesId;
};

QCoro::Task<QList<ContinueItem>> buildRecentlyWatched(Ref ref)
{
    auto reading = readHistoryInputs(ref);
    const HistoryInputs in = co_await std::move(reading);
    QList<WatchHistoryData> localRows;
    try {
        auto rows = in.history->recent(kLocalRowsRead);
        localRows = co_await std::move(rows);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (const std::exception &error) {
        // Without readable local history the list stays empty, remote rows included; only disposal
        // is passed on as an error.
        qCWarning(lcContinueWatching).noquote() << "XHIST recent history unreadable:" << error.what();
        co_return QList<ContinueItem>();
    }
    // Must finish before the merge inputs are made, because the found categories are moved into
    // them.
    auto folders = _foldersForUnfiledRows(in.database, localRows, in.remote, in.held);
    QHash<QString, QString> unfiled = co_await std::move(folders);
    const RemoteMergeInputs inputs = mergeInputsFor(ref, in, localRows, std::move(unfiled), kEntriesEach);
    // Without local rows the other devices' order stands.
    if (localRows.isEmpty())
        co_return _remoteContinueItems(in.remote, {}, inputs);
    auto mapping = readCatalogueMaps(ref, localRows, in.activeId);
    const CatalogueMaps maps = co_await std::move(mapping);
    QList<ContinueItem> entries = walkLocalRows(localRows, inputs, maps, kEntriesEach, FinishedFilms::listed).entries;
    // The remote items are worked out against the local entries first and then appended behind
    // them, whatever their time, which is why the sort has to follow.
    entries.append(_remoteContinueItems(in.remote, entries, inputs));
    sortNewestFirst(entries);
    co_return entries;
}

} // namespace
} // namespace recently_watched

// Accepts text, number or boolean, since the JSON type of the id may vary: 12 and "12" both give
// "12". Broken JSON, a missing or null field, empty text, an array or an object give no category.
std::optional<QString> categoryIdFromIndexSummary(const std::optional<QString> &summary)
{
    if (!summary || summary->isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(summary->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue value = doc.object().value(QStringLiteral("category_id"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    else if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

qsizetype _historyCatMemoSize()
{
    return recently_watched::historyCatMemo().size();
}

void _clearHistoryCatMemo()
{
    recently_watched::historyCatMemo().clear();
}

// Returns categories by row key for rows that lack one. The arguments are copies because the
// coroutine suspends while reading the index, and as_const keeps the loops from detaching the
// shared Qt lists.
QCoro::Task<QHash<QString, QString>> _foldersForUnfiledRows(std::shared_ptr<AppDatabase> database,
                                                             QList<WatchHistoryData> localRows,
                                                             QList<RemoteHistoryRow> remoteRows, QSet<QString> heldIds)
{
    using recently_watched::UnfiledRecord;
    QList<UnfiledRecord> records;
    for (const WatchHistoryData &row : std::as_const(localRows)) {
        if (row.categoryId && !row.categoryId->isEmpty())
            continue;
        // Only series and films can be looked up; other rows without a category are left as they
        // are.
        if ((row.seriesId && !row.seriesId->isEmpty()) || row.contentType == QLatin1String("movie"))
            records.append({row.contentId, row.playlistId, row.seriesId});
    }
    for (const RemoteHistoryRow &row : std::as_const(remoteRows)) {
        if (row.categoryId && !row.categoryId->isEmpty())
            continue;
        // An empty set of held ids means no restriction, not that every remote row is dropped.
        if (!heldIds.isEmpty() && !heldIds.contains(row.playlistId))
            continue;
        if ((row.seriesId && !row.seriesId->isEmpty()) || row.contentType == QLatin1String("movie"))
            records.append({row.contentId, row.playlistId, row.seriesId});
    }
    QHash<QString, QString> out;
    if (records.isEmpty() || !database)
        co_return out;
    QHash<QString, QString> &memo = recently_watched::historyCatMemo();
    QSet<QString> asked;
    for (const UnfiledRecord &record : std::as_const(records)) {
        if (record.playlistId.isEmpty())
            continue;
        const QString key = continueRowKey(record.playlistId, record.seriesId, record.contentId);
        if (asked.contains(key))
            continue;
        // Marked before the lookup, so a film found in both local and remote history is asked for
        // once, even if the first attempt fails.
        asked.insert(key);
        const auto remembered = memo.constFind(key);
        if (remembered != memo.cend()) {
            out.insert(key, *remembered);
            continue;
        }
        const bool isSeries = record.seriesId && !record.seriesId->isEmpty();
        std::optional<QString> category;
        try {
            auto reading = database->searchIndexSummary(record.playlistId, isSeries ? 2 : 1,
                                                        isSeries ? *record.seriesId : record.contentId);
            category = categoryIdFromIndexSummary(co_await std::move(reading));
        } catch (const std::exception &error) {
            // A failed read costs only this row its category and is not remembered, so a later
            // build tries again.
            qCDebug(lcContinueWatching).noquote() << "XHIST index summary unreadable for" << key << error.what();
            continue;
        }
        if (!category)
            continue;
        // Empties the whole memo once it has passed the limit, so it never holds more than one
        // entry above it. The results in out are copies and are not affected.
        if (memo.size() > kHistoryCatMemoLimit)
            memo.clear();
        memo.insert(key, *category);
        out.insert(key, *category);
    }
    co_return out;
}

const AsyncProvider<QList<ContinueItem>> recentlyWatchedVodProvider =
    AsyncProvider<QList<ContinueItem>>([](Ref ref) { return recently_watched::buildRecentlyWatched(std::move(ref)); })
        .named("recentlyWatchedVodProvider");

} // namespace zv
