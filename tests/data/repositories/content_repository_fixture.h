#pragma once

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/provider_health.h"
#include "data/sources/xtream_api.h"
#include "data/sync_signal.h"
#include "support/instant_clock.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zv::test {

using namespace std::chrono_literals;

// The governor's clock, a hundred times faster than real time: its spacings (150 ms between
// paced requests, 200 ms between starts, 3 s between background starts) stay in proportion but
// cost next to nothing.
class FastClock final : public Clock
{
public:
    static constexpr int factor = 100;
    std::int64_t monotonicMicros() const override
    {
        return m_origin + (systemClock().monotonicMicros() - m_origin) * factor;
    }
    std::int64_t nowMs() const override { return systemClock().nowMs(); }
    QCoro::Task<void> sleep(std::chrono::microseconds delay) override
    {
        co_await systemClock().sleep(delay / factor);
    }

private:
    std::int64_t m_origin = systemClock().monotonicMicros();
};

template<typename T>
QCoro::Task<QList<QList<T>>> awaitAll(std::vector<QCoro::Task<QList<T>>> *tasks)
{
    QList<QList<T>> results;
    for (auto &task : *tasks)
        results.append(co_await task);
    co_return results;
}

class ContentRepositoryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Fast real time for the governor and the paced queues; ages of stored and remembered
        // copies run on the fake clock, which the tests move on by hours at a time.
        ProviderGuard::useClock(m_fast);
        ProviderHealth::useClock(m_clock);
        AppDatabase::Options options;
        options.directory = m_dir.path();
        options.syncSignal = &m_sync;
        options.clock = &m_clock;
        m_db = std::make_unique<AppDatabase>(options);
        m_api = makeApi();
    }

    void TearDown() override
    {
        m_repos.clear();
        if (m_api)
            m_api->dispose();
        // Let what is still queued settle before the database goes.
        spin(400);
        runTask(m_db->close());
        ProviderHealth::useClock(systemClock());
        ProviderGuard::useClock(systemClock());
    }

    std::shared_ptr<XtreamApi> makeApi()
    {
        XtreamApiOptions options;
        options.clock = &m_instant;
        const auto account = m_panel.account();
        return std::make_shared<XtreamApi>(m_panel.baseUrl(), account.username, account.password, options);
    }

    ContentRepository &repo(const QString &scope = QStringLiteral("12"), Clock *clock = nullptr)
    {
        ContentRepository::Options options;
        options.clock = clock ? clock : &m_clock;
        m_repos.push_back(std::make_unique<ContentRepository>(m_api, *m_db, scope, options));
        return *m_repos.back();
    }

    std::optional<QString> stored(const QString &key) { return runTask(m_db->getCache(key, ContentRepository::anyAge)); }

    // Stores are not waited for by the repository: wait until the row is there.
    bool waitStored(const QString &key)
    {
        for (int i = 0; i < 200; ++i) {
            if (stored(key))
                return true;
            spin(25);
        }
        return false;
    }

    void ageBy(std::chrono::seconds by) { m_clock.advance(by); }

    QTemporaryDir m_dir;
    SyncSignal m_sync;
    FakeClock m_clock;
    // Requests of a test may still retry after it ended: their clock lives as long as the program.
    static inline InstantClock m_instant;
    FastClock m_fast;
    XtreamPanel m_panel;
    std::unique_ptr<AppDatabase> m_db;
    std::shared_ptr<XtreamApi> m_api;
    std::vector<std::unique_ptr<ContentRepository>> m_repos;
};

} // namespace zv::test
