#include "data/sources/speed_test.h"

#include "core/async/clock.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_ca.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::StandInReply;
using test::StandInRequest;

// The speed-test endpoint: "/__down?bytes=N". Each test scripts the two kinds of request.
class SpeedTestTest : public ::testing::Test
{
protected:
    void serve(StandInReply zeroBytes, StandInReply download) { serve(m_server, zeroBytes, download); }
    void serve(test::StandInServer &server, StandInReply zeroBytes, StandInReply download)
    {
        server.route("GET", QStringLiteral("/__down"), [zeroBytes, download](const StandInRequest &request) {
            return request.queryValue(QStringLiteral("bytes")) == QLatin1String("0") ? zeroBytes : download;
        });
    }
    int downloads() const { return downloads(m_server); }
    static int downloads(const test::StandInServer &server)
    {
        int n = 0;
        for (const auto &r : server.requestsTo(QStringLiteral("/__down")))
            n += r.queryValue(QStringLiteral("bytes")) == QLatin1String("25000000") ? 1 : 0;
        return n;
    }
    SpeedTestService service() { return service(m_server); }
    SpeedTestService service(const test::StandInServer &server)
    {
        SpeedTestOptions options;
        options.serviceUrl = server.url(QStringLiteral("/"));
        options.clock = &m_clock;
        options.extraCaCertificates = {test::TestCa::shared().caCertificate()};
        return SpeedTestService(options);
    }
    // Moves fake time on in small steps while the stand-in works in real time.
    std::optional<SpeedResult> driveToEnd(QCoro::Task<std::optional<SpeedResult>> task, int stepMs)
    {
        while (!task.isReady()) {
            test::spin(5);
            m_clock.advanceMs(stepMs);
        }
        return test::runTask(std::move(task));
    }

    FakeClock m_clock{1'700'000'000'000};
    test::StandInServer m_server;
    test::StandInServer m_tls{test::StandInServer::Transport::Tls};
};

TEST_F(SpeedTestTest, ChunksAfterSixSecondsCountOnceAndNothingBeforeTheCutOffGivesNoResult)
{
    // The body stops before its last 100 bytes, which come only after 6.1 s: they are counted, and the
    // rate runs over their arrival time. How the transport splits the early part does not matter, as all
    // of it is in before the clock moves; the late bytes are few enough to arrive in one piece.
    StandInReply late = StandInReply::text(QByteArray(61'100, 'x'), "application/octet-stream");
    late.stallAt = 61'000;
    late.stallMs = 1500;
    serve(StandInReply::text({}), late);
    const SpeedTestService speed = service();
    auto measuring = speed.measure();
    ASSERT_TRUE(test::waitUntil([&] { return downloads() == 1; }));
    test::spin(500);
    m_clock.advanceMs(6100);
    const std::optional<SpeedResult> result = test::runTask(std::move(measuring));
    ASSERT_TRUE(result.has_value()); // without the late bytes the last chunk would be at 0 s: no result
    EXPECT_EQ(result->mbps, 0.1); // 61,100 bytes × 8 over 6.1 s
    EXPECT_EQ(result->latencyMs, 0);
    EXPECT_EQ(downloads(), 1);

    // Nothing at all before 6.25 s: no result.
    m_server.clearRecords();
    StandInReply silent = StandInReply::text(QByteArray(1000, 'x'), "application/octet-stream");
    silent.stallAt = 0;
    silent.stallMs = test::kForever;
    serve(StandInReply::text({}), silent);
    auto empty = speed.measure();
    ASSERT_TRUE(test::waitUntil([&] { return downloads() == 1; }));
    m_clock.advanceMs(6249);
    test::spin(50);
    EXPECT_FALSE(empty.isReady());
    m_clock.advanceMs(1);
    EXPECT_EQ(test::runTask(std::move(empty)), std::nullopt);
}

TEST_F(SpeedTestTest, RoundsAddUpAndALatencyTimeOutOnlyLeavesTheLatencyOut)
{
    StandInReply never = StandInReply::text({});
    never.headDelayMs = test::kForever;
    StandInReply download = StandInReply::text(QByteArray(400'000, 'x'), "application/octet-stream");
    download.slowChunkBytes = 100'000;
    download.slowIntervalMs = 10;
    serve(m_tls, never, download);

    const std::optional<SpeedResult> result = driveToEnd(service(m_tls).measure(), 100);

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->latencyMs, std::nullopt);
    EXPECT_GT(result->mbps, 0.0);
    EXPECT_GE(downloads(m_tls), 2); // a body that ends early makes room for another round
}

TEST_F(SpeedTestTest, ADownloadThatIsNotOkGivesNoResultEvenWithALatency)
{
    const struct
    {
        const char *name;
        StandInReply download;
    } cases[] = {
        {"server error", StandInReply::withStatus(500, "no")},
        {"partial content", StandInReply::withStatus(206, "partial")},
        {"reset before the head", [] {
             StandInReply r;
             r.fault = StandInReply::Fault::ResetBeforeHead;
             return r;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        serve(StandInReply::text({}), c.download);
        EXPECT_EQ(test::runTask(service().measure()), std::nullopt);
    }
    // The latency itself was measured: both of its requests went out, the second timed.
    EXPECT_GE(m_server.requestsTo(QStringLiteral("/__down")).size(), 3 * 3);
}

TEST(SpeedResult, RoundingAndKilobits)
{
    const struct
    {
        double rate;
        double rounded;
        qint64 kbps;
    } cases[] = {{47.26, 47.3, 47'300}, {47.24, 47.2, 47'200}, {0.04, 0.0, 0}, {123.0, 123.0, 123'000}, {9.96, 10.0, 10'000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        const double rounded = SpeedTestService::roundToOneDecimal(c.rate);
        EXPECT_EQ(rounded, c.rounded);
        EXPECT_EQ((SpeedResult{rounded, 12}).downKbps(), c.kbps);
    }
    EXPECT_EQ((SpeedResult{0.4567, std::nullopt}).downKbps(), 457);
}

} // namespace
} // namespace zv
