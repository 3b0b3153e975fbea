#pragma once

#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace zv {

class AppDatabase;
class ProviderContainer;
struct RemoteHistoryRow;
struct WatchHistoryData;
struct HiddenByPlaylist;

// Continue watching and recently watched: the local watch history merged with the positions
// the account's other devices published. Every list leaves out adult, hidden and
// high-resolution titles. UI thread only.

// One entry: exactly one of `movie` and `series` is set.
struct ContinueItem
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    std::optional<double> progress;     // 0..1; none without a duration of 1 s or for a finished row
    std::optional<QString> fromDevice;  // the other device whose position this entry carries
    std::optional<qint64> resumeSecs;   // none for a series whose newest local row is completed
    std::optional<QString> playlistId;  // only on entries made from another device's rows
    qint64 watchedAtMs = 0;
    std::optional<QString> episodeLabel;
    std::optional<QString> episodeId;

    // The card's second line: a series' episode label with its blanks as " - ", else the year.
    QString subtitle() const;
    // "<playlist>|m|<stream id>" or "<playlist>|s|<series id>".
    QString entryKey() const;
    // "<playlist>|<stream id or series id>": the key of the resume maps.
    QString resumeKey() const;

    bool operator==(const ContinueItem &) const = default;
};

// Newest first, at most 25.
extern const AsyncProvider<QList<ContinueItem>> continueWatchingProvider;
// Resume key -> "42m left" or "1h 5m left"; rows with under a minute left have none.
extern const AsyncProvider<QHash<QString, QString>> resumeLeftProvider;
// Resume key -> watched fraction of the entries with a progress. (The player's own
// `resumeProgressProvider` is another thing.)
extern const AsyncProvider<QHash<QString, double>> homeResumeProgressProvider;
// The local series entries with usable art, one per series and playlist, at most 4.
extern const AsyncProvider<QList<Series>> jumpBackInSeriesProvider;

// Films and series watched lately on this device and the others, newest first.
extern const AsyncProvider<QList<ContinueItem>> recentlyWatchedVodProvider;

// The time-left caption for `leftSecs` seconds: none under a minute.
std::optional<QString> resumeLeftText(qint64 leftSecs);

// What the merge of remote rows reads besides the rows themselves.
struct RemoteMergeInputs
{
    QSet<QString> adultCategoryIds;                    // the active playlist's
    QString activePlaylistId;
    QHash<QString, QSet<QString>> adultIdsByPlaylist;  // other playlists' own film and series ids
    QSet<QString> heldPlaylistIds;
    const HiddenByPlaylist *hiddenSeries = nullptr; // none hides nothing
    const HiddenByPlaylist *hiddenFilms = nullptr;
    QHash<QString, QString> unfiledCategories;      // row key -> category id
    int limit = 50;
    QHash<QString, qint64> finishedHere;            // film row key -> when finished here, ms

    // Category ids are per playlist: a row of another playlist meets that playlist's adult ids,
    // one of the active playlist (or of none, or of one not read) the active one's.
    const QSet<QString> &adultIdsFor(const QString &playlistId) const;
};

// Entries made of other devices' rows, skipping those whose entry key the local entries hold.
QList<ContinueItem> _remoteContinueItems(const QList<RemoteHistoryRow> &rows, const QList<ContinueItem> &localEntries,
                                         const RemoteMergeInputs &inputs);
// Replaces local entries, in place, by ones carrying a newer position from another device.
void _adoptFurtherHouseholdProgress(QList<ContinueItem> &entries, const QList<RemoteHistoryRow> &rows);
// The names of the inputs whose fingerprint changed since the previous call, joined by ",";
// "none (invalidated)" when none did. The memory lasts for the process.
QString _cwWhy(const QList<std::pair<QString, size_t>> &fingerprints);

// The row key of a history row: "<playlist>|s|<series id>", else "<playlist>|m|<content id>".
QString continueRowKey(const QString &playlistId, const std::optional<QString> &seriesId, const QString &contentId);

// The row key -> category id of local and remote rows that carry no category, looked up in
// the search index once per key and process.
QCoro::Task<QHash<QString, QString>> _foldersForUnfiledRows(std::shared_ptr<AppDatabase> database,
                                                             QList<WatchHistoryData> localRows,
                                                             QList<RemoteHistoryRow> remoteRows,
                                                             QSet<QString> heldIds);
// The "category_id" of a search-index summary, none when it is missing, empty or not JSON.
std::optional<QString> categoryIdFromIndexSummary(const std::optional<QString> &summary);
// The process-wide memory of `_foldersForUnfiledRows`: emptied before an entry is added while it
// holds more than this many.
inline constexpr int kHistoryCatMemoLimit = 1'000;
qsizetype _historyCatMemoSize();
// For tests: forgets every remembered category.
void _clearHistoryCatMemo();

// The entry of the current list with the tapped entry's key when it is fresher: another
// episode, or a later position. None otherwise or on any failure.
std::optional<ContinueItem> _freshestContinueItem(ProviderContainer &ref, const ContinueItem &tapped);

} // namespace zv
