#pragma once

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/clock.h"
#include "core/reactive/ref.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/content_repository_fixture.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/xtream_api.h"
#include "state/search/search_index_build.h"
#include "state/search/search_index_maintainer.h"
#include "state/search/search_index_readiness.h"
#include "state/state_spine.h"

namespace zv::test {

// A holder that hands the test a Ref of its scope, as the index's callers have one.
inline const Provider<Ref> searchIndexTestRef = Provider<Ref>([](Ref &ref) { return ref; }).named("searchIndexTestRef");

// Real time for the builds, except that waits up to 10 s pass at once (the settle delay and the
// gaps between categories) and longer ones (the whole-list time limit) never end. Each reading
// of the monotonic time can move it on by `step`, so storage checks come due.
class BuildClock final : public Clock
{
public:
    std::int64_t monotonicMicros() const override
    {
        m_offset += m_step;
        return systemClock().monotonicMicros() + m_offset;
    }
    std::int64_t nowMs() const override { return systemClock().nowMs(); }
    QCoro::Task<void> sleep(std::chrono::microseconds delay) override
    {
        if (delay > std::chrono::seconds(10)) {
            co_await zv::timerWait(std::chrono::hours(24));
            co_return;
        }
        m_offset += delay.count();
        co_await zv::timerWait(std::chrono::milliseconds(0));
    }
    void setStep(std::chrono::microseconds step) { m_step = step.count(); }

private:
    mutable std::int64_t m_offset = 0;
    std::int64_t m_step = 0;
};

// The app scope with the stand-in panel as the active playlist "p" and the index's log lines
// collected.
class SearchIndexTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        // The panel's background spacing (3 s between category lists) passes a hundred times
        // faster; the walk's order and allowances stay as they are.
        ProviderGuard::useClock(m_fast);
        ContentActionsTest::SetUp();
        resetSearchIndexMaintainerForTests();
        setSearchIndexLogSink([this](const QString &line) { m_log.append(line); });
    }
    void TearDown() override
    {
        ContentActionsTest::TearDown();
        setSearchIndexLogSink({});
        resetSearchIndexMaintainerForTests();
        ProviderGuard::useClock(systemClock());
    }

    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra{searchIndexClockProvider.overrideWithValue(static_cast<Clock *>(&m_fake))};
        for (Override &more : searchExtraOverrides())
            extra.push_back(std::move(more));
        return extra;
    }
    virtual std::vector<Override> searchExtraOverrides() { return {}; }

    Ref ref() { return c().read(searchIndexTestRef); }
    std::shared_ptr<AppDatabase> database() { return c().read(appDatabaseProvider); }

    // A repository of its own over playlist `id`, sharing nothing in memory with earlier ones.
    std::shared_ptr<ContentRepository> freshRepo(const QString &id = QStringLiteral("p"))
    {
        const std::optional<Playlist> row = runTask(db().playlistById(id));
        const std::shared_ptr<XtreamApi> api = runTask(c().read(playlistRepositoryProvider)->buildXtreamApi(*row));
        const std::shared_ptr<AppDatabase> owner = database();
        return std::shared_ptr<ContentRepository>(new ContentRepository(api, *owner, id), [owner, api](ContentRepository *r) {
            delete r;
            api->dispose();
        });
    }

    SearchIndexBuildEnv buildEnv(FreeBytesSource freeBytes = {})
    {
        SearchIndexBuildEnv env;
        env.clock = &m_buildClock;
        env.freeBytes = std::move(freeBytes);
        return env;
    }

    std::optional<QString> cached(const QString &key)
    {
        return runTask(db().getCache(key, SearchIndexKeys::everAge));
    }

    int logCount(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_log)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

    // The category ids of the panel's list requests of `action`, oldest first ("" for a whole list).
    QStringList categoriesAsked(const QString &action) const
    {
        QStringList out;
        for (const StandInRequest &request : m_panel.requests(action)) {
            QString category;
            for (const auto &[name, value] : request.query)
                if (name == QStringLiteral("category_id"))
                    category = value;
            out.append(category);
        }
        return out;
    }

    FastClock m_fast;
    BuildClock m_buildClock;
    FakeClock m_fake;
    QStringList m_log;
};

} // namespace zv::test
