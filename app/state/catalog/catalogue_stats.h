#pragma once

#include "core/text/high_res_rules.h"
#include "data/models/category.h"
#include "state/parental/adult_filter.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class Clock;
class ContentSource;

// The counts of one kind of catalogue (live channels, films or series) of one playlist.
struct CatalogueStats
{
    qint64 total = 0;
    QHash<QString, qint64> byCategory;
    // The categories the count covers, in the repository's order.
    QList<Category> categories;
    // False: an estimate, some categories are not counted (yet).
    bool complete = true;
    // How many of `categories` have been dealt with so far.
    qint64 counted = 0;

    qint64 forId(const QString &categoryId) const { return byCategory.value(categoryId, 0); }
    // The counts without the hidden categories; the total never drops below 0.
    CatalogueStats withoutHidden(const QSet<QString> &hiddenIds) const;

    bool operator==(const CatalogueStats &) const = default;
};

inline const QString catalogueKindLive = QStringLiteral("live");
inline const QString catalogueKindMovie = QStringLiteral("movie");
inline const QString catalogueKindSeries = QStringLiteral("series");

// Both stored rows count for three days.
inline constexpr std::chrono::seconds catalogueStatsMaxAge{259'200};
// A walk saves its progress after this many new counts.
inline constexpr int catalogueSaveEvery = 20;
// A category that failed twice rests this long.
inline constexpr std::chrono::seconds catalogueRestFor{86'400};
// The pause before the retry pass.
inline constexpr std::chrono::seconds catalogueRetryPause{1};
// Per-category lists are asked with at least this lifetime, so repeated walks hit the cache.
inline constexpr std::chrono::seconds catalogueListTtlFloor{604'800};

// "visible" or "hidden": the adult visibility a count was taken under.
QString catalogueModeName(AdultVisibility visibility);

// "catalogue_stats:<kind>:<playlist id>" and "catalogue_stats_progress:<kind>:<playlist id>".
QString catalogueStatsKey(const QString &playlistId, const QString &kind);
QString catalogueProgressKey(const QString &playlistId, const QString &kind);
// A "since" more than three days before `nowMs`.
bool catalogueOlderThanTtl(qint64 sinceMs, qint64 nowMs);

// A finished result as stored.
struct StoredCatalogueResult
{
    qint64 total = 0;
    QHash<QString, qint64> by;
    std::optional<QString> mode;
    std::optional<qint64> since;
    QSet<QString> hidden;
};

// Stored progress of an unfinished count.
struct StoredCatalogueProgress
{
    QHash<QString, qint64> by;
    QSet<QString> failed;
    QHash<QString, qint64> skip;
    qint64 of = 0;
    qint64 since = 0;
};

// None for a void payload (absent, not an object, not finished, too old, no integer total).
std::optional<StoredCatalogueResult> decodeCatalogueResult(const std::optional<QString> &payload, qint64 nowMs);
// None for a void payload, progress of another mode or one too old.
std::optional<StoredCatalogueProgress> decodeCatalogueProgress(const std::optional<QString> &payload, const QString &mode,
                                                               qint64 nowMs);
// An object of counts; text counts are read as numbers, entries that are no number dropped.
QHash<QString, qint64> decodeCatalogueBy(const QJsonValue &value);

// The payload of a finished film or series result.
QString encodeCatalogueResult(qint64 total, const QHash<QString, qint64> &by, qint64 since, const QString &mode,
                              const QSet<QString> &hidden);
// The payload of a live result: the live count keeps no "since" nor hidden set, but its mode.
QString encodeLiveCatalogueResult(qint64 total, const QHash<QString, qint64> &by, const QString &mode);
QString encodeCatalogueProgress(qint64 total, const QHash<QString, qint64> &by, qint64 of, const QSet<QString> &failed,
                                const QHash<QString, qint64> &skip, qint64 since, const QString &mode);

// Counts one category; fails with the repository's errors.
using CatalogueCounter = std::function<QCoro::Task<qint64>(Category)>;

// The hidden ids found among the categories, and the categories that are not hidden.
struct HiddenFolderSplit
{
    QSet<QString> hiddenPresent;
    QList<Category> kept;
};
HiddenFolderSplit withoutHiddenFolders(const QList<Category> &categories, const QSet<QString> &hiddenIds);

// The film ("movie") or series categories a walk counts: adult ones dropped while adult content
// is hidden, high-resolution ones on a low-memory device.
QCoro::Task<QList<Category>> categoriesToCount(std::shared_ptr<ContentSource> repo, QString kind, AdultVisibility visibility,
                                               MemoryTier memory);
// The counter of a walk: the length of one category's list at background priority, after the
// adult and low-memory filters.
CatalogueCounter categoryCounter(std::shared_ptr<ContentSource> repo, std::chrono::seconds listTtl, QString kind,
                                 AdultVisibility visibility, QSet<QString> adultCategoryIds, MemoryTier memory);

// A stored finished result for display, or none. A result taken under another adult visibility
// (or under an unknown one) shows as an estimate: it was not counted for what is shown now.
QCoro::Task<std::optional<CatalogueStats>> readCachedCatalogueStats(std::shared_ptr<AppDatabase> db, QString kind,
                                                                    QList<Category> categories, QString playlistId,
                                                                    QString mode, qint64 nowMs);

// One resumable counting walk over one playlist and kind. The owner opens it, calls next()
// until it answers false (saveIfDue() after each true answer) and flush() at the end. The walk
// keeps only one number per category; several walks over the same playlist and kind merge
// their stored progress at every save. UI thread only.
class LineCount : public std::enable_shared_from_this<LineCount>
{
public:
    enum class Tried { counted, failed, paused };

    struct Setup
    {
        QList<Category> categories;
        CatalogueCounter counter;
        std::shared_ptr<AppDatabase> database;
        std::function<bool()> stopped;
        QString kind;
        QSet<QString> hiddenIds;
        AdultVisibility visibility = AdultVisibility::hidden;
        QString playlistId;
        Clock *clock = nullptr;
    };

    // Reads the stored result and progress and lays out the first pass.
    static QCoro::Task<std::shared_ptr<LineCount>> open(Setup setup);

    // Counts the next category; false when nothing is left, the walk is paused or its owner
    // stopped it during the pause before the retries.
    QCoro::Task<bool> next();
    // Saves after every catalogueSaveEvery new counts; true when it saved.
    QCoro::Task<bool> saveIfDue();
    // Saves what is unsaved, and the finished result when it is not stored yet.
    QCoro::Task<void> flush();
    CatalogueStats stats(const QList<Category> &categories) const;

    qint64 total() const;
    bool complete() const { return m_counts.size() >= m_targetIds.size(); }
    bool hasWork() const { return !m_queue.isEmpty(); }
    qint64 attempted() const { return m_targetIds.size() + m_queueIndex - m_queue.size(); }
    bool paused() const { return m_paused; }
    bool resumed() const { return m_resumed; }
    const QHash<QString, qint64> &counts() const { return m_counts; }

    explicit LineCount(Setup setup);

private:
    bool stopped() const { return m_setup.stopped && m_setup.stopped(); }
    QCoro::Task<void> absorbResult();
    QCoro::Task<void> absorbProgress();
    QCoro::Task<Tried> countOne(Category category);
    void rest(const QString &id);
    QCoro::Task<bool> save();

    Setup m_setup;
    QString m_mode;
    QSet<QString> m_targetIds;
    QHash<QString, qint64> m_counts;
    QSet<QString> m_failedIds;
    QSet<QString> m_failedBefore;
    QHash<QString, qint64> m_restUntil;
    QList<Category> m_queue;
    qsizetype m_queueIndex = 0;
    QList<Category> m_retryList;
    std::optional<QList<Category>> m_retryQueue;
    qsizetype m_retryIndex = 0;
    qint64 m_since = 0;
    int m_countedSinceSave = 0;
    bool m_dirty = false;
    bool m_resultWritten = false;
    bool m_resumed = false;
    bool m_paused = false;
};

// A count with its digits grouped by three with ",", whatever the locale: 1234567 reads
// "1,234,567".
QString formatCatalogCount(qint64 count);

} // namespace zv
