#pragma once

#include "core/reactive/provider.h"
#include "core/text/high_res_rules.h"
#include "data/database/db_rows.h"
#include "state/search/search_kind.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

class AppDatabase;
class Clock;
class ContentRepository;
class LiveChannel;
class Movie;
class Ref;
class Series;

// The bookkeeping keys of a playlist's index in the content cache. Mind the separators: two
// colons, one in the left-out and ensured keys.
struct SearchIndexKeys
{
    static QString built(const QString &playlistId);
    static QString ver(const QString &playlistId);
    static QString full(const QString &playlistId);
    static QString done(const QString &playlistId, int kind);
    static QString leftOut(int kind, const QString &playlistId);
    static QString ensured(const QString &playlistId);

    static constexpr std::chrono::seconds readyAge{43'200};
    static constexpr std::chrono::seconds everAge{315'360'000};
    static constexpr std::chrono::seconds doneAge{172'800};
    static inline const QString version = QStringLiteral("2");
};

// The categories the user hid in one playlist, by kind.
struct HiddenFolders
{
    QSet<QString> live;
    QSet<QString> movie;
    QSet<QString> series;

    const QSet<QString> &ofKind(int kind) const;
};

// Where the SEARCHINDEX lines go: the log category by default; tests collect them.
using SearchIndexLogSink = std::function<void(const QString &line)>;
void setSearchIndexLogSink(SearchIndexLogSink sink);
void searchIndexLog(const QString &line);
// An error's text for a SEARCHINDEX line; callers scrub the credentials they know of.
QString searchIndexErrorText(const std::exception_ptr &error);
qint64 roundedMegabytes(qint64 bytes);

// Free bytes of internal storage; negative when they cannot be determined.
using FreeBytesSource = std::function<QCoro::Task<qint64>()>;

// What one build needs beyond the database and the catalogue.
struct SearchIndexBuildEnv
{
    Clock *clock = nullptr; // null: systemClock()
    FreeBytesSource freeBytes;
    MemoryTier memory = MemoryTier::normal;
};

// The clock of the builds and the maintainer; tests put a FakeClock here.
extern const Provider<Clock *> searchIndexClockProvider;
// The free-space question of the builds and the maintainer: the recorder's internalFreeBytes.
extern const Provider<FreeBytesSource> searchIndexFreeBytesProvider;
// The memory tier the whole-list pass looks at.
extern const Provider<MemoryTier> searchIndexMemoryTierProvider;

SearchIndexBuildEnv searchIndexBuildEnv(const Ref &ref);

// The index rows of catalogue items: no row for an item without an id or a name.
QList<SearchIndexRow> searchIndexRowsOf(const QString &playlistId, const QList<LiveChannel> &items);
QList<SearchIndexRow> searchIndexRowsOf(const QString &playlistId, const QList<Movie> &items);
QList<SearchIndexRow> searchIndexRowsOf(const QString &playlistId, const QList<Series> &items);

// Builds the three kinds in order and stamps the keys. Throws ProviderPausedException when the
// provider holds background work back; running out of storage stamps and returns.
QCoro::Task<void> buildSearchIndex(std::shared_ptr<AppDatabase> database, std::shared_ptr<ContentRepository> repository,
                                   QString playlistId, HiddenFolders hidden, SearchIndexBuildEnv env);

using SearchIndexResume = std::function<void(std::chrono::microseconds wait)>;

// The one entry of every build: true when the index is usable or a build of the playlist is
// already running, false when this attempt paused, failed or left the playlist without rows.
QCoro::Task<bool> maybeBuild(std::shared_ptr<AppDatabase> database, std::shared_ptr<ContentRepository> repository,
                             QString playlistId, HiddenFolders hidden, SearchIndexResume resume,
                             std::function<void()> onBuilt, SearchIndexBuildEnv env);

// Whether a build of the playlist is in flight in this process.
bool searchIndexBuilding(const QString &playlistId);

// The hidden category sets of a playlist; a set that cannot be read is empty.
QCoro::Task<HiddenFolders> hiddenFoldersOf(Ref ref, QString playlistId);

// Reopens the index when a folder a walk left out as hidden is shown again; true when it did.
// Never fails.
QCoro::Task<bool> reopenIfShown(Ref ref, std::shared_ptr<AppDatabase> database, QString playlistId);

} // namespace zv
