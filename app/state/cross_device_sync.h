#pragma once

#include "core/reactive/observable.h"
#include "core/reactive/provider.h"
#include "data/pending_deletions.h"
#include "state/sync_outcome.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace zv {

class AppDatabase;
class PreferencesStore;
class ZelvonetRepository;

// Cross-device sync as the rest of the program meets it: one engine per state container, so a
// soft restart leaves no timer or hook holding the old database. This base is the engine of a
// container nobody gave a real one: it watches nothing and a pass changes nothing. UI thread.
class CrossDeviceSync
{
public:
    CrossDeviceSync() = default;
    CrossDeviceSync(const CrossDeviceSync &) = delete;
    CrossDeviceSync &operator=(const CrossDeviceSync &) = delete;
    virtual ~CrossDeviceSync() = default;

    // Starts the periodic tick and installs the change hooks; a later call replaces them.
    virtual void startWatching(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository);
    // Whether startWatching was called on this engine.
    virtual bool watching() const { return false; }
    // One sync pass. An automatic pass is spaced from the previous automatic one; a pass that
    // does not run, or fails, answers the empty outcome.
    virtual QCoro::Task<SyncOutcome> run(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                         bool automatic = false);
    // A pass is in progress.
    virtual bool running() const { return false; }
    // Items removed by the latest pass that changed anything.
    virtual int lastRemovedCount() const { return 0; }
    // Raised after every pass that changed anything.
    Observable<int> &changed() { return m_changed; }

    // The rows sync carries for the current profile (the settings' one, else "default"): its
    // favourites of the synced kinds, each media group of the synced kinds and its members,
    // and every hidden id. Any failure answers the whole budget, kSyncRowBudget, so callers
    // that compare against what is left refuse rather than overrun it.
    static QCoro::Task<int> rowsInUse(std::shared_ptr<AppDatabase> database, PreferencesStore &prefs);
    // The profile sync carries: the settings' current one, else "default".
    static QCoro::Task<QString> syncProfile(AppDatabase &database);
    // The favourite kinds and the media-group kinds that sync carries, in push order.
    static const QStringList &favouriteKinds();
    static const QStringList &groupKinds();
    static constexpr int kSyncRowBudget = 4000;
    // A failed push of this many rows is worth retrying; above the budget the service refuses it.
    static bool pushStillOwed(qsizetype rows) { return rows <= kSyncRowBudget; }
    // Kinds of `after` holding a tombstone whose JSON text is not among its kind's in `before`.
    static QSet<QString> kindsThatGrew(const QList<PendingKind> &before, const QList<PendingKind> &after)
    {
        return PendingDeletions::kindsThatGrew(before, after);
    }

private:
    Observable<int> m_changed{0};
};

// The container's engine. Start-up fills it with the real one; elsewhere it is the base above.
extern const Provider<std::shared_ptr<CrossDeviceSync>> crossDeviceSyncProvider;

} // namespace zv
