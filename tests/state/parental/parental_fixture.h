#pragma once

#include "../../state/app_scope_fixture.h"

#include "core/reactive/provider_container.h"
#include "data/database/sql_connection.h"
#include "data/repositories/demo_content_repository.h"
#include "data/repositories/profile_repository.h"
#include "state/parental/adult_filter.h"

#include <QHash>

#include <deque>
#include <stdexcept>
#include <variant>

namespace zv::test {

// The demo catalogue with category lists that answer as a test scripts them: each call takes
// the next answer (a list, or a failure), the last one repeating.
class ScriptedCategories final : public DemoContentRepository
{
public:
    using Answer = std::variant<QList<Category>, QString>;

    ScriptedCategories(AppDatabase &db, Clock &clock) : DemoContentRepository(db), m_clock(clock) {}

    QCoro::Task<QList<Category>> liveCategories() override { return answer(m_live, m_liveCalls); }
    QCoro::Task<QList<Category>> vodCategories() override { return answer(m_vod, m_vodCalls); }
    QCoro::Task<QList<Category>> seriesCategories() override { return answer(m_series, m_seriesCalls); }

    std::deque<Answer> m_live{QList<Category>()};
    std::deque<Answer> m_vod{QList<Category>()};
    std::deque<Answer> m_series{QList<Category>()};
    // The fake clock's second of each call.
    QList<qint64> m_liveCalls, m_vodCalls, m_seriesCalls;

private:
    QCoro::Task<QList<Category>> answer(std::deque<Answer> &script, QList<qint64> &calls)
    {
        calls.append(m_clock.monotonicMicros() / 1'000'000);
        const Answer next = script.front();
        if (script.size() > 1)
            script.pop_front();
        return reply(next);
    }
    static QCoro::Task<QList<Category>> reply(Answer next)
    {
        if (const auto *failure = std::get_if<QString>(&next))
            throw std::runtime_error(failure->toStdString());
        co_return std::get<QList<Category>>(next);
    }

    Clock &m_clock;
};

inline Category category(const QString &id, const QString &name)
{
    return Category(CategoryFields{id, name, std::nullopt});
}

// The app's scope with the parental clock on a FakeClock, catalogues a test hands in, and
// profiles to switch between.
class ParentalScopeTest : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        return {
            parentalClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            contentRepoForActivePlaylistProvider.overrideWith([this](Ref) {
                return detail::readyTask<std::shared_ptr<ContentRepository>>(m_activeRepo);
            }),
            contentRepoForPlaylistProvider.overrideWith([this](Ref, QString playlistId) {
                return detail::readyTask<std::shared_ptr<ContentRepository>>(m_playlistRepos.value(playlistId));
            }),
        };
    }

    std::shared_ptr<ScriptedCategories> scripted() { return std::make_shared<ScriptedCategories>(db(), m_clock); }
    void setActiveRepo(std::shared_ptr<ContentRepository> repo)
    {
        m_activeRepo = std::move(repo);
        c().invalidate(contentRepoForActivePlaylistProvider);
    }

    void addProfile(const QString &id, bool kid)
    {
        runTask(db().run([id, kid](SqlConnection &conn) {
            conn.execute(QStringLiteral("INSERT INTO profiles (id, name, avatar, is_kid, adult_content_visible, created_at) "
                                        "VALUES (?, ?, 'letter:K:1', ?, ?, 9)"),
                         {id, id, kid, !kid});
        }));
    }
    // Makes `id` current and waits until the state layer says so.
    void switchTo(const QString &id)
    {
        ProfileRepository profiles(db());
        runTask(profiles.setCurrent(id));
        ASSERT_TRUE(waitUntil([&] { return currentProfileIdOf(c().read(currentProfileProvider)) == id; })) << id.toStdString();
    }

    // Moves the fake clock on in whole seconds, letting woken code run at each step.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            m_clock.advanceMs(1000);
            spin(0);
        }
    }

    FakeClock m_clock;
    std::shared_ptr<ContentRepository> m_activeRepo;
    QHash<QString, std::shared_ptr<ContentRepository>> m_playlistRepos;
};

} // namespace zv::test
