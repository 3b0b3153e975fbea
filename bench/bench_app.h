#pragma once

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/repositories/playlist_repository.h"
#include "data/sync_signal.h"
#include "state/active_content.h"
#include "state/state_spine.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zv::bench {

// The app's state over a folder of its own, with an in-memory secret store; `extra` overrides
// (clocks, engines) come on top.
struct AppScope
{
    QTemporaryDir dir;
    SyncSignal sync;
    std::unique_ptr<PreferencesStore> prefs;
    SecureStore secure{std::make_unique<MemorySecureBackend>()};
    std::unique_ptr<ProviderContainer> container;

    explicit AppScope(std::vector<Override> extra = {})
    {
        prefs = std::make_unique<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        AppDatabaseOptions db;
        db.directory = dir.path();
        db.syncSignal = &sync;
        PlaylistRepositoryOptions playlists;
        playlists.preferences = prefs.get();
        std::vector<Override> overrides{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(&secure),
            playlistRepositoryOptionsProvider.overrideWithValue(playlists),
            preferencesStoreProvider.overrideWithValue(prefs.get()),
        };
        for (auto &o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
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

    AppScope(const AppScope &) = delete;
    AppScope &operator=(const AppScope &) = delete;

    ProviderContainer &c() { return *container; }
};

} // namespace zv::bench
