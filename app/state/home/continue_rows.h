#pragma once

#include "core/reactive/ref.h"
#include "data/database/db_rows.h"
#include "state/cross_device_history.h"
#include "state/hidden_content_sets.h"
#include "state/home/continue_watching.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// How history rows become continue-watching and recently-watched entries: what the two lists
// share. Internal to app/state/home.

namespace zv {

class AppDatabase;
class HistoryRepository;

Q_DECLARE_LOGGING_CATEGORY(lcContinueWatching)

namespace continue_rows {

// A position of 30 s or more is worth carrying on from.
inline bool hasPlace(qint64 seconds)
{
    return seconds >= 30;
}

// Position ÷ duration clamped to 0..1; none without a duration of at least 1 s.
std::optional<double> progressOf(qint64 position, const std::optional<qint64> &duration);

// The catalogue as the walks resolve rows: keyed "<playlist id>|<id>", so a row never takes
// another playlist's title or stream.
struct CatalogueMaps
{
    QHash<QString, Movie> films;
    QHash<QString, Series> series;
    // The identities of the lists read, for the build's diagnostic line.
    size_t filmsIdentity = 0;
    size_t seriesIdentity = 0;

    // Only the titles that rows of the active playlist name: a build reads at most 60 rows,
    // and mapping every title of a large home cost more than the rest of the build.
    static CatalogueMaps of(const QList<Movie> &films, const QList<Series> &series, const QList<WatchHistoryData> &rows,
                            const QString &activeId);
};

// What a walk of the local rows makes besides its entries.
struct LocalWalk
{
    QList<ContinueItem> entries;
    QHash<QString, qint64> finishedHere; // film row key -> when finished here, ms
};

enum class FinishedFilms {
    recorded, // continue watching: a completed film makes no entry and is remembered; a
              // series entry carries its newest row's episode label and id
    listed,   // recently watched: it is listed without progress or position; entries carry
              // no episode
};

// The local rows, newest first, to entries: adult, hidden and high-resolution rows left out,
// a series once per playlist from its newest row, catalogue titles only for rows of the active
// playlist. Stops at `limit` entries.
LocalWalk walkLocalRows(const QList<WatchHistoryData> &rows, const RemoteMergeInputs &inputs, const CatalogueMaps &maps,
                        int limit, FinishedFilms finished);

// What both lists read before their walks.
struct HistoryInputs
{
    std::shared_ptr<HistoryRepository> history;
    std::shared_ptr<AppDatabase> database;
    QString activeId;
    QList<RemoteHistoryRow> remote;
    QSet<QString> held;
    QSet<QString> adult;
    HiddenByPlaylist hiddenVod;
    HiddenByPlaylist hiddenSeries;
};

// Reads and watches the inputs; the remote rows and the hidden sets are awaited, and their
// failures reach the caller.
QCoro::Task<HistoryInputs> readHistoryInputs(Ref ref);

// The merge inputs of a build, with the adult ids of every other playlist the rows name
// (watched, an empty set while loading, as the active playlist's).
RemoteMergeInputs mergeInputsFor(const Ref &ref, const HistoryInputs &in, const QList<WatchHistoryData> &localRows,
                                 QHash<QString, QString> unfiled, int limit);

// Awaits the home's films and, unless the device is low on memory, its series.
QCoro::Task<CatalogueMaps> readCatalogueMaps(Ref ref, QList<WatchHistoryData> rows, QString activeId);

// Newest first by watchedAtMs; entries of one time keep their order.
void sortNewestFirst(QList<ContinueItem> &entries);

} // namespace continue_rows
} // namespace zv
