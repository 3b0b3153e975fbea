/*
 * Builds reactive scopes for state tests, each a ProviderContainer whose overrides point at
 * objects the fixture owns. Scopes made in one test therefore share preferences, clock, sync
 * counter, deletion queue and database directory. SetUp has to run before scope(), because it
 * creates the objects whose raw pointers are handed over. TearDown drops the containers first and
 * then waits for the databases they had opened.
 */
#pragma once

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"
#include "state/active_content.h"
#include "state/memory_services.h"
#include "state/state_spine.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zv::test {

// A scope over preferences, a clock, a sync signal and a deletion queue of the test's own,
// with the playlist list given instead of read from a database.
class MemoryScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        m_deletions = std::make_unique<PendingDeletions>(*m_prefs);
        m_sync.setListener([this] { ++m_syncMarks; });
    }
    void TearDown() override
    {
        // A scope that opened the database closes it before the test ends: its worker must not
        // outlive the process' statics.
        std::vector<std::shared_ptr<AppDatabase>> opened;
        for (const auto &scope : m_scopes)
            if (scope->contains(appDatabaseProvider))
                opened.push_back(scope->read(appDatabaseProvider));
        // The shared pointers in opened keep each database alive past its container, so closeOnce
        // can still run on it.
        m_scopes.clear();
        for (const auto &db : opened)
            runTask(db->closeOnce());
        spin(10);
    }

    // The returned reference stays valid while more scopes are added: the vector holds
    // unique_ptrs, so growth moves pointers and not containers. It ends when TearDown clears the
    // list.
    ProviderContainer &scope(QList<Playlist> playlists = {}, std::vector<Override> extra = {})
    {
        AppDatabaseOptions db;
        db.directory = m_dir.path();
        db.syncSignal = &m_sync;
        std::vector<Override> overrides{
            appDatabaseOptionsProvider.overrideWithValue(db),
            preferencesStoreProvider.overrideWithValue(m_prefs.get()),
            playlistsProvider.overrideWithValue(playlists),
            memoryClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            syncSignalProvider.overrideWithValue(&m_sync),
            pendingDeletionsProvider.overrideWithValue(m_deletions.get()),
        };
        for (Override &o : extra)
            overrides.push_back(std::move(o));
        m_scopes.push_back(std::make_unique<ProviderContainer>(std::move(overrides)));
        return *m_scopes.back();
    }

    static Playlist playlist(const char *id, bool active = false)
    {
        Playlist p;
        p.id = QString::fromLatin1(id);
        p.isActive = active;
        return p;
    }

    QTemporaryDir m_dir;
    FakeClock m_clock{1'700'000'000'000};
    SyncSignal m_sync;
    int m_syncMarks = 0;
    std::unique_ptr<PreferencesStore> m_prefs;
    std::unique_ptr<PendingDeletions> m_deletions;
    // Declared last and so destroyed first, before the clock, signal, preferences and queue whose
    // addresses the containers hold.
    std::vector<std::unique_ptr<ProviderContainer>> m_scopes;
};

} // namespace zv::test
