// The Network page's speed test against a loopback download server and the service stand-in.

#include "features/settings/connection_section.h"

#include "../../state/app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "state/heartbeat.h"
#include "state/cast_relay_flag.h"
#include "support/maker_service_standin.h"
#include "support/stand_in_server.h"

#include <atomic>

namespace zv::test {
namespace {

// Compared as text with the bytes value of a request. Requests that carry this value are download
// rounds, others on the same path count as latency probes.
constexpr char kRound[] = "25000000";

class ConnectionSectionTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        // The first round brings the whole body once the test moved the clock to 1 s; the
        // second ends empty after 6 s, so the rate is the first round's bytes over one second.
        m_speed.route("GET", QStringLiteral("/__down"), [this](const StandInRequest &request) {
            // Probes are answered before the failure flag is looked at, so m_downFails breaks the
            // download rounds and leaves the latency part working.
            if (request.queryValue(QStringLiteral("bytes")) != QLatin1String(kRound))
                return StandInReply::text({});
            if (m_downFails)
                return StandInReply::withStatus(503);
            // The counter is raised as it is read: the first round sees 0 and gets the body, later
            // ones get an empty reply. A refused round returns earlier and is not counted.
            StandInReply reply = StandInReply::text(m_rounds++ == 0 ? QByteArray(m_firstRoundBytes, 'x') : QByteArray(),
                                                    "application/octet-stream");
            // The delayed head leaves time to move the fake clock between the arrival of a request
            // and its reply. Without it the body could be in before the clock had moved, and the
            // round would have taken no time.
            reply.headDelayMs = 300;
            return reply;
        });
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    std::vector<Override> extraOverrides() override
    {
        SpeedTestOptions speed;
        speed.serviceUrl = m_speed.url(QStringLiteral("/"));
        speed.clock = &m_clock;
        return {speedTestServiceProvider.overrideWithValue(std::make_shared<SpeedTestService>(speed))};
    }

    std::unique_ptr<ConnectionSectionState> page()
    {
        auto made = std::make_unique<ConnectionSectionState>();
        // Attaching ties the section to the test's container. Destroying the returned pointer is
        // how tests close the page.
        made->attach(c());
        return made;
    }
    int roundsAsked() const
    {
        int n = 0;
        // Counts what the server recorded and not m_rounds, which does not rise for rounds
        // answered with 503.
        for (const StandInRequest &r : m_speed.requestsTo(QStringLiteral("/__down")))
            n += r.queryValue(QStringLiteral("bytes")) == QLatin1String(kRound) ? 1 : 0;
        return n;
    }
    int latencyProbes() const { return int(m_speed.requestsTo(QStringLiteral("/__down")).size()) - roundsAsked(); }
    // Moves the fake clock as each round arrives.
    void driveRounds()
    {
        ASSERT_TRUE(waitUntil([&] { return roundsAsked() >= 1; }));
        m_clock.advanceMs(1000);
        // The second request proves that the first round is over, so the next 5 s fall into round
        // two. Together the steps put the clock 6 s past the start.
        ASSERT_TRUE(waitUntil([&] { return roundsAsked() >= 2; }));
        m_clock.advanceMs(5000);
    }
    QList<QJsonObject> beats() const
    {
        QList<QJsonObject> out;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("heartbeat")))
            out.append(call.json());
        return out;
    }

    FakeClock m_clock{1'700'000'000'000};
    MakerServiceStandIn m_service;
    StandInServer m_speed;
    std::atomic<int> m_rounds{0};
    std::atomic<bool> m_downFails{false};
    // 47.3 megabits.
    qint64 m_firstRoundBytes = 5'912'500;
};

TEST(SpeedVerdict, ThresholdsAndBar)
{
    // Each limit belongs to the better verdict: 25.0 is excellent and 24.9 good, 10.0 good and 9.9
    // fair, 5.0 fair and 4.9 poor.
    const struct
    {
        double mbps;
        const char *key;
    } cases[] = {{25.0, "speed_excellent"}, {24.9, "speed_good"}, {10.0, "speed_good"}, {9.9, "speed_fair"},
                 {5.0, "speed_fair"},       {4.9, "speed_poor"},  {0.0, "speed_poor"}};
    for (const auto &c : cases)
        EXPECT_EQ(speedVerdictKey(c.mbps), QLatin1String(c.key)) << c.mbps;
    // Both values fit a bar that is full at 50: 12.5 / 50 is 0.25, while 75 would give 1.5 and is
    // held at 1.
    EXPECT_DOUBLE_EQ(speedBarFill(75), 1.0);
    EXPECT_DOUBLE_EQ(speedBarFill(12.5), 0.25);
}

TEST_F(ConnectionSectionTest, AResultIsShownKeptAndSentInKilobits)
{
    auto section = page();
    EXPECT_FALSE(section->hasResult());
    EXPECT_EQ(section->speedText(), QStringLiteral("—"));
    EXPECT_EQ(section->latencyText(), QStringLiteral(" —"));

    section->runTest();
    section->runTest();
    EXPECT_TRUE(section->testing());
    driveRounds();
    ASSERT_TRUE(waitUntil([&] { return !section->testing(); }));

    // One run sends two probes, so a second run started by the second press would show up as more
    // than 2.
    EXPECT_EQ(latencyProbes(), 2) << "a second press while testing starts nothing";
    // 5,912,500 bytes are 47,300,000 bits, brought in one second of fake time, so 47.3 megabits
    // per second and 47300 in the heartbeat's kilobits.
    EXPECT_EQ(section->speedText(), QStringLiteral("47.3"));
    EXPECT_EQ(section->verdictKey(), QStringLiteral("speed_excellent"));
    // The clock stands still while the probes are out, so the measured latency is exactly 0.
    EXPECT_EQ(section->latencyText(), QStringLiteral(" 0 ms"));
    // The heartbeat is a request of its own and may arrive after the test is marked finished, so
    // it is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return beats().size() == 1; }));
    EXPECT_EQ(beats().first().value(QStringLiteral("down_kbps")).toInteger(), 47300);
    EXPECT_EQ(beats().first().value(QStringLiteral("rtt_ms")).toInteger(), 0);

    // The first section is destroyed before a new one is made, so the value must come from the
    // container and not from the page.
    section.reset();
    EXPECT_EQ(page()->speedText(), QStringLiteral("47.3")) << "the result outlives the page for the run";
}

TEST_F(ConnectionSectionTest, ClosingThePageDuringATestStoresAndSendsNothing)
{
    auto section = page();
    section->runTest();
    ASSERT_TRUE(waitUntil([&] { return roundsAsked() >= 1; }));
    // The page goes while the first round is unanswered. The measuring itself runs on, as the
    // second round still arrives, and its result then has no page to report to.
    section.reset();
    m_clock.advanceMs(1000);
    ASSERT_TRUE(waitUntil([&] { return roundsAsked() >= 2; }));
    m_clock.advanceMs(5000);
    // Real time passes here, longer than the 300 ms the second reply is held back, so a stored
    // result or a heartbeat would have had time to appear.
    spin(800);
    EXPECT_FALSE(c().read(connStatsProvider).has_value());
    EXPECT_TRUE(beats().isEmpty());
}

TEST_F(ConnectionSectionTest, AFailedDownloadSaysSoAndKeepsThePreviousResult)
{
    c().set(connStatsProvider, std::optional<SpeedResult>(SpeedResult{12.5, 40}));
    m_downFails = true;
    auto section = page();
    QStringList notices;
    QObject::connect(section.get(), &ConnectionSectionState::notice, [&](const QString &key) { notices.append(key); });
    section->runTest();
    // No clock steps are needed, as the 503 ends the run without a timed download.
    ASSERT_TRUE(waitUntil([&] { return !section->testing(); }));
    EXPECT_EQ(notices, QStringList{QStringLiteral("speed_measure_failed")});
    EXPECT_EQ(section->speedText(), QStringLiteral("12.5"));
    EXPECT_EQ(section->latencyText(), QStringLiteral(" 40 ms"));
    spin(100);
    EXPECT_TRUE(beats().isEmpty());
}

TEST_F(ConnectionSectionTest, TheCastRelaySwitchIsStored)
{
    auto section = page();
    EXPECT_FALSE(section->castRelay());
    section->setCastRelay(true);
    EXPECT_TRUE(section->castRelay());
    // Reads the preference itself, because the getter alone would not show that the switch was
    // saved. The optional also tells a stored value from a missing key.
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("cast_relay_enabled")), std::optional<bool>(true));
}

} // namespace
} // namespace zv::test
