#pragma once

#include "core/reactive/observable.h"
#include "core/reactive/provider.h"
#include "data/repositories/content_source.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/shared_outcome.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class Clock;
class ProviderContainer;

// What the state layer needs of the maker's service, answered neutrally until the service
// client is built: the device is not linked, has no key, and the service knows nothing about a
// playlist. The service client replaces this file.

struct SyncResult
{
    bool linked = false;
    QStringList serverPlaylistIds;
};

// The service's view of the active playlist; never fails.
QCoro::Task<ServerPlaylistStatus> askServerPlaylistStatus(bool force = false);

// An edit of a playlist that came from the account, sent back to it. Absent fields are not
// part of the edit (an Xtream edit has no M3U URL, an M3U edit no server or login).
struct PlaylistEditPush
{
    QString playlistId;
    QString name;
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> epgUrl;
    // The account playlist PIN the caller verified; empty when none.
    QString accountPin;
};

// Never fails; does nothing while the device is not linked.
QCoro::Task<void> pushPlaylistEdit(PlaylistEditPush edit);

// A line-busy question asked early (when a channel is chosen), so its answer is often there by
// the time playback starts. Copies share one answer: the screen that started it and the player
// entry it is handed to wait for the same question.
class PendingLineCheck
{
public:
    // An answer later than this counts as none.
    static constexpr std::chrono::seconds kAnswerLimit{3};

    // Starts waiting for `pending` at once, on `clock`, which must outlive the wait.
    PendingLineCheck(QString playlistId, QCoro::Task<LineBusyAnswer> pending, Clock &clock);

    const QString &playlistId() const { return m_playlistId; }
    // Compares trimmed ids.
    bool isFor(const QString &playlistId) const;
    // None when no answer came within kAnswerLimit. Never fails.
    QCoro::Task<std::optional<LineBusyAnswer>> answer() const;
    // When a not-busy answer arrived within the limit, in monotonic microseconds of the clock;
    // none until then.
    std::optional<qint64> freeAnsweredAtMicros() const { return *m_freeAt; }

private:
    QString m_playlistId;
    SharedOutcome m_answer;
    std::shared_ptr<std::optional<qint64>> m_freeAt;
};

extern const Provider<std::shared_ptr<ZelvonetRepository>> zelvonetRepositoryProvider;

// Pushes new watch history to the account; paces itself unless forced.
class CrossDeviceHistory
{
public:
    virtual ~CrossDeviceHistory() = default;
    virtual void push(bool force);
};
extern const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider;

// The waits of the service's questions; tests put a FakeClock here.
extern const Provider<Clock *> makerServiceClockProvider;

// Asks the service whether the playlist's line is busy (probing) and returns the pending check.
PendingLineCheck startLineCheck(ProviderContainer &ref, QString playlistId);

// Before a stream opens on a line another device may hold: true when it may go on (the user
// agreed to take the line over, or nobody holds it). Empty (the default): confirmTakeOverLine
// decides itself; tests put their own.
using TakeOverConfirmer = std::function<QCoro::Task<bool>(QString playlistId, std::optional<PendingLineCheck> check)>;
extern const Provider<TakeOverConfirmer> takeOverConfirmerProvider;
// Without a confirmer: awaits the given check when it is for this playlist, else a new one; no
// answer or not busy goes ahead. The take-over dialog does not exist yet, so a busy line also
// goes ahead for now.
QCoro::Task<bool> confirmTakeOverLine(ProviderContainer &ref, QString playlistId, std::optional<PendingLineCheck> check);

// A viewing on another device of the account, as the service's history lists it.
struct RemoteHistoryRow
{
    QString contentType{};
    QString contentId;
    QString playlistId; // empty when the service sent none
    std::optional<QString> categoryId{};
    qint64 watchedAt = 0; // epoch seconds
    bool isAdult = false;
    QString title;
    std::optional<QString> imageUrl{};

    bool operator==(const RemoteHistoryRow &) const = default;
};

// The account's history from the other devices; empty while the device is not linked or when
// the service fails.
extern const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider;

// One watch-history item to remove everywhere the account keeps it.
struct HistoryRemoval
{
    QString contentType;
    QString contentId;
    QString playlistId; // "" when the item has none
    // A series' rows go by their series: every episode watched of it.
    std::optional<QString> seriesId{};
    bool operator==(const HistoryRemoval &) const = default;
};

// Deletes the items from this profile's local history and answers how many rows went. The
// service is not there to tell the other devices, so the removal stays on this one. A failing
// delete fails the call. When any row went, historyRemovalRevisionProvider is raised.
QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals);

// Raised by one after every removal of history rows. The series pages' next episode watches
// it: those entries are kept until invalidated, and the state layer cannot name them.
extern const SettableProvider<int> historyRemovalRevisionProvider;

// Another device of the account that holds a playlist's line.
struct RemotePresence
{
    QString name;
    bool operator==(const RemotePresence &) const = default;
};
// None: no other device is known while the service is not there.
std::optional<RemotePresence> roomHoldingLine(ProviderContainer &ref, const QString &playlistId);
// Whether another device's presence holds the playlist's line; false while none is known.
bool lineHeldByAnotherRoom(ProviderContainer &ref, const QString &playlistId);

extern const AsyncProvider<LinkInfo> linkInfoProvider;
// The maker's pooled-guide call that repositories top short guides up from; the service
// knows no programmes yet, so it answers none.
extern const Provider<PooledEpgFetch> pooledEpgFetchProvider;
// Never an error: a failed sync yields a result without server playlists.
extern const AsyncProvider<SyncResult> subscriptionSyncProvider;

// What one sync pass did.
struct SyncOutcome
{
    bool changedAnything = false;
};

// Cross-device sync as its starter sees it. The service is not there, so watching installs
// nothing and a pass changes nothing; `changed` is raised only by whoever announces a change.
class CrossDeviceSync
{
public:
    CrossDeviceSync() = delete;

    static void startWatching(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository);
    static QCoro::Task<SyncOutcome> run(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                        bool automatic);
    // Raised after every pass that changed anything.
    static Observable<int> &changed();
    // Items removed by the latest pass that changed anything.
    static int lastRemovedCount();
};

} // namespace zv
