#pragma once

#include "data/models/remote_sync_state.h"
#include "state/sync_outcome.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace zv {

class AppDatabase;
class PendingDeletions;
class PreferencesStore;
class ZelvonetRepository;

// What the merge writes besides the database: the preferences (order stamps, category orders,
// styles, pins, hidden sets) and the queue of this device's own deletions, which it reads.
struct SyncPullStores
{
    PreferencesStore &prefs;
    PendingDeletions &pending;
};

// The pull step of a sync pass: the account's state from the other devices merged into the
// current profile. The merge only adds (favourites, groups, members, hidden ids), adopts newer
// orders and applies styles and names; it never deletes a row because the service lacks it,
// and never brings back a row that a queued deletion of this device names. Rows that fail to
// merge stay written; the next pass tries the rest again. UI thread only.
class SyncPull
{
public:
    SyncPull() = delete;

    static inline const QString kOrderStampPrefix = QStringLiteral("order_applied_");

    // Fetches the state and merges it. The empty outcome, nothing changed, when the service or
    // the device key is not there.
    static QCoro::Task<SyncOutcome> pull(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                         SyncPullStores stores);
    // The merge of a fetched state. While it runs the database's change signal is applying,
    // so none of its writes counts as a local change. A failing write ends it with that error.
    static QCoro::Task<SyncOutcome> merge(std::shared_ptr<AppDatabase> database, RemoteSyncState state, SyncPullStores stores);

    // Moves favourites to the id every device knows their playlist by, when that playlist is on
    // this device; a favourite the move would double is deleted. Answers the rows changed.
    static QCoro::Task<int> canonicalise(AppDatabase &database, QString profileId, QMap<QString, QString> canonical);
    // Adopts the account's colours, icons and names of playlists. Answers the playlists changed.
    static QCoro::Task<int> applyPlaylistStyles(AppDatabase &database, QMap<QString, PlaylistStyle> styles,
                                                PreferencesStore &prefs);
    // Applies every order row newer than the one last applied under its key. Answers the lists
    // changed (pins only when they changed).
    static QCoro::Task<int> applyOrders(AppDatabase &database, QString profileId, QList<QJsonObject> orders,
                                        PreferencesStore &prefs);
    // Puts every favourite kind back into added-at order, the order all devices share.
    static QCoro::Task<void> applySharedOrder(AppDatabase &database, QString profileId);
};

} // namespace zv
