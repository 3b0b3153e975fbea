#include "data/sources/cast_service.h"

#include "core/async/ready_latch.h"
#include "core/prefs/preferences_store.h"
#include "data/sources/cast_v2_client.h"
#include "support/category_log.h"
#include "support/fake_cast_receiver.h"
#include "support/pending_task.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

// Generous hang guards for work that is real (TLS over loopback on a busy machine), never a
// measure of anything.
constexpr auto kHangGuard = 60s;

// The defaults describe the live channel that the fixture routes. The item names 7.ts while the
// routes answer for 7.m3u8, so a direct cast of it passes only if the service asks for the
// playlist form of the address.
struct Item
{
    bool live = true;
    QString path = QStringLiteral("/live/u/p/7.ts");
    std::chrono::microseconds startAt{0};
};

// The real Cast client against the fake receiver; the provider is a stand-in whose live
// playlist answers with a redirect to its edge, as panels do.
class CastE2eTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the service goes before the receiver it talks to,
    // the clock it points to and the panel. Keep that order when adding members.
    StandInServer panel;
    FakeClock clock;
    std::unique_ptr<FakeCastReceiver> receiver;
    std::unique_ptr<CastService> service;
    CategoryLog castLog{"zv.cast"};

    void SetUp() override
    {
        // The first address carries the account path, the second the edge's token. Tests tell a
        // resolved load from an unresolved one by which of the two the receiver was given.
        panel.route("GET", QStringLiteral("/live/u/p/7.m3u8"), StandInReply::redirect(302, "/edge/7.m3u8?token=t1"));
        panel.route("GET", QStringLiteral("/edge/7.m3u8"), StandInReply::text("#EXTM3U\n", "application/vnd.apple.mpegurl"));
        CastServiceParts parts;
        // No browser means no discovery: the tests take the target straight from the fake
        // receiver.
        parts.browsers = [](const QString &) -> std::unique_ptr<DnsSdBrowser> { return nullptr; };
        parts.sessions = startCastV2Session;
        parts.relay = makeIdleCastRelay();
        parts.clock = &clock;
        service = std::make_unique<CastService>(std::move(parts));
    }

    // The parts again, with a relay and preferences of the test's own.
    void rebuild(std::unique_ptr<CastRelay> relay, PreferencesStore *prefs)
    {
        // The relay is handed over to the new service, while the preferences stay owned by the
        // caller. The service made in SetUp is replaced, so this has to run before a connect.
        CastServiceParts parts;
        parts.sessions = startCastV2Session;
        parts.relay = std::move(relay);
        parts.prefs = prefs;
        parts.clock = &clock;
        service = std::make_unique<CastService>(std::move(parts));
    }

    // Looping tests call this once per case: the new receiver brings an empty message log and its
    // own target, so counts such as "one LOAD" hold per case.
    void startReceiver(FakeCastScript script = {}) { receiver = std::make_unique<FakeCastReceiver>(std::move(script)); }

    // Needs startReceiver() first, as it reads the receiver's target. It only starts the load and
    // returns, so a test can act while the load is still under way. The empty optional is the
    // subtitle.
    std::shared_ptr<Pending<void>> connect(const Item &item = {})
    {
        return startPending(service->connectAndLoad(receiver->target(), item.live, item.startAt, std::nullopt,
                                                     QStringLiteral("Channel 7"), panel.url(item.path).toString()));
    }

    // False means the hang guard ran out. Callers assert on it before they read the error or the
    // outcome, which mean nothing while the task is pending.
    static bool finished(const std::shared_ptr<Pending<void>> &pending)
    {
        return waitUntil([&] { return pending->done; }, kHangGuard);
    }

    // The receiver's log by type, for the types this service sends itself.
    QStringList sentTypes() const
    {
        // Heartbeat answers such as PONG are left out, so one that lands between two steps cannot
        // upset an exact comparison of the sequence. Repeats and order are kept.
        static const QStringList mine{"CONNECT", "LAUNCH", "LOAD", "STOP", "CLOSE"};
        QStringList types;
        for (const QJsonObject &entry : receiver->log()) {
            const QString type = entry.value(QLatin1String("payload")).toObject().value(QLatin1String("type")).toString();
            if (mine.contains(type))
                types << type;
        }
        return types;
    }

    QJsonObject lastLoad() const
    {
        // With no LOAD logged this gives an empty object, so a check on its fields fails as a
        // plain mismatch instead of reading the last element of an empty list.
        const QList<QJsonObject> loads = receiver->received(QStringLiteral("LOAD"));
        return loads.isEmpty() ? QJsonObject() : loads.last();
    }
};

TEST_F(CastE2eTest, ALiveChannelIsLoadedAsItsResolvedPlaylistAndStoppedOnDisconnect)
{
    startReceiver();
    const auto loading = connect();
    ASSERT_TRUE(finished(loading));
    ASSERT_FALSE(loading->error) << loading->errorText().toStdString();
    EXPECT_EQ(service->connectedDevice(), receiver->target());
    EXPECT_TRUE(service->isConnected());

    // The first CONNECT opens the channel to the device itself, which LAUNCH needs. The second
    // goes to the launched app's own transport, "fake-1", and has to precede the LOAD sent there.
    EXPECT_EQ(sentTypes(), QStringList({"CONNECT", "LAUNCH", "CONNECT", "LOAD"}));
    const QList<QJsonObject> connects = receiver->entries(QStringLiteral("CONNECT"));
    ASSERT_EQ(connects.size(), 2);
    EXPECT_EQ(connects.last().value(QLatin1String("destination")).toString(), QStringLiteral("fake-1"));
    const QJsonObject load = lastLoad();
    const QJsonObject media = load.value(QLatin1String("media")).toObject();
    // The receiver is given the address after the redirect, token included, not the one the item
    // named.
    EXPECT_EQ(media.value(QLatin1String("contentId")).toString(), panel.url(QStringLiteral("/edge/7.m3u8?token=t1")).toString());
    EXPECT_EQ(media.value(QLatin1String("contentType")).toString(), QStringLiteral("application/x-mpegurl"));
    EXPECT_EQ(media.value(QLatin1String("streamType")).toString(), QStringLiteral("LIVE"));
    // The default of -1 makes a missing field fail here; with a default of 0 it would pass for a
    // start at zero.
    EXPECT_EQ(load.value(QLatin1String("currentTime")).toInt(-1), 0);
    EXPECT_EQ(load.value(QLatin1String("autoplay")).toBool(), true);
    EXPECT_EQ(media.value(QLatin1String("metadata")).toObject().value(QLatin1String("title")).toString(), QStringLiteral("Channel 7"));
    // An absent subtitle must leave the key out altogether, not send an empty string.
    EXPECT_FALSE(media.value(QLatin1String("metadata")).toObject().contains(QLatin1String("subtitle")));
    // The log names the stream, never the panel's user and password.
    EXPECT_TRUE(castLog.lines().contains(QString::fromUtf8(
        "ZVCAST LOAD to Living Room live=true relay=false stream=LIVE at=0s type=application/x-mpegurl src=127.0.0.1/…/7.m3u8")))
        << castLog.lines().join('\n').toStdString();
    EXPECT_TRUE(castLog.lines().contains(QStringLiteral("ZVCAST receiver reached PLAYING")));

    receiver->sendPing();
    EXPECT_TRUE(waitUntil([&] { return !receiver->received(QStringLiteral("PONG")).isEmpty(); }, kHangGuard));

    const auto leaving = startPending(service->disconnect());
    ASSERT_TRUE(finished(leaving));
    EXPECT_EQ(service->connectedDevice(), std::nullopt);
    // The disconnect finishing on this side does not mean that the receiver has logged the last
    // messages yet, hence the wait before the log is copied.
    ASSERT_TRUE(waitUntil([&] { return sentTypes().contains(QStringLiteral("CLOSE")); }, kHangGuard));
    const QStringList types = sentTypes();
    // STOP, then only the close of each virtual connection.
    const qsizetype stopAt = types.indexOf(QStringLiteral("STOP"));
    // Guards the slice below: with no STOP the index is -1, and mid(0) would take the whole log.
    // With CONNECT, LAUNCH, CONNECT, LOAD, STOP, CLOSE the index is 4 and the slice starts at 5.
    ASSERT_GE(stopAt, 0);
    const QStringList after = types.mid(stopAt + 1);
    EXPECT_FALSE(after.isEmpty());
    EXPECT_EQ(after.count(QStringLiteral("CLOSE")), after.size()) << after.join(' ').toStdString();
    const QList<QJsonObject> stops = receiver->received(QStringLiteral("STOP"));
    ASSERT_EQ(stops.size(), 1);
    // STOP has to name the media session that the receiver reported for the load, which is 1 for
    // its first.
    EXPECT_EQ(stops.first().value(QLatin1String("mediaSessionId")).toInteger(-1), 1);
}

TEST_F(CastE2eTest, ClosingTheServiceStopsAndClosesAtOnce)
{
    startReceiver();
    ASSERT_TRUE(finished(connect()));
    // As when the container that holds it is disposed: nothing runs after this.
    service.reset();
    // Waiting for CLOSE covers the STOP count too, since STOP is sent ahead of the closes.
    EXPECT_TRUE(waitUntil([&] { return sentTypes().contains(QStringLiteral("CLOSE")); }, kHangGuard));
    EXPECT_EQ(receiver->received(QStringLiteral("STOP")).size(), 1);
}

// Reaches the receiver only once `gate` opens, so a test can act while the session comes up.
QCoro::Task<std::unique_ptr<CastSession>> startOnceOpen(std::shared_ptr<ReadyLatch> gate, std::shared_ptr<bool> asked, CastTarget target)
{
    *asked = true;
    // The flag is set before this suspension, so a test that sees it knows the service is inside
    // the session start. The parameters are taken by value because they must live in the coroutine
    // frame across the wait.
    co_await gate->wait();
    co_return co_await startCastV2Session(std::move(target));
}

TEST_F(CastE2eTest, ADisconnectWhileConnectingWins)
{
    startReceiver();
    const auto gate = std::make_shared<ReadyLatch>();
    const auto asked = std::make_shared<bool>(false);
    CastServiceParts parts;
    parts.sessions = [gate, asked](CastTarget target) { return startOnceOpen(gate, asked, std::move(target)); };
    parts.clock = &clock;
    service = std::make_unique<CastService>(std::move(parts));

    const auto loading = connect();
    // Without this wait the disconnect could run before the service had begun to start a session,
    // which is a different case from the one tested.
    ASSERT_TRUE(waitUntil([&] { return *asked; }, kHangGuard));
    // This returns while the gate is still shut, so a disconnect must not wait for the session
    // being started. The gate then opens, and the session that arrives late has to be dropped.
    runTask(service->disconnect());
    gate->open();
    ASSERT_TRUE(finished(loading));
    EXPECT_EQ(loading->errorText(), QStringLiteral("cast connection closed"));
    EXPECT_EQ(service->connectedDevice(), std::nullopt);
    EXPECT_FALSE(service->isConnected());
    // The late session may have reached the receiver, so its connection must be closed again, and
    // no app launched on it.
    EXPECT_TRUE(waitUntil([&] { return receiver->openConnections() == 0; }, kHangGuard));
    EXPECT_TRUE(receiver->received(QStringLiteral("LAUNCH")).isEmpty());
}

// The real relay on this computer, fed by the panel's live channel: the pattern, paced faster
// than real time so segments come quickly (their lengths come from the stream's clock).
class CastRelayE2eTest : public CastE2eTest
{
protected:
    QTemporaryDir home;
    std::unique_ptr<PreferencesStore> prefs;
    std::shared_ptr<const LiveChannelLog> channel;

    void SetUp() override
    {
        // The base routes stay in use: the relay pulls 7.ts, while a direct cast after a refusal
        // still resolves 7.m3u8. The service built there is replaced at the end of this method.
        CastE2eTest::SetUp();
        const TestMedia &media = TestMedia::shared();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with an unset channel or preferences.
        ASSERT_TRUE(media.ok()) << "ffmpeg could not make the test media";
        StandInChannel pattern;
        pattern.file = media.patternLiveTs;
        // At four times the stream's own rate, ten seconds of channel go out in about two and a
        // half.
        pattern.pacedBytesPerSecond = 4 * media.patternLiveTsBytesPerSecond;
        channel = serveLive(panel, Item{}.path, pattern);
        prefs = std::make_unique<PreferencesStore>(home.filePath(QStringLiteral("preferences.json")));
        // Set before the service is built, so the service finds the relay enabled from its start.
        prefs->setBool(QStringLiteral("cast_relay_enabled"), true);
        // The relay waits on the test's clock, which never moves here: its URL comes with its
        // first segments, never on time.
        CastRelayOptions options;
        options.clock = &clock;
        // This one is the system clock and does move, unlike the test's clock given above.
        options.ioClock = &systemClock();
        rebuild(makeCastRelayWith(std::move(options)), prefs.get());
    }

    static QJsonObject mediaOf(const QJsonObject &load) { return load.value(QLatin1String("media")).toObject(); }
};

TEST_F(CastRelayE2eTest, ALiveChannelGoesThroughTheRelayAndARefusalIsCastDirectOnce)
{
    struct Case
    {
        const char *name;
        // One answer per LOAD, in order. A refusal followed by playing therefore means that the
        // relayed load fails and the direct one succeeds.
        QList<FakeLoadAnswer> answers;
        // The load that played was the direct one.
        bool direct;
    };
    const Case cases[] = {
        {"played relayed", {FakeLoadAnswer::playing}, false},
        {"refused relayed", {FakeLoadAnswer::loadFailed, FakeLoadAnswer::playing}, true},
    };
    // One service goes through both cases, so the second also shows that the relay can start again
    // after a disconnect stopped it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCastScript script;
        script.loads = c.answers;
        // Makes the fake read the stream before it answers; the checks on its fetches below depend
        // on this.
        script.fetchesMedia = true;
        startReceiver(script);
        const auto loading = connect();
        ASSERT_TRUE(finished(loading));
        ASSERT_FALSE(loading->error) << loading->errorText().toStdString() << castLog.lines().join('\n').toStdString();
        EXPECT_EQ(service->connectedDevice(), receiver->target());

        const QList<QJsonObject> loads = receiver->received(QStringLiteral("LOAD"));
        ASSERT_EQ(loads.size(), c.direct ? 2 : 1);
        const QJsonObject relayed = mediaOf(loads.first());
        const QUrl relayUrl(relayed.value(QLatin1String("contentId")).toString());
        EXPECT_EQ(relayUrl.path(), QStringLiteral("/live.m3u8"));
        // The routed address towards a receiver on loopback.
        EXPECT_EQ(relayUrl.host(), QStringLiteral("127.0.0.1"));
        // Relay and panel share the loopback host, so the port is what tells their addresses
        // apart.
        EXPECT_NE(relayUrl.port(), panel.url().port());
        // A live channel is announced as BUFFERED when relayed, and as LIVE when cast direct, as
        // the second case checks.
        EXPECT_EQ(relayed.value(QLatin1String("streamType")).toString(), QStringLiteral("BUFFERED"));
        EXPECT_EQ(relayed.value(QLatin1String("contentType")).toString(), QStringLiteral("application/x-mpegurl"));
        EXPECT_EQ(loads.first().value(QLatin1String("currentTime")).toInt(-1), 0);
        EXPECT_TRUE(castLog.lines().contains(QString::fromUtf8(
            "ZVCAST LOAD to Living Room live=true relay=true stream=BUFFERED at=0s type=application/x-mpegurl src=127.0.0.1/…/live.m3u8")))
            << castLog.lines().join('\n').toStdString();
        // The relay pulled the item's own address: no transcoder here.
        EXPECT_FALSE(panel.requestsTo(Item{}.path).isEmpty());

        // The receiver read the relayed stream before it answered: the playlist, the media
        // playlist it names, two segments.
        const QList<FakeFetch> fetched = receiver->fetches();
        // Guards the indexing below. Entry 0 is the relay's playlist, entry 1 the media playlist,
        // entries 2 and 3 are segments; later fetches are not looked at.
        ASSERT_GE(fetched.size(), 4);
        EXPECT_EQ(fetched[0].url, relayUrl.toString());
        EXPECT_EQ(QUrl(fetched[1].url).path(), QStringLiteral("/media.m3u8"));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(fetched[i].url.toStdString());
            EXPECT_EQ(fetched[i].status, 200);
            EXPECT_GT(fetched[i].bytes, 0);
            if (i >= 2) {
                EXPECT_EQ(QUrl(fetched[i].url).host(), relayUrl.host());
                EXPECT_TRUE(QUrl(fetched[i].url).path().endsWith(QLatin1String(".ts")));
            }
        }

        if (c.direct) {
            const QJsonObject direct = mediaOf(loads.last());
            EXPECT_EQ(direct.value(QLatin1String("contentId")).toString(), panel.url(QStringLiteral("/edge/7.m3u8?token=t1")).toString());
            EXPECT_EQ(direct.value(QLatin1String("streamType")).toString(), QStringLiteral("LIVE"));
            EXPECT_TRUE(castLog.lines().contains(
                QString::fromUtf8("ZVCAST relay stream refused (LOAD_FAILED bad) — casting the source direct")));
            // The relay is already stopped here, before any disconnect, because the direct cast no
            // longer needs it.
            EXPECT_FALSE(service->relay().isRunning());
        } else {
            EXPECT_TRUE(service->relay().isRunning());
        }
        // Casting ends, and so does the relay's pull of the channel.
        runTask(service->disconnect());
        EXPECT_FALSE(service->relay().isRunning());
        // The panel notices a closed connection a little later than the relay reports itself
        // stopped, so this has to wait.
        EXPECT_TRUE(waitUntil([&] {
            const QList<LiveChannelLog::Connection> served = channel->served();
            return std::all_of(served.begin(), served.end(), [](const LiveChannelLog::Connection &x) { return x.ended; });
        }, kHangGuard));
    }
}

TEST_F(CastRelayE2eTest, ADisconnectWhileTheRelayWaitsForItsFirstSegmentsEndsItsPull)
{
    // A channel that sends a few packets, then holds.
    const auto hold = std::make_shared<StandInGate>();
    StandInChannel stalled;
    stalled.file = TestMedia::shared().patternLiveTs;
    stalled.pacedBytesPerSecond = 4 * TestMedia::shared().patternLiveTsBytesPerSecond;
    // Twenty transport stream packets of 188 bytes, 3760 bytes in all: enough to show that the
    // pull began, too little for the segments the relay waits for, so the load stays pending.
    stalled.pauseAfterBytes = 188 * 20;
    stalled.pauseGate = hold;
    // A path of its own gives this channel its own log, so the connection count below starts from
    // zero.
    const Item held{true, QStringLiteral("/live/u/p/8.ts")};
    const auto heldLog = serveLive(panel, held.path, stalled);
    startReceiver();

    const auto loading = connect(held);
    // Once the hold is reached, the relay is known to be connected and starved, which is the
    // moment to disconnect.
    ASSERT_TRUE(waitUntil([&] { return hold->reached(); }, kHangGuard));
    runTask(service->disconnect());
    ASSERT_TRUE(finished(loading));
    EXPECT_EQ(loading->errorText(), QStringLiteral("cast connection closed"));
    EXPECT_FALSE(service->relay().isRunning());
    EXPECT_TRUE(receiver->received(QStringLiteral("LOAD")).isEmpty());
    // The gate is still shut at this point, so the connection's end comes from the relay letting
    // go, not from the channel running on. A count of one also rules out a reconnect.
    EXPECT_TRUE(waitUntil([&] { return heldLog->connections() == 1 && heldLog->served().first().ended; }, kHangGuard));
    hold->open();
}

TEST_F(CastRelayE2eTest, TheOldSessionsEndFailsNothingAfterARefusedRelayStream)
{
    FakeCastScript script;
    // The relayed load is refused and the direct retry gets no answer, which leaves the retry
    // pending so that the test can send the statuses by hand.
    script.loads = {FakeLoadAnswer::idleError, FakeLoadAnswer::silence};
    startReceiver(script);

    const auto loading = connect();
    // Also stops on a finished load, so an early failure shows at once instead of after the whole
    // hang guard.
    ASSERT_TRUE(waitUntil([&] { return receiver->received(QStringLiteral("LOAD")).size() == 2 || loading->done; }, kHangGuard));
    ASSERT_FALSE(loading->done) << loading->errorText().toStdString();
    const QList<QJsonObject> loads = receiver->received(QStringLiteral("LOAD"));
    EXPECT_EQ(QUrl(mediaOf(loads.first()).value(QLatin1String("contentId")).toString()).path(), QStringLiteral("/live.m3u8"));
    EXPECT_FALSE(service->relay().isRunning());
    const QJsonObject direct = mediaOf(loads.last());
    EXPECT_EQ(direct.value(QLatin1String("contentId")).toString(), panel.url(QStringLiteral("/edge/7.m3u8?token=t1")).toString());
    EXPECT_EQ(direct.value(QLatin1String("streamType")).toString(), QStringLiteral("LIVE"));

    // The first media session's end answers the retry's request id, yet names the old session.
    const qint64 retryId = loads.last().value(QLatin1String("requestId")).toInteger();
    // Both statuses sent through this carry the retry's request id, so only the media session id
    // tells the old session from the new one.
    const auto status = [&](qint64 mediaSessionId, const char *state, const char *idleReason) {
        QJsonObject entry{{"mediaSessionId", mediaSessionId}, {"playerState", state}};
        if (idleReason)
            entry.insert(QStringLiteral("idleReason"), idleReason);
        receiver->send(QStringLiteral("urn:x-cast:com.google.cast.media"), QStringLiteral("fake-1"),
                       QJsonObject{{"type", "MEDIA_STATUS"}, {"requestId", retryId}, {"status", QJsonArray{entry}}});
    };
    // Matching on the request id alone would take this for the retry's verdict and fail the load
    // with IDLE/ERROR. It must be passed over, and the PLAYING for session 2 that follows decides.
    status(1, "IDLE", "ERROR");
    status(2, "PLAYING", nullptr);
    ASSERT_TRUE(finished(loading));
    EXPECT_FALSE(loading->error) << loading->errorText().toStdString();
    EXPECT_EQ(service->connectedDevice(), receiver->target());
    EXPECT_TRUE(castLog.lines().contains(QString::fromUtf8("ZVCAST relay stream refused (IDLE/ERROR) — casting the source direct")));
}

TEST_F(CastE2eTest, TheReceiversFirstVerdictDecidesTheLoad)
{
    struct Case
    {
        const char *name;
        FakeLoadAnswer answer;
        // Empty: the load counts as started.
        QString error;
        // Null skips the log check. The log spans all the cases, but the expected lines differ, so
        // no case can pass on a line left by an earlier one.
        const char *logLine;
    };
    const Case cases[] = {
        {"refused", FakeLoadAnswer::loadFailed, "CastLoadException: LOAD_FAILED bad", "ZVCAST load FAILED: LOAD_FAILED bad"},
        {"cancelled", FakeLoadAnswer::loadCancelled, "CastLoadException: LOAD_CANCELLED bad",
         "ZVCAST load FAILED: LOAD_CANCELLED bad"},
        {"idle error", FakeLoadAnswer::idleError, "CastLoadException: IDLE/ERROR", "ZVCAST load FAILED: IDLE/ERROR"},
        // An unsolicited report names request 0, not this load.
        {"unsolicited idle", FakeLoadAnswer::unsolicitedIdleThenPlaying, {}, "ZVCAST receiver reached PLAYING"},
        {"closed", FakeLoadAnswer::closeBeforeStatus, "cast connection closed", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCastScript script;
        script.loads = {c.answer};
        startReceiver(script);
        const auto loading = connect();
        ASSERT_TRUE(finished(loading));
        EXPECT_EQ(loading->errorText(), c.error);
        // Without a relayed stream there is nothing to fall back from, so a refusal is final and
        // no second LOAD goes out.
        EXPECT_EQ(receiver->received(QStringLiteral("LOAD")).size(), 1);
        // A failed load leaves no connected device behind; only a load that counts as started
        // does.
        EXPECT_EQ(service->connectedDevice().has_value(), c.error.isEmpty());
        EXPECT_EQ(service->isConnected(), c.error.isEmpty());
        if (c.logLine) {
            EXPECT_TRUE(castLog.lines().contains(QString::fromUtf8(c.logLine))) << castLog.lines().join('\n').toStdString();
        }
        // Runs after failed loads too, when nothing is connected any more, so a disconnect has to
        // finish in that state as well. The same service then takes the next case.
        runTask(service->disconnect());
    }
}

TEST_F(CastE2eTest, WaitsOnTheClockForAVerdictAndForTheConnection)
{
    struct Case
    {
        const char *name;
        FakeCastScript script;
        // What was sent when the wait began.
        const char *waitsAfter;
        std::chrono::milliseconds limit;
        // Empty when the wait running out still counts as success.
        QString error;
    };
    FakeCastScript silent;
    silent.loads = {FakeLoadAnswer::silence};
    FakeCastScript neverLaunches;
    neverLaunches.launches = false;
    // The two limits end differently: 20s without a verdict on a LOAD goes on as if it had
    // started, while 12s without a launched app is an error.
    const Case cases[] = {
        {"silence", silent, "LOAD", 20s, {}},
        {"never connected", neverLaunches, "LAUNCH", 12s, "no answer from the receiver in 12s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startReceiver(c.script);
        const auto loading = connect();
        ASSERT_TRUE(waitUntil([&] { return !receiver->received(QString::fromUtf8(c.waitsAfter)).isEmpty(); }, kHangGuard));
        // The wait was armed when the message went, before the receiver could see it.
        clock.advance(c.limit - 1ms);
        // Lets anything already due run. Without it the load would look pending merely because
        // nothing had had a chance to finish it. For the silent case the clock stands at 19,999ms
        // of the 20s here.
        spin(50);
        EXPECT_FALSE(loading->done);
        // The last millisecond reaches the limit exactly, so together with the check above this
        // pins the wait to neither less nor more.
        clock.advance(1ms);
        ASSERT_TRUE(finished(loading));
        EXPECT_EQ(loading->errorText(), c.error);
        if (c.error.isEmpty()) {
            EXPECT_EQ(service->connectedDevice(), receiver->target());
            EXPECT_TRUE(castLog.lines().contains(QString::fromUtf8("ZVCAST no verdict in 20s — proceeding anyway")));
        } else {
            // It had disconnected before it failed.
            EXPECT_EQ(service->connectedDevice(), std::nullopt);
            EXPECT_FALSE(service->isConnected());
            EXPECT_TRUE(waitUntil([&] { return receiver->openConnections() == 0; }, kHangGuard));
        }
        runTask(service->disconnect());
    }
}

TEST_F(CastE2eTest, AFilmResumesWhereItWasLeftAsABufferedStream)
{
    startReceiver();
    const Item film{false, QStringLiteral("/movie/u/p/12.mkv"), 95'700ms};
    const auto loading = connect(film);
    ASSERT_TRUE(finished(loading));
    ASSERT_FALSE(loading->error) << loading->errorText().toStdString();
    const QJsonObject load = lastLoad();
    const QJsonObject media = load.value(QLatin1String("media")).toObject();
    // The position is cut to whole seconds, not rounded: 95,700ms is sent as 95, where rounding
    // would give 96.
    EXPECT_EQ(load.value(QLatin1String("currentTime")).toInt(-1), 95);
    EXPECT_EQ(media.value(QLatin1String("streamType")).toString(), QStringLiteral("BUFFERED"));
    EXPECT_EQ(media.value(QLatin1String("contentType")).toString(), QStringLiteral("video/x-matroska"));
    // On-demand items go as they are: nothing asked of the provider.
    EXPECT_EQ(media.value(QLatin1String("contentId")).toString(), panel.url(film.path).toString());
    // Contrast with a live channel, whose playlist is requested from the provider first to follow
    // its redirect.
    EXPECT_EQ(panel.requestCount(), 0);
}

TEST_F(CastE2eTest, CastMediaTellsWhetherTheConnectedReceiverTookTheItem)
{
    FakeCastScript script;
    // Used up in order: connect() takes the first answer, 13.mp4 the second, and 14.mp4 the
    // refusal.
    script.loads = {FakeLoadAnswer::playing, FakeLoadAnswer::playing, FakeLoadAnswer::loadFailed};
    startReceiver(script);
    ASSERT_TRUE(finished(connect()));
    ASSERT_TRUE(service->isConnected());

    const auto cast = [&](QString url) {
        // The third argument is the subtitle and the fourth the title. The padding is trimmed from
        // the first, and the blank title falls back to the application's name.
        const auto pending = startPending(service->castMedia(false, 0s, QStringLiteral(" Season 1 "), QStringLiteral("  "), url));
        // EXPECT, because the ASSERT macros return without a value and this lambda returns a bool.
        EXPECT_TRUE(waitUntil([&] { return pending->done; }, kHangGuard));
        // A task that ended without a value counts as not taken.
        return pending->value.value_or(false);
    };
    EXPECT_TRUE(cast(panel.url(QStringLiteral("/movie/u/p/13.mp4")).toString()));
    const QJsonObject metadata = lastLoad().value(QLatin1String("media")).toObject().value(QLatin1String("metadata")).toObject();
    EXPECT_EQ(metadata.value(QLatin1String("title")).toString(), QStringLiteral("ZelvoView"));
    EXPECT_EQ(metadata.value(QLatin1String("subtitle")).toString(), QStringLiteral("Season 1"));

    EXPECT_FALSE(cast(panel.url(QStringLiteral("/movie/u/p/14.mp4")).toString()));
    // Counted after the refusal, so the comparison below sees only what the local file might have
    // added.
    const int loads = receiver->received(QStringLiteral("LOAD")).size();
    // Local files never go to the receiver.
    EXPECT_FALSE(cast(QStringLiteral("file:///home/u/Videos/film.mkv")));
    EXPECT_EQ(receiver->received(QStringLiteral("LOAD")).size(), loads);

    // Once the receiver ended the session, nothing is cast.
    receiver->closeConnections();
    // The service learns of the receiver's close through the connection, so a cast made before
    // this wait could still find the session open.
    ASSERT_TRUE(waitUntil([&] { return !service->isConnected(); }, kHangGuard));
    EXPECT_FALSE(cast(panel.url(QStringLiteral("/movie/u/p/15.mp4")).toString()));
}

} // namespace
