#pragma once

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/repositories/playlist_repository.h"
#include "data/sync_signal.h"
#include "state/active_content.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zv::bench {

// The app's stores in a folder of their own: the preferences, an in-memory secret store, the
// database's options and a fake wall clock, set to the start, for the playlist's health. A
// bench writes what must be there before its container is made (preferences, options), then
// makes the container from overrides() and its own.
struct BenchHome
{
    QTemporaryDir dir;
    SyncSignal sync;
    PreferencesStore prefs{dir.filePath(QStringLiteral("prefs.json"))};
    SecureStore secure{std::make_unique<MemorySecureBackend>()};
    FakeClock wall{QDateTime::currentMSecsSinceEpoch()};
    AppDatabaseOptions dbOptions;
    PlaylistRepositoryOptions playlists;

    BenchHome()
    {
        dbOptions.directory = dir.path();
        dbOptions.syncSignal = &sync;
        playlists.preferences = &prefs;
    }
    BenchHome(const BenchHome &) = delete;
    BenchHome &operator=(const BenchHome &) = delete;

    // The database, the secret store, the playlists' options and the preferences, then `extra`;
    // the options are copied as they stand now.
    std::vector<Override> storeOverrides(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides{
            appDatabaseOptionsProvider.overrideWithValue(dbOptions),
            secureStorageProvider.overrideWithValue(&secure),
            playlistRepositoryOptionsProvider.overrideWithValue(playlists),
            preferencesStoreProvider.overrideWithValue(&prefs),
        };
        for (Override &o : extra)
            overrides.push_back(std::move(o));
        return overrides;
    }

    // The stores' overrides with the playlist's health on `wall`, then `extra`.
    std::vector<Override> overrides(std::vector<Override> extra = {})
    {
        extra.insert(extra.begin(), healthClockProvider.overrideWithValue(static_cast<Clock *>(&wall)));
        return storeOverrides(std::move(extra));
    }
};

// The app's state over a BenchHome, with the stores' overrides; `extra` overrides (clocks,
// engines) come on top.
struct AppScope : BenchHome
{
    std::unique_ptr<ProviderContainer> container;

    explicit AppScope(std::vector<Override> extra = {})
        : container(std::make_unique<ProviderContainer>(storeOverrides(std::move(extra))))
    {
    }

    // The database is closed only after the container let go of it, so its last writes land
    // before the folder goes.
    ~AppScope()
    {
        std::shared_ptr<AppDatabase> opened;
        if (container->contains(appDatabaseProvider))
            opened = container->read(appDatabaseProvider);
        container->dispose();
        container.reset();
        if (opened)
            test::runTask(opened->closeOnce());
        test::spin(300);
    }

    ProviderContainer &c() { return *container; }
};

} // namespace zv::bench
