#include "data/sources/cast_service.h"

#include "support/pending_task.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(CastMessages, ReadsWhatAnswerSaysAboutTheLoad)
{
    using V = CastLoadVerdict;
    struct Case
    {
        const char *payload;
        CastMessageReading expected;
    };
    const Case cases[] = {
        {R"({"type":"LOAD_FAILED","reason":"bad"})", {std::nullopt, "LOAD_FAILED bad", V::refused}},
        {R"({"type":"LOAD_FAILED"})", {std::nullopt, "LOAD_FAILED", V::refused}},
        {R"({"type":"LOAD_CANCELLED","reason":"  gone "})", {std::nullopt, "LOAD_CANCELLED   gone", V::refused}},
        {R"({"type":"LOAD_FAILED","reason":7})", {std::nullopt, "LOAD_FAILED", V::refused}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":4,"playerState":"PLAYING"}]})", {4, "PLAYING", V::playing}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":4,"playerState":"BUFFERING"}]})", {4, "BUFFERING", V::buffering}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":5,"playerState":"IDLE","idleReason":"ERROR"}]})",
         {5, "IDLE/ERROR", V::refused}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":5,"playerState":"IDLE","idleReason":"FINISHED"}]})",
         {5, std::nullopt, V::nothingYet}},
        {R"({"type":"MEDIA_STATUS","status":[{"playerState":"IDLE"}]})", {std::nullopt, std::nullopt, V::nothingYet}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":2,"playerState":"PAUSED"}]})", {2, std::nullopt, V::nothingYet}},
        // Only the first status counts, and only a whole number is a media session id.
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":"3","playerState":"PLAYING"},{"mediaSessionId":9}]})",
         {std::nullopt, "PLAYING", V::playing}},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3.5,"playerState":"PLAYING"}]})", {std::nullopt, "PLAYING", V::playing}},
        {R"({"type":"MEDIA_STATUS","status":[]})", {}},
        {R"({"type":"MEDIA_STATUS","status":["PLAYING"]})", {}},
        {R"({"type":"MEDIA_STATUS","status":{"playerState":"PLAYING"}})", {}},
        {R"({"type":"MEDIA_STATUS"})", {}},
        {R"({"type":"RECEIVER_STATUS","status":[{"playerState":"PLAYING"}]})", {}},
        {R"({"reason":"bad"})", {}},
    };
    for (const Case &c : cases) {
        const CastMessageReading got = readCastMessage(json(c.payload));
        EXPECT_EQ(got.mediaSessionId, c.expected.mediaSessionId) << c.payload;
        EXPECT_EQ(got.reason, c.expected.reason) << c.payload;
        EXPECT_EQ(got.verdict, c.expected.verdict) << c.payload;
    }
}

TEST(CastMessages, ContentTypeFollowsTheFirstKnownExtensionAnywhereInTheUrl)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://h/live/u/p/7.m3u8", "application/x-mpegurl"},
        {"http://h/a.MPD", "application/dash+xml"},
        {"http://h/film.mp4?x=1", "video/mp4"},
        {"http://h/film.mkv", "video/x-matroska"},
        {"http://h/clip.webm", "video/webm"},
        {"http://h/live/7.ts", "video/mp2t"},
        // A host name is part of the URL too.
        {"http://cdn.tsnet.example/stream", "video/mp2t"},
        {"http://h/index.m3u8?fallback=a.mp4", "application/x-mpegurl"},
        {"http://h/play/7", "application/x-mpegurl"},
    };
    for (const auto &[url, type] : cases)
        EXPECT_EQ(castContentType(url), type) << url;
}

TEST(CastMessages, LogLabelKeepsNoCredentials)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://panel.example:8080/live/u/p/7.ts", "panel.example/…/7.ts"},
        {"http://panel.example/movie/user1/secret/12345.mkv", "panel.example/…/12345.mkv"},
        {"http://panel.example/live/user1/secret/7", "panel.example/…/7"},
        {"https://cdn.example/hls/index.m3u8?token=abc", "cdn.example/…/index.m3u8"},
        // Credentials as the last segment, or a name too odd to be a plain file, never show.
        {"http://panel.example/get.php/user1/secret", "panel.example/…/…"},
        {"http://panel.example/live/u/p/7.ts.secret", "panel.example/…/…"},
        {"http://panel.example/stream/user.name.ts", "panel.example/…/…"},
        {"http://user:pass@panel.example/", "panel.example/…/…"},
        {"/live/u/p/7.ts", "?"},
        {"not a url", "?"},
        {"", "?"},
    };
    for (const auto &[url, label] : cases)
        EXPECT_EQ(castLogLabel(url), QString::fromUtf8(label)) << url;
}

TEST(CastMessages, StartSecondsDropTheFractionAndAreZeroForLiveOrRelayed)
{
    struct Case
    {
        bool live;
        std::chrono::microseconds startAt;
        bool relayed;
        int expected;
    };
    const Case cases[] = {
        {false, 95'700ms, false, 95}, {false, 0ms, false, 0},    {false, -3s, false, 0},
        {true, 95'700ms, false, 0},   {false, 95'700ms, true, 0}, {false, 999ms, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(castStartSeconds(c.live, c.startAt, c.relayed), c.expected) << c.startAt.count();
}

TEST(CastRedirects, AProviderRedirectNeverLeadsToThisMachineOrItsOwnNetwork)
{
    struct Case
    {
        const char *target;
        bool fromLoopback;
        bool allowed;
    };
    const Case cases[] = {
        {"https://cdn.example.net/a.m3u8", false, true},
        {"http://203.0.113.7:8000/x", false, true},
        {"http://[2001:db8::1]/x", false, true},
        {"http://127.0.0.1/x", false, false},
        {"http://127.9.9.9:8080/x", false, false},
        {"http://169.254.1.1/x", false, false},
        {"http://224.0.0.251/x", false, false},
        {"http://localhost:8080/x", false, false},
        {"http://LOCALHOST./x", false, false},
        {"http://box.localhost/x", false, false},
        {"http://[::1]/x", false, false},
        {"http://[fe80::1]/x", false, false},
        {"http://[ff02::fb]/x", false, false},
        {"http://[::ffff:127.0.0.1]/x", false, false},
        {"http://0.0.0.0/x", false, false},
        {"ftp://cdn.example.net/x", false, false},
        {"file:///etc/passwd", false, false},
        // The tests' stand-ins live on loopback; from there anything on the web is fine.
        {"http://127.0.0.1:9/x", true, true},
        {"file:///etc/passwd", true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(castRedirectAllowed(QUrl(QString::fromUtf8(c.target)), c.fromLoopback), c.allowed) << c.target;
}

TEST(CastRedirects, OnlyItemsTheReceiverCanFetchItselfAreCast)
{
    struct Case
    {
        const char *url;
        const char *receiver;
        bool reachable;
    };
    const Case cases[] = {
        {"http://panel.example/live/u/p/7.ts", "192.168.1.20", true},
        {"HTTPS://cdn.example/a.m3u8", "192.168.1.20", true},
        // The recorder's relay and local files stay on this machine.
        {"http://127.0.0.1:8123/relay/index.m3u8", "192.168.1.20", false},
        {"http://localhost:8123/relay/index.m3u8", "192.168.1.20", false},
        {"http://[::1]:8123/relay/index.m3u8", "192.168.1.20", false},
        {"file:///home/u/Videos/film.mkv", "192.168.1.20", false},
        {"/home/u/Videos/film.mkv", "192.168.1.20", false},
        {"rtsp://camera.example/stream", "192.168.1.20", false},
        // A receiver on this very machine reaches its loopback, but still no files.
        {"http://127.0.0.1:8123/relay/index.m3u8", "127.0.0.1", true},
        {"file:///home/u/Videos/film.mkv", "127.0.0.1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(castItemReachable(QString::fromUtf8(c.url), QString::fromUtf8(c.receiver)), c.reachable) << c.url << " " << c.receiver;
}

class CastRedirectsOverHttp : public ::testing::Test
{
protected:
    StandInServer server;
    // Time-outs only pass when the test moves this on.
    FakeClock clock;

    std::shared_ptr<Pending<QString>> resolve(const QString &path)
    {
        return startPending(resolveCastRedirects(server.url(path).toString(), {}, clock));
    }
    QString at(const QString &path) const { return server.url(path).toString(); }
};

TEST_F(CastRedirectsOverHttp, FollowsFourHopsAndReturnsTheFourthTarget)
{
    for (int hop = 1; hop <= 5; ++hop)
        server.route("GET", QStringLiteral("/r%1").arg(hop), StandInReply::redirect(302, QStringLiteral("/r%1").arg(hop + 1).toUtf8()));
    const auto result = resolve(QStringLiteral("/r1"));
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, at(QStringLiteral("/r5")));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/r5")).size(), 0);
    const auto first = server.requestsTo(QStringLiteral("/r1"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().headers.value("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");
}

TEST_F(CastRedirectsOverHttp, AHopThatNeverAnswersGivesTheUrlAsPassed)
{
    server.route("GET", QStringLiteral("/r1"), StandInReply::redirect(302, "/r2"));
    StandInReply stall = StandInReply::redirect(302, "/r3");
    stall.headDelayMs = kForever;
    server.route("GET", QStringLiteral("/r2"), stall);
    const auto result = resolve(QStringLiteral("/r1"));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo(QStringLiteral("/r2")).size() == 1; }));
    ASSERT_FALSE(result->done);
    clock.advance(6s);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, at(QStringLiteral("/r1")));
}

TEST_F(CastRedirectsOverHttp, StopsAtTheHeadOfAnEndlessLastHop)
{
    server.route("GET", QStringLiteral("/live/u/p/7.m3u8"), StandInReply::redirect(302, "/edge/7.m3u8"));
    StandInReply endless = StandInReply::text(QByteArray(4096, 'x'), "video/mp2t");
    endless.stallAt = 16;
    endless.stallMs = kForever;
    server.route("GET", QStringLiteral("/edge/7.m3u8"), endless);
    const auto result = resolve(QStringLiteral("/live/u/p/7.m3u8"));
    // The clock stands still, so only stopping at the head can end this.
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, at(QStringLiteral("/edge/7.m3u8")));
}

TEST_F(CastRedirectsOverHttp, ARefusedTargetEndsTheChainAtTheLastAllowedUrl)
{
    server.route("GET", QStringLiteral("/r1"), StandInReply::redirect(302, "/r2"));
    server.route("GET", QStringLiteral("/r2"), StandInReply::redirect(301, "file:///etc/passwd"));
    const auto result = resolve(QStringLiteral("/r1"));
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->value, at(QStringLiteral("/r2")));
}

// Stands for the mDNS browser: the test says what the network answers.
class ScriptedBrowser final : public DnsSdBrowser
{
public:
    bool failInitialise = false;
    bool browsing = false;
    bool stopped = false;
    QStringList resolveAsked;

    void initialise() override
    {
        if (failInitialise)
            throw DnsSdError("no interface to browse on");
    }
    void startBrowsing() override { browsing = true; }
    void stopBrowsing() override
    {
        browsing = false;
        stopped = true;
    }
    void resolve(const DnsSdService &service) override { resolveAsked << service.instanceName; }

    void found(const QString &name) { Q_EMIT serviceFound(DnsSdService{name, QStringLiteral("_googlecast._tcp"), 0, {}, {}}); }
    void resolved(const QString &name, QStringList hosts, QMap<QString, QString> txt = {}, int port = 8009)
    {
        Q_EMIT serviceResolved(DnsSdService{name, QStringLiteral("_googlecast._tcp"), port, std::move(hosts), std::move(txt)});
    }
};

class CastDiscovery : public ::testing::Test
{
protected:
    FakeClock clock;
    ScriptedBrowser *browser = nullptr;
    bool failInitialise = false;
    std::unique_ptr<CastService> service;

    void SetUp() override
    {
        CastServiceParts parts;
        parts.browsers = [this](const QString &type) {
            EXPECT_EQ(type, QStringLiteral("_googlecast._tcp"));
            auto made = std::make_unique<ScriptedBrowser>();
            made->failInitialise = failInitialise;
            browser = made.get();
            return made;
        };
        parts.sessions = [](CastTarget) -> QCoro::Task<std::unique_ptr<CastSession>> {
            throw CastSessionError("no receiver here");
            co_return std::unique_ptr<CastSession>{};
        };
        parts.clock = &clock;
        service = std::make_unique<CastService>(std::move(parts));
    }
};

TEST_F(CastDiscovery, ListsReceiversInTheOrderFirstResolvedAfterFourSeconds)
{
    const auto result = startPending(service->discover());
    ASSERT_TRUE(browser && browser->browsing);
    browser->found(QStringLiteral("Chromecast-a"));
    browser->found(QStringLiteral("Chromecast-b"));
    EXPECT_EQ(browser->resolveAsked, QStringList({"Chromecast-a", "Chromecast-b"}));

    browser->resolved(QStringLiteral("Chromecast-b"), {"fe80::2", "192.168.1.20"}, {{"fn", ""}, {"md", "Chromecast Ultra"}});
    browser->resolved(QStringLiteral("Chromecast-a"), {"fe80::1"}, {{"fn", "Living Room"}, {"md", "Chromecast"}});
    browser->resolved(QStringLiteral("no-address"), {}, {{"fn", "Nowhere"}});
    browser->resolved(QStringLiteral("Chromecast-c"), {"fe80::3", "10.0.0.3"}, {{"fn", ""}}, 8010);
    // A later answer for the same receiver replaces it where it stands.
    browser->resolved(QStringLiteral("Chromecast-b"), {"192.168.1.21"}, {{"fn", ""}, {"md", "Chromecast Ultra"}});

    clock.advance(3999ms);
    EXPECT_FALSE(result->done);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_TRUE(browser->stopped);
    const QList<CastTarget> expected = {
        {"Chromecast-b", "Chromecast Ultra", "192.168.1.21", 8009},
        {"Chromecast-a", "Living Room", "fe80::1", 8009},
        {"Chromecast-c", "Chromecast-c", "10.0.0.3", 8010},
    };
    EXPECT_EQ(result->value, expected);
}

TEST_F(CastDiscovery, AFailingBrowserStopsBrowsingAndTellsTheCaller)
{
    failInitialise = true;
    const auto result = startPending(service->discover());
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_TRUE(browser->stopped);
    EXPECT_EQ(result->errorText(), QStringLiteral("no interface to browse on"));
}

} // namespace
