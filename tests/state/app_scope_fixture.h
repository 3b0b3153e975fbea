#pragma once

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/sync_signal.h"
#include "state/active_content.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/instant_clock.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

using namespace std::chrono_literals;

// The app's scope over a database, keychain and preferences of the test's own.
class AppScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        m_secure = std::make_unique<SecureStore>(std::make_unique<MemorySecureBackend>());
        m_container = makeContainer();
    }
    void TearDown() override
    {
        std::shared_ptr<AppDatabase> opened;
        if (m_container && m_container->contains(appDatabaseProvider))
            opened = m_container->read(appDatabaseProvider);
        if (m_container)
            m_container->dispose();
        m_container.reset();
        // The database's worker must not outlive the test: it would race the process' exit.
        if (opened)
            runTask(opened->closeOnce());
        spin(300);
    }

    std::unique_ptr<ProviderContainer> makeContainer()
    {
        AppDatabaseOptions db;
        db.directory = m_dir.path();
        db.syncSignal = &m_sync;
        db.busyTimeout = m_busyTimeout;
        PlaylistRepositoryOptions playlists;
        playlists.preferences = m_prefs.get();
        playlists.apiOptions.clock = &m_instant;
        std::vector<Override> overrides{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(m_secure.get()),
            playlistRepositoryOptionsProvider.overrideWithValue(playlists),
            preferencesStoreProvider.overrideWithValue(m_prefs.get()),
            healthClockProvider.overrideWithValue(static_cast<Clock *>(&m_wall)),
        };
        for (Override &extra : extraOverrides())
            overrides.push_back(std::move(extra));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // What a fixture adds to the scope's overrides.
    virtual std::vector<Override> extraOverrides() { return {}; }

    ProviderContainer &c() { return *m_container; }
    AppDatabase &db() { return *c().read(appDatabaseProvider); }

    Playlist addRow(const QString &id, bool active, qint64 position, const QString &server = QStringLiteral("http://h.example"),
                    const QString &type = QStringLiteral("xtream"))
    {
        PlaylistsCompanion row;
        row.id = id;
        row.name = id;
        row.type = type;
        row.serverUrl = OptText(server);
        row.isActive = active;
        row.createdAt = position;
        row.position = position;
        runTask(db().upsertPlaylist(row));
        return *runTask(db().playlistById(id));
    }

    // Waits until the holder has data that passes `ready`.
    template<typename T, typename F>
    bool settle(const Provider<AsyncValue<T>> &p, F ready)
    {
        return waitUntil([&] {
            const auto v = c().read(p);
            return v.hasValue() && !v.isLoading() && ready(*v.valueOrNull());
        });
    }

    // The first settled value of any asynchronous holder that passes `ready`; none when it
    // does not come within the wait.
    template<typename T, typename S, typename F>
    std::optional<T> settledValue(const BasicProvider<AsyncValue<T>, S> &p, F ready)
    {
        std::optional<T> value;
        const bool ok = waitUntil([&] {
            const auto v = c().read(p);
            if (!v.hasValue() || v.isLoading() || !ready(*v.valueOrNull()))
                return false;
            value = *v.valueOrNull();
            return true;
        });
        return ok ? value : std::nullopt;
    }
    template<typename T, typename S>
    std::optional<T> settledValue(const BasicProvider<AsyncValue<T>, S> &p)
    {
        return settledValue(p, [](const T &) { return true; });
    }

    QTemporaryDir m_dir;
    SyncSignal m_sync;
    // The database's wait for another connection's lock, for scopes made from now on.
    std::chrono::milliseconds m_busyTimeout = AppDatabaseOptions{}.busyTimeout;
    // Requests of a test may still retry after it ended: their clock lives as long as the program.
    static inline InstantClock m_instant;
    FakeClock m_wall{QDateTime::currentMSecsSinceEpoch()};
    std::unique_ptr<PreferencesStore> m_prefs;
    std::unique_ptr<SecureStore> m_secure;
    std::unique_ptr<ProviderContainer> m_container;
};

} // namespace zv::test
