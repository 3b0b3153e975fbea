#pragma once

#include "core/reactive/provider_keeper.h"
#include "core/reactive/provider.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <chrono>
#include <memory>
#include <variant>

namespace zv {

class Ref;
class ViewRef;

// Keeps every playlist's search index built for the whole run: sweeps the playlists, active
// one first, retries failures once, skips lines the provider refused, stands down when storage
// is low, carries on after provider pauses, repairs old indexes once per installation, reopens
// indexes whose hidden folders are shown again and compacts the database after each sweep.
// It also starts cross-device sync after 40 s (once per process) and runs the favourites
// repair after 180 s. Its state is process-wide, as its builds are. UI thread only.
extern const Provider<std::monostate> searchIndexMaintainerProvider;

// The on-demand build: starts at most one background task per playlist that builds its index
// when it is not ready. Never blocks and never reports to its caller.
void ensureSearchIndexFor(Ref ref, QString playlistId);

// Restarts the sweep once the provider lets background work go again (the wait plus 30 s, at
// least 60 s); the earliest pending restart wins. Nothing while no maintainer is alive.
void resumeIndexAfter(std::chrono::microseconds wait);

// The preference set once the one-time repair has run.
inline const QString kSearchIndexRepairKey = QStringLiteral("search_index_repair_20260907b");

// Forgets the process-wide state (refused lines, the sync start, pending tasks' ids) between
// tests; the app never calls it.
void resetSearchIndexMaintainerForTests();
// How many times a sync change has run the invalidations in this process.
int searchIndexSyncInvalidationRuns();

// Keeps the maintainer watched; the root view holds one from its first frame.
class SearchIndexMaintainerWatch : public zv::ProviderKeeper
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SearchIndexMaintainerWatch(QObject *parent = nullptr);
};

} // namespace zv
