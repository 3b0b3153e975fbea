/*
 * Counts how many entries each category of a playlist holds, and keeps those counts as JSON rows
 * in the cache so that an interrupted count can go on later. A walk first takes over the stored
 * result and then the stored progress, queues the categories that still lack a number, and asks
 * its counter for one category at a time. Saves merge the stored progress again before writing,
 * and a walk that has a number for each target writes a finished result and empties the progress
 * row. Decoding answers none or leaves entries out when a payload is unusable, so a bad row leads
 * to a new count and not to an error. The coroutines of the walk share its members without a lock
 * and rely on running on one thread.
 */
#include "state/catalog/catalogue_stats.h"

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/models/cache_json_writer.h"
#include "data/repositories/content_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Takes whole JSON numbers only: 12 and 12.0 give 12, while 12.5 and the text "12" give none.
// Callers that also want text must handle it themselves.
std::optional<qint64> statsJsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        return std::nullopt;
    return value.toInteger();
}

// Absent, empty, unparsable and non-object payloads all end as none. The empty case matters
// because save() clears a progress row by storing an empty text.
std::optional<QJsonObject> statsJsonObject(const std::optional<QString> &payload)
{
    if (!payload || payload->isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Ids stored as numbers become decimal text, so 12 and "12" end up as the same id. Anything that
// is not an array reads as an empty set.
QSet<QString> statsTextSet(const QJsonValue &value)
{
    QSet<QString> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &member : value.toArray()) {
        if (member.isString())
            out.insert(member.toString());
        else if (const std::optional<qint64> n = statsJsonInteger(member))
            out.insert(QString::number(*n));
        else
            out.insert(member.toVariant().toString());
    }
    return out;
}

// Keys in a fixed order, so equal counts store equal bytes.
void writeStatsCounts(CacheJsonWriter &writer, const QHash<QString, qint64> &counts)
{
    QStringList ids = counts.keys();
    std::sort(ids.begin(), ids.end());
    writer.beginObject();
    for (const QString &id : ids)
        writer.key(id).value(counts.value(id));
    writer.endObject();
}

// Sorted for the same reason as the counts: the iteration order of a QSet is not fixed.
void writeStatsIds(CacheJsonWriter &writer, const QSet<QString> &ids)
{
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    writer.beginArray();
    for (const QString &id : sorted)
        writer.value(id);
    writer.endArray();
}

qint64 sumOfCounts(const QHash<QString, qint64> &counts)
{
    qint64 sum = 0;
    for (const qint64 n : counts)
        sum += n;
    return sum;
}

} // namespace

// Subtracts the hidden counts from the total and does not sum the rest again, so a total larger
// than the sum of its categories keeps the surplus. With a total of 100 and counts a = 60 and b =
// 30, hiding b gives 70.
CatalogueStats CatalogueStats::withoutHidden(const QSet<QString> &hiddenIds) const
{
    if (hiddenIds.isEmpty())
        return *this;
    CatalogueStats out;
    out.complete = complete;
    qint64 dropped = 0;
    for (auto it = byCategory.constBegin(); it != byCategory.constEnd(); ++it) {
        if (hiddenIds.contains(it.key()))
            dropped += it.value();
        else
            out.byCategory.insert(it.key(), it.value());
    }
    out.total = std::max<qint64>(0, total - dropped);
    // `counted` is read as the length of a prefix of `categories`, clamped so that it fits the
    // list. With 3 counted of a, b, c, d and b hidden, a and c remain from the prefix, which gives
    // 2 counted of 3.
    const qsizetype firstCounted = std::clamp<qint64>(counted, 0, categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (hiddenIds.contains(categories.at(i).categoryId()))
            continue;
        out.categories.append(categories.at(i));
        if (i < firstCounted)
            ++out.counted;
    }
    return out;
}

QString catalogueModeName(AdultVisibility visibility)
{
    return visibility == AdultVisibility::visible ? QStringLiteral("visible") : QStringLiteral("hidden");
}

QString catalogueStatsKey(const QString &playlistId, const QString &kind)
{
    return QStringLiteral("catalogue_stats:") + kind + u':' + playlistId;
}

QString catalogueProgressKey(const QString &playlistId, const QString &kind)
{
    return QStringLiteral("catalogue_stats_progress:") + kind + u':' + playlistId;
}

// An age of exactly 259,200,000 ms is still accepted, as is a "since" that lies after `nowMs`,
// because the difference is then negative.
bool catalogueOlderThanTtl(qint64 sinceMs, qint64 nowMs)
{
    return nowMs - sinceMs > std::chrono::duration_cast<std::chrono::milliseconds>(catalogueStatsMaxAge).count();
}

// A value that is no whole number gets a second chance as trimmed text: " 42 " gives 42, while
// 12.5, true and null fail the conversion and are left out. A non-object gives an empty hash.
QHash<QString, qint64> decodeCatalogueBy(const QJsonValue &value)
{
    QHash<QString, qint64> out;
    if (!value.isObject())
        return out;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (const std::optional<qint64> n = statsJsonInteger(it.value())) {
            out.insert(it.key(), *n);
            continue;
        }
        bool ok = false;
        const qint64 parsed = it.value().toVariant().toString().trimmed().toLongLong(&ok);
        if (ok)
            out.insert(it.key(), parsed);
    }
    return out;
}

std::optional<StoredCatalogueResult> decodeCatalogueResult(const std::optional<QString> &payload, qint64 nowMs)
{
    const std::optional<QJsonObject> object = statsJsonObject(payload);
    if (!object)
        return std::nullopt;
    const QJsonValue complete = object->value(QStringLiteral("complete"));
    // Only an explicit false rejects the row; a row without the field counts as finished.
    if (complete.isBool() && !complete.toBool())
        return std::nullopt;
    const std::optional<qint64> since = statsJsonInteger(object->value(QStringLiteral("since")));
    // A missing "since" is accepted because live results are stored without one. Their age is then
    // limited only by the maximum age that the reader passes to the cache.
    if (since && catalogueOlderThanTtl(*since, nowMs))
        return std::nullopt;
    const std::optional<qint64> total = statsJsonInteger(object->value(QStringLiteral("total")));
    if (!total)
        return std::nullopt;
    StoredCatalogueResult out;
    out.total = *total;
    out.by = decodeCatalogueBy(object->value(QStringLiteral("by")));
    // Without a text mode the field stays none, which compares unequal to each real mode. Readers
    // can therefore tell an unknown visibility from a matching one.
    const QJsonValue mode = object->value(QStringLiteral("mode"));
    if (mode.isString())
        out.mode = mode.toString();
    out.since = since;
    out.hidden = statsTextSet(object->value(QStringLiteral("hidden")));
    return out;
}

// Stricter than the finished result: both a matching mode and a "since" are required. Partial
// counts are merged into a running walk, so numbers taken under another visibility would distort
// its total.
std::optional<StoredCatalogueProgress> decodeCatalogueProgress(const std::optional<QString> &payload, const QString &mode,
                                                               qint64 nowMs)
{
    const std::optional<QJsonObject> object = statsJsonObject(payload);
    if (!object)
        return std::nullopt;
    const QJsonValue storedMode = object->value(QStringLiteral("mode"));
    if (!storedMode.isString() || storedMode.toString() != mode)
        return std::nullopt;
    const std::optional<qint64> since = statsJsonInteger(object->value(QStringLiteral("since")));
    if (!since || catalogueOlderThanTtl(*since, nowMs))
        return std::nullopt;
    StoredCatalogueProgress out;
    out.by = decodeCatalogueBy(object->value(QStringLiteral("by")));
    out.failed = statsTextSet(object->value(QStringLiteral("failed")));
    out.skip = decodeCatalogueBy(object->value(QStringLiteral("skip")));
    out.of = statsJsonInteger(object->value(QStringLiteral("of"))).value_or(0);
    out.since = *since;
    return out;
}

QString encodeCatalogueResult(qint64 total, const QHash<QString, qint64> &by, qint64 since, const QString &mode,
                              const QSet<QString> &hidden)
{
    QByteArray out;
    CacheJsonWriter w(out);
    w.beginObject().field("total", total).key("by");
    writeStatsCounts(w, by);
    w.field("complete", true).field("since", since).field("mode", mode).key("hidden");
    writeStatsIds(w, hidden);
    w.endObject();
    return QString::fromUtf8(out);
}

QString encodeLiveCatalogueResult(qint64 total, const QHash<QString, qint64> &by, const QString &mode)
{
    QByteArray out;
    CacheJsonWriter w(out);
    w.beginObject().field("total", total).key("by");
    writeStatsCounts(w, by);
    w.field("complete", true).field("mode", mode).endObject();
    return QString::fromUtf8(out);
}

// Stores "complete" as false, so decodeCatalogueResult() would refuse this payload. The total is
// written but not read back by decodeCatalogueProgress(), which leaves the walk to sum its own
// counts.
QString encodeCatalogueProgress(qint64 total, const QHash<QString, qint64> &by, qint64 of, const QSet<QString> &failed,
                                const QHash<QString, qint64> &skip, qint64 since, const QString &mode)
{
    QByteArray out;
    CacheJsonWriter w(out);
    w.beginObject().field("total", total).key("by");
    writeStatsCounts(w, by);
    w.field("complete", false).field("of", of).key("failed");
    writeStatsIds(w, failed);
    w.key("skip");
    writeStatsCounts(w, skip);
    w.field("since", since).field("mode", mode).endObject();
    return QString::fromUtf8(out);
}

// `hiddenPresent` holds only the hidden ids that occur in the list. With a and x hidden and the
// categories a, b, it becomes {a} and `kept` becomes [b]. The order of the kept categories does
// not change.
HiddenFolderSplit withoutHiddenFolders(const QList<Category> &categories, const QSet<QString> &hiddenIds)
{
    HiddenFolderSplit out;
    if (hiddenIds.isEmpty()) {
        out.kept = categories;
        return out;
    }
    for (const Category &category : categories) {
        if (hiddenIds.contains(category.categoryId()))
            out.hiddenPresent.insert(category.categoryId());
        else
            out.kept.append(category);
    }
    return out;
}

// Any kind other than series reads the VOD categories. The parameters are taken by value so that
// the coroutine owns them while it is suspended.
QCoro::Task<QList<Category>> categoriesToCount(std::shared_ptr<ContentSource> repo, QString kind, AdultVisibility visibility,
                                               MemoryTier memory)
{
    auto reading = kind == catalogueKindSeries ? repo->seriesCategories() : repo->vodCategories();
    const QList<Category> all = co_await std::move(reading);
    const QList<Category> shown = filterAdultCategories(all, visibility);
    co_return hideHighResVod(shown, [](const Category &c) { return c.categoryName(); }, memory);
}

// The returned lambdas are coroutines that use their captures after a suspension, and captures
// live in the function object, not in the coroutine. The caller must therefore keep the counter
// alive until the task ends; LineCount does so by holding it in its setup and itself in
// countOne().
CatalogueCounter categoryCounter(std::shared_ptr<ContentSource> repo, std::chrono::seconds listTtl, QString kind,
                                 AdultVisibility visibility, QSet<QString> adultCategoryIds, MemoryTier memory)
{
    // The floor only lengthens the lifetime: a list lifetime of one day becomes seven days, one of
    // thirty days stays.
    const std::chrono::seconds ttl = std::max(listTtl, catalogueListTtlFloor);
    const ListOptions options{.priority = FetchPriority::background, .revalidate = false, .ttl = ttl};
    if (kind == catalogueKindSeries) {
        return [repo, options, visibility, adultCategoryIds, memory](Category category) -> QCoro::Task<qint64> {
            auto fetching = repo->series(category.categoryId(), options);
            const QList<Series> list = co_await std::move(fetching);
            const QList<Series> shown = filterAdultSeries(list, visibility, adultCategoryIds);
            // The size is taken after both filters, so a list of 10 series of which 2 are filtered
            // out counts as 8.
            co_return hideHighResVod(shown, [](const Series &s) { return s.name(); }, memory).size();
        };
    }
    return [repo, options, visibility, adultCategoryIds, memory](Category category) -> QCoro::Task<qint64> {
        auto fetching = repo->vodStreams(category.categoryId(), options);
        const QList<Movie> list = co_await std::move(fetching);
        const QList<Movie> shown = filterAdultMovies(list, visibility, adultCategoryIds);
        co_return hideHighResVod(shown, [](const Movie &m) { return m.name(); }, memory).size();
    };
}

QCoro::Task<std::optional<CatalogueStats>> readCachedCatalogueStats(std::shared_ptr<AppDatabase> db, QString kind,
                                                                    QList<Category> categories, QString playlistId,
                                                                    QString mode, qint64 nowMs)
{
    // Without categories there is nothing to show the counts against, so the cache is not asked.
    if (!db || playlistId.isEmpty() || categories.isEmpty())
        co_return std::nullopt;
    try {
        // Age is checked twice: the cache gets a limit for the row, and the decoder checks
        // "since". A row written today can hold counts that were begun days ago.
        auto reading = db->getCache(catalogueStatsKey(playlistId, kind), catalogueStatsMaxAge);
        const std::optional<QString> payload = co_await std::move(reading);
        const std::optional<StoredCatalogueResult> stored = decodeCatalogueResult(payload, nowMs);
        if (!stored)
            co_return std::nullopt;
        CatalogueStats out;
        out.total = stored->total;
        out.byCategory = stored->by;
        out.categories = categories;
        out.complete = stored->mode == mode;
        out.counted = 0;
        co_return out;
    } catch (...) {
        co_return std::nullopt;
    }
}

// --- LineCount ---

LineCount::LineCount(Setup setup) : m_setup(std::move(setup))
{
    m_mode = catalogueModeName(m_setup.visibility);
    // The starting point is now, and the absorb steps can only move it back. A merged result thus
    // carries the age of its oldest part.
    m_since = m_setup.clock->nowMs();
    // A set, so a category listed twice is one target. complete() compares sizes and could not be
    // reached if duplicates were counted.
    for (const Category &category : m_setup.categories)
        m_targetIds.insert(category.categoryId());
}

// Lays out the first pass as new categories first and earlier failures last, without duplicates,
// counted or resting ones. For a, b, a, c, d with b counted and a failed before, the queue is c,
// d, a.
QCoro::Task<std::shared_ptr<LineCount>> LineCount::open(Setup setup)
{
    // Must come before the construction, since the constructor reads the clock at once.
    if (!setup.clock)
        setup.clock = &systemClock();
    // The walk has to be owned by a shared_ptr before any of its coroutines runs, because they
    // call shared_from_this().
    auto walk = std::make_shared<LineCount>(std::move(setup));
    // The result is absorbed before the progress, which only fills gaps. In the other order,
    // progress entries would be overwritten and failures could remain listed for categories that
    // have a count.
    auto absorbing = walk->absorbResult();
    co_await std::move(absorbing);
    auto absorbingProgress = walk->absorbProgress();
    co_await std::move(absorbingProgress);
    // A snapshot, because `m_failedIds` grows during the walk and with each merge in save().
    // next() needs to know which categories had failed before this walk began.
    walk->m_failedBefore = walk->m_failedIds;
    walk->m_resumed = !walk->m_counts.isEmpty();

    const qint64 now = walk->m_setup.clock->nowMs();
    QSet<QString> seen;
    QList<Category> failedLast;
    for (const Category &category : walk->m_setup.categories) {
        const QString &id = category.categoryId();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // A rest time that has passed no longer blocks the category, so it is queued again.
        if (walk->m_counts.contains(id) || walk->m_restUntil.value(id, 0) > now)
            continue;
        if (walk->m_failedIds.contains(id))
            failedLast.append(category);
        else
            walk->m_queue.append(category);
    }
    walk->m_queue.append(failedLast);
    co_return walk;
}

qint64 LineCount::total() const
{
    return sumOfCounts(m_counts);
}

QCoro::Task<void> LineCount::absorbResult()
{
    // Holds the walk alive while the coroutine is suspended, even if the owner lets go of it. The
    // other coroutines of the walk do the same.
    const auto self = shared_from_this();
    try {
        auto reading = m_setup.database->getCacheWithAge(catalogueStatsKey(m_setup.playlistId, m_setup.kind), catalogueStatsMaxAge);
        const std::optional<CacheEntryWithAge> row = co_await std::move(reading);
        if (!row)
            co_return;
        const qint64 now = m_setup.clock->nowMs();
        const std::optional<StoredCatalogueResult> stored = decodeCatalogueResult(row->payload, now);
        if (!stored)
            co_return;
        // Only a known, different mode is refused here. A result without a mode still supplies its
        // counts, but the check at the end will not take it as already written.
        if (stored->mode && *stored->mode != m_mode)
            co_return;
        // Set when the stored result covers a category that is no longer a target. Its count is
        // dropped, and the row has to be written again even if no category needs counting.
        bool foreign = false;
        for (auto it = stored->by.constBegin(); it != stored->by.constEnd(); ++it) {
            if (m_targetIds.contains(it.key()))
                m_counts.insert(it.key(), it.value());
            else
                foreign = true;
        }
        // Without a "since", the age of the row stands in for it: a row 5,000 ms old started at
        // now - 5,000.
        const qint64 start = stored->since.value_or(now - row->ageMs);
        m_since = std::min(m_since, start);
        // The stored row is left alone only if it equals what this walk would write: same
        // categories, mode and hidden ids. Otherwise flush() still writes a result.
        if (complete() && !foreign && stored->mode == m_mode && stored->hidden == m_setup.hiddenIds)
            m_resultWritten = true;
    } catch (...) {
    }
}

// Runs in open() and again in each save(), so it must be repeatable: counts already in memory win,
// and failures and rests are taken only for targets without a count.
QCoro::Task<void> LineCount::absorbProgress()
{
    const auto self = shared_from_this();
    try {
        auto reading = m_setup.database->getCache(catalogueProgressKey(m_setup.playlistId, m_setup.kind), catalogueStatsMaxAge);
        const std::optional<QString> payload = co_await std::move(reading);
        const std::optional<StoredCatalogueProgress> stored = decodeCatalogueProgress(payload, m_mode, m_setup.clock->nowMs());
        if (!stored)
            co_return;
        for (auto it = stored->by.constBegin(); it != stored->by.constEnd(); ++it) {
            if (m_targetIds.contains(it.key()) && !m_counts.contains(it.key()))
                m_counts.insert(it.key(), it.value());
        }
        for (const QString &id : stored->failed) {
            if (m_targetIds.contains(id) && !m_counts.contains(id))
                m_failedIds.insert(id);
        }
        for (auto it = stored->skip.constBegin(); it != stored->skip.constEnd(); ++it) {
            // The later of the two times wins, so merging cannot shorten a rest.
            if (m_targetIds.contains(it.key()) && !m_counts.contains(it.key()))
                m_restUntil.insert(it.key(), std::max(m_restUntil.value(it.key(), 0), it.value()));
        }
        m_since = std::min(m_since, stored->since);
    } catch (...) {
    }
}

QCoro::Task<LineCount::Tried> LineCount::countOne(Category category)
{
    const auto self = shared_from_this();
    const QString id = category.categoryId();
    try {
        auto counting = m_setup.counter(category);
        const qint64 n = co_await std::move(counting);
        // A success also clears an earlier failure and rest, otherwise the category would be both
        // counted and listed as failed.
        m_counts.insert(id, n);
        m_failedIds.remove(id);
        m_restUntil.remove(id);
        ++m_countedSinceSave;
        m_dirty = true;
        co_return Tried::counted;
    } catch (const ProviderPausedException &) {
        // A provider pause is no failure of the category, so it is not marked as failed. The flag
        // is not reset in this walk, and next() answers false from here on; resuming takes a new
        // walk through open().
        m_paused = true;
        co_return Tried::paused;
    } catch (...) {
        // Marks the walk as unsaved but does not raise `m_countedSinceSave`. Failures alone do not
        // make saveIfDue() write; flush() stores them.
        m_failedIds.insert(id);
        m_dirty = true;
        co_return Tried::failed;
    }
}

// The end of the rest is an absolute time, now + 86,400,000 ms, so it keeps its meaning when a
// later walk reads it from the progress row.
void LineCount::rest(const QString &id)
{
    m_restUntil.insert(id, m_setup.clock->nowMs() + std::chrono::duration_cast<std::chrono::milliseconds>(catalogueRestFor).count());
    m_dirty = true;
}

// One call tries at most one category, and true means it was tried, not that it was counted.
// Entries of the first queue come first, then one retry pass over those that failed for the first
// time.
QCoro::Task<bool> LineCount::next()
{
    const auto self = shared_from_this();
    if (m_paused)
        co_return false;

    while (m_queueIndex < m_queue.size()) {
        const Category category = m_queue.at(m_queueIndex++);
        // Checked again because a save between two calls may have merged a count for this category
        // from another walk.
        if (m_counts.contains(category.categoryId()))
            continue;
        auto counting = countOne(category);
        const Tried tried = co_await std::move(counting);
        // A request cut short by the stop says nothing about the category.
        if (tried == Tried::paused || (tried == Tried::failed && stopped())) {
            // Gives the category back, so attempted() does not include it. With 10 targets, 6
            // queued and index 2 it reports 6; after the step back it reports 5.
            --m_queueIndex;
            co_return false;
        }
        if (tried == Tried::failed) {
            // A category that had already failed in an earlier walk has now failed twice and rests
            // at once. A first failure gets another try in this walk.
            if (m_failedBefore.contains(category.categoryId()))
                rest(category.categoryId());
            else
                m_retryList.append(category);
        }
        co_return true;
    }

    // Built once, when the first queue is used up. The optional being set also records that the
    // pause has been taken, so later calls go straight to the retries.
    if (!m_retryQueue) {
        QList<Category> retries;
        for (const Category &category : std::as_const(m_retryList)) {
            if (!m_counts.contains(category.categoryId()))
                retries.append(category);
        }
        m_retryQueue = retries;
        if (!retries.isEmpty()) {
            auto pausing = m_setup.clock->sleep(catalogueRetryPause);
            co_await std::move(pausing);
            // The owner may have stopped the walk during the sleep, so this is checked before
            // another request goes out.
            if (stopped())
                co_return false;
        }
    }

    while (m_retryIndex < m_retryQueue->size()) {
        const Category category = m_retryQueue->at(m_retryIndex++);
        if (m_counts.contains(category.categoryId()))
            continue;
        auto counting = countOne(category);
        const Tried tried = co_await std::move(counting);
        if (tried == Tried::paused || (tried == Tried::failed && stopped())) {
            --m_retryIndex;
            co_return false;
        }
        // The second failure in this walk, so the category rests and is not tried a third time.
        if (tried == Tried::failed)
            rest(category.categoryId());
        co_return true;
    }
    co_return false;
}

QCoro::Task<bool> LineCount::save()
{
    const auto self = shared_from_this();
    // Cleared before the first suspension, so a count that arrives while the save waits marks the
    // walk as unsaved again.
    m_countedSinceSave = 0;
    m_dirty = false;
    try {
        // Merging first keeps the counts that another walk has stored since, as the write below
        // replaces the whole row. The merge can also supply the last missing counts, so complete()
        // is asked only afterwards.
        auto absorbing = absorbProgress();
        co_await std::move(absorbing);
        AppDatabase &db = *m_setup.database;
        const QString progressKey = catalogueProgressKey(m_setup.playlistId, m_setup.kind);
        if (complete()) {
            try {
                // The result is written before the progress is cleared, so a failed write loses
                // nothing. If either step throws, the counts are stored as progress below and
                // `m_resultWritten` stays unset, so flush() tries again.
                auto writing = db.putCache(catalogueStatsKey(m_setup.playlistId, m_setup.kind),
                                           encodeCatalogueResult(total(), m_counts, m_since, m_mode, m_setup.hiddenIds));
                co_await std::move(writing);
                auto clearing = db.putCache(progressKey, QString());
                co_await std::move(clearing);
                m_resultWritten = true;
                co_return true;
            } catch (...) {
            }
        }
        const qint64 now = m_setup.clock->nowMs();
        QSet<QString> failed;
        for (const QString &id : std::as_const(m_failedIds)) {
            // Merged counts may have settled a category that failed here, so only those still
            // without a count are stored as failed.
            if (!m_counts.contains(id))
                failed.insert(id);
        }
        QHash<QString, qint64> skip;
        for (auto it = m_restUntil.constBegin(); it != m_restUntil.constEnd(); ++it) {
            // Rests that have ended are left out, so they do not pile up in the row.
            if (!m_counts.contains(it.key()) && it.value() > now)
                skip.insert(it.key(), it.value());
        }
        auto writing = db.putCache(progressKey, encodeCatalogueProgress(total(), m_counts, m_targetIds.size(), failed, skip,
                                                                         m_since, m_mode));
        co_await std::move(writing);
        co_return true;
    } catch (...) {
        // The counts stay in memory, and the flag makes flush() try to save them again.
        m_dirty = true;
        co_return false;
    }
}

QCoro::Task<bool> LineCount::saveIfDue()
{
    // With 19 new counts nothing is written; the 20th makes the save due. What remains below that
    // is left to flush().
    if (m_countedSinceSave < catalogueSaveEvery)
        co_return false;
    auto saving = save();
    const bool saved = co_await std::move(saving);
    co_return saved;
}

QCoro::Task<void> LineCount::flush()
{
    // The second condition covers a walk that became complete from stored progress alone: nothing
    // is unsaved, but the finished result is still missing.
    if (m_dirty || (complete() && !m_resultWritten)) {
        auto saving = save();
        co_await std::move(saving);
    }
}

CatalogueStats LineCount::stats(const QList<Category> &categories) const
{
    CatalogueStats out;
    out.total = total();
    out.byCategory = m_counts;
    out.categories = categories;
    out.complete = complete();
    out.counted = categories.size();
    return out;
}

QString formatCatalogCount(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The separator goes where the number of digits left is a multiple of three. For 1234567
        // that is before index 1 with 6 left and index 4 with 3 left. `i > 0` keeps "123" from
        // starting with a comma, and the sign is added last so that it does not shift the groups.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits[i]);
    }
    return count < 0 ? QLatin1Char('-') + out : out;
}

} // namespace zv
