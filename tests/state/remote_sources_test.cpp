#include "state/remote_sources.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;
using namespace zv::test;
using namespace std::chrono_literals;

namespace {

const QString kSourcesPath = QStringLiteral("/api/sources.php");

// Text that is an array or no JSON at all becomes an empty object, so such input reaches the
// parser as an answer without keys.
QJsonObject sourcesJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// An empty sources map stands for the defaults, while an empty discover map is expected as it is.
struct SourcesJsonCase
{
    const char *answer;
    QMap<QString, SourceState> sources; // empty: the default sources
    QMap<QString, DiscoverState> discover;
};

TEST(RemoteSources, FromJsonKeepsValidEntriesAndFallsBackToTheDefaultSources)
{
    // An entry is kept only if it is an object whose "on" is a real boolean; a missing ttl becomes
    // 3,600 s. In the last row "goes" stays with 120 s, "epic" falls for want of "on" and "x"
    // because 7 is no object. Under discover, 1 and a bare true are dropped in the same way,
    // leaving "space".
    const QList<SourcesJsonCase> cases{
        {R"({"sources":{"cams":{"on":false}}})", {{"cams", {false, 3'600}}}, {}},
        {R"({"sources":{}})", {}, {}},
        {R"({"sources":{"cams":{"on":"yes"}}})", {}, {}},
        {R"({"sources":[{"on":false}],"discover":[]})", {}, {}},
        {R"({})", {}, {}},
        {R"({"sources":{"goes":{"on":true,"ttl":120},"epic":{"ttl":5},"x":7},"discover":{"space":{"on":false},"cams":{"on":1},"earth_live":true},"extra":1})",
         {{"goes", {true, 120}}},
         {{"space", {false}}}},
    };
    for (const SourcesJsonCase &c : cases) {
        const QMap<QString, SourceState> sources = c.sources.isEmpty() ? RemoteSources::defaultSources() : c.sources;
        EXPECT_EQ(RemoteSources::fromJson(sourcesJson(c.answer)), RemoteSources(sources, c.discover)) << c.answer;
    }
}

// A parsed answer replaces the default sources as a whole. A key absent from it is therefore on,
// even one the defaults turn off.
TEST(RemoteSources, UnknownKeysCountAsOnAndTakeTheCallersLifetime)
{
    const RemoteSources only = RemoteSources::fromJson(sourcesJson(R"({"sources":{"cams":{"on":false}}})"));
    EXPECT_FALSE(only.on(QStringLiteral("cams")));
    // The entry's own lifetime wins over the caller's 1 s, although it came from the missing ttl
    // and was not in the answer.
    EXPECT_EQ(only.ttl(QStringLiteral("cams"), 1s), 3'600s);
    EXPECT_TRUE(only.on(QStringLiteral("usgs")));
    // For a key without an entry the caller's value is used, and one hour when the caller gives
    // none.
    EXPECT_EQ(only.ttl(QStringLiteral("goes"), 480s), 480s);
    EXPECT_EQ(only.ttl(QStringLiteral("goes")), 3'600s);
    EXPECT_TRUE(only.discoverOn(QStringLiteral("space")));

    const RemoteSources defaults;
    // The same key is on in the parsed answer above: being off is an entry of the defaults, not a
    // rule for unknown keys.
    EXPECT_FALSE(defaults.on(QStringLiteral("usgs")));
    EXPECT_EQ(defaults.ttl(QStringLiteral("goes"), 1s), 480s);
    EXPECT_TRUE(defaults.discoverOn(QStringLiteral("cams")));
}

// The switchboard of a scope over preferences and a clock of the test's own, asking a
// stand-in of the maker's service.
class RemoteSourcesRefresh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        setMakerServiceBase(m_service.url(QString()));
    }
    // The scope goes first, as it uses the store and the clock through bare pointers. The short
    // spin lets pending events run while the server is still there.
    void TearDown() override
    {
        m_scope.reset();
        setMakerServiceBase(QUrl());
        spin(10);
    }

    // Each call replaces the scope, so a reference from an earlier call no longer holds. Reading
    // the notifier is what creates it and starts its first request.
    RemoteSourcesNotifier &switchboard()
    {
        m_scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferencesStoreProvider.overrideWithValue(m_prefs.get()),
            remoteSourcesClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
        });
        return m_scope->read(remoteSourcesProvider.notifier());
    }
    RemoteSources state() { return m_scope->read(remoteSourcesProvider); }
    // Counts requests that reached the server, so a refresh that was skipped doesn't show up.
    int asked() const { return int(m_service.requestsTo(kSourcesPath).size()); }
    // Waits for the refresh under way, the one a new switchboard starts included.
    bool settled(RemoteSourcesNotifier &board)
    {
        return waitUntil([&] { return !board.refreshing(); });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> m_prefs;
    FakeClock m_clock;
    StandInServer m_service;
    // Declared last and so destroyed first, before the store and the clock it points to.
    std::unique_ptr<ProviderContainer> m_scope;
};

TEST_F(RemoteSourcesRefresh, AsksAtMostOnceInThirtyMinutesAfterASuccess)
{
    // The uneven spacing matters: the stored string is compared with these exact bytes, so the
    // text must be saved as received and not written out again from the parsed object.
    const QByteArray answer = R"({"sources":{"cams":{"on":false}}, "discover":{"space":{"on":false}}})";
    m_service.route("GET", kSourcesPath, StandInReply::text(answer, "application/json"));

    RemoteSourcesNotifier &board = switchboard();
    // A call while the first is under way asks nothing more.
    runTask(board.refresh());
    ASSERT_TRUE(settled(board));
    EXPECT_EQ(asked(), 1);
    EXPECT_FALSE(state().on(QStringLiteral("cams")));
    EXPECT_FALSE(state().discoverOn(QStringLiteral("space")));
    EXPECT_EQ(m_prefs->getString(RemoteSourcesNotifier::key), QString::fromUtf8(answer));
    const StandInRequest request = m_service.requestsTo(kSourcesPath).at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.headers.value("User-Agent"), "ZelvoViewPro/1.0");

    // No time has passed since the success, so this call returns without a request.
    runTask(board.refresh());
    // The fake clock stands at 29 min 59 s after the answer, one second too early. The further
    // second makes exactly 30 minutes, which is already enough to ask again.
    m_clock.advance(29min + 59s);
    runTask(board.refresh());
    EXPECT_EQ(asked(), 1);
    m_clock.advance(1s);
    runTask(board.refresh());
    EXPECT_EQ(asked(), 2);
}

TEST_F(RemoteSourcesRefresh, AFailedAnswerKeepsTheStoredCopyAndTheNextCallAsksAgain)
{
    // Has both a switch and a lifetime unlike the fallbacks, so either one getting lost would
    // show.
    const QString stored = QStringLiteral(R"({"sources":{"epic":{"on":false,"ttl":60}}})");
    m_prefs->setString(RemoteSourcesNotifier::key, stored);
    // Served one per request. The first carries a valid body that would turn "epic" on, so the
    // status alone must rule it out; the second has a good status but a body that is no JSON.
    m_service.routeSequence("GET", kSourcesPath,
                            {StandInReply::withStatus(500, R"({"sources":{"epic":{"on":true}}})"),
                             StandInReply::text("<html>busy</html>", "text/html"),
                             StandInReply::text(R"({"sources":{"goes":{"on":false}}})", "application/json")});

    RemoteSourcesNotifier &board = switchboard();
    // The stored copy holds before any answer.
    EXPECT_FALSE(state().on(QStringLiteral("epic")));
    ASSERT_TRUE(settled(board));
    EXPECT_EQ(asked(), 1);
    EXPECT_FALSE(state().on(QStringLiteral("epic")));
    EXPECT_EQ(state().ttl(QStringLiteral("epic")), 60s);

    // The clock hasn't moved, so this request shows that a failure doesn't start the 30 minutes of
    // waiting.
    runTask(board.refresh());
    EXPECT_EQ(asked(), 2);
    EXPECT_FALSE(state().on(QStringLiteral("epic")));
    EXPECT_EQ(m_prefs->getString(RemoteSourcesNotifier::key), stored);

    runTask(board.refresh());
    EXPECT_EQ(asked(), 3);
    // The new answer doesn't mention "epic", which is now on as an unknown key: the answer
    // replaces the stored copy and isn't merged into it.
    EXPECT_TRUE(state().on(QStringLiteral("epic")));
    EXPECT_FALSE(state().on(QStringLiteral("goes")));
}

TEST_F(RemoteSourcesRefresh, AStoredCopyThatIsNoObjectLeavesTheDefaults)
{
    // Valid JSON of the wrong shape, so it passes the JSON reader and must be turned down for not
    // being an object. The 503 keeps the refresh from covering that up.
    m_prefs->setString(RemoteSourcesNotifier::key, QStringLiteral("[1,2]"));
    m_service.route("GET", kSourcesPath, StandInReply::withStatus(503));
    RemoteSourcesNotifier &board = switchboard();
    ASSERT_TRUE(settled(board));
    EXPECT_EQ(state(), RemoteSources());
}

TEST_F(RemoteSourcesRefresh, AnAnswerAfterTheScopeWentChangesNothing)
{
    StandInReply late = StandInReply::text(R"({"sources":{"cams":{"on":false}}})", "application/json");
    // The delay leaves time to dispose the scope after the request has arrived but before its
    // answer is sent.
    late.headDelayMs = 300;
    m_service.route("GET", kSourcesPath, late);
    switchboard();
    ASSERT_TRUE(waitUntil([&] { return asked() == 1; }));
    // Disposed but not destroyed, so the answer comes in while the container object still exists.
    m_scope->dispose();
    // Longer than the 300 ms delay, so the late answer has had its chance to be stored before the
    // check.
    spin(500);
    EXPECT_FALSE(m_prefs->contains(RemoteSourcesNotifier::key));
}

} // namespace
