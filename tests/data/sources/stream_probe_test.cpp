#include "data/sources/stream_probe.h"

#include "core/async/clock.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::StandInReply;

class StreamProbeTest : public ::testing::Test
{
protected:
    ProbeVerdict probe(const QString &url) { return test::runTask(m_probe.probeStream(url)); }

    // The probe is given the clock's address, so the clock is declared first: members are
    // destroyed in reverse order, and the probe goes before the clock it points to.
    FakeClock m_clock{1'700'000'000'000};
    test::StandInServer m_server;
    StreamProbe m_probe{StreamProbeOptions{&m_clock, {}}};
};

TEST_F(StreamProbeTest, TheAnswerToATwoByteRangeDecidesTheVerdict)
{
    m_server.route("GET", QStringLiteral("/ok"), StandInReply::text("ok"));
    m_server.route("GET", QStringLiteral("/partial"), StandInReply::withStatus(206, "ok"));
    m_server.route("GET", QStringLiteral("/gone"), StandInReply::withStatus(410));
    m_server.route("GET", QStringLiteral("/forbidden"), StandInReply::withStatus(403));
    m_server.route("GET", QStringLiteral("/broken"), StandInReply::withStatus(500));
    // /hop/<n> redirects n more times, then answers 200.
    m_server.route("GET", QStringLiteral("/hop/"), [](const test::StandInRequest &request) {
        // mid(5) drops the five characters of "/hop/". From /hop/5 the counter runs 5, 4, 3, 2, 1,
        // 0, which is five redirects and then the 200.
        const int left = request.path.mid(5).toInt();
        return left == 0 ? StandInReply::text("end")
                         : StandInReply::redirect(302, "/hop/" + QByteArray::number(left - 1));
    }, test::StandInServer::PathMatch::Prefix);

    const struct
    {
        QString url;
        ProbeVerdict expected;
    } cases[] = {
        {m_server.url(QStringLiteral("/ok")).toString(), ProbeVerdict::alive},
        {m_server.url(QStringLiteral("/partial")).toString(), ProbeVerdict::alive},
        {m_server.url(QStringLiteral("/hop/5")).toString(), ProbeVerdict::alive},
        {m_server.url(QStringLiteral("/hop/6")).toString(), ProbeVerdict::unknown}, // more than five redirects
        {m_server.url(QStringLiteral("/nothing-here")).toString(), ProbeVerdict::dead},
        {m_server.url(QStringLiteral("/gone")).toString(), ProbeVerdict::dead},
        {m_server.url(QStringLiteral("/forbidden")).toString(), ProbeVerdict::unknown},
        {m_server.url(QStringLiteral("/broken")).toString(), ProbeVerdict::unknown},
        {QStringLiteral("http://127.0.0.1:9/closed"), ProbeVerdict::unknown},
        {QStringLiteral("rtmp://127.0.0.1/live"), ProbeVerdict::unknown},
        {QStringLiteral("not a url at all"), ProbeVerdict::unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_STREQ(probeVerdictName(probe(c.url)), probeVerdictName(c.expected));
    }

    const auto requests = m_server.requestsTo(QStringLiteral("/ok"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().headers.value("User-Agent"), "VLC/3.0.20 LibVLC/3.0.20");
    EXPECT_EQ(requests.first().headers.value("Range"), "bytes=0-1");
    EXPECT_EQ(requests.first().headers.value("Accept"), "*/*");
}

TEST_F(StreamProbeTest, AHeadThatTakesOverThreeSecondsIsUnknown)
{
    // The head is held back for good, so the verdict can come from nothing but the probe's own
    // deadline.
    StandInReply silent = StandInReply::text("late");
    silent.headDelayMs = test::kForever;
    m_server.route("GET", QStringLiteral("/silent"), silent);

    auto probing = m_probe.probeStream(m_server.url(QStringLiteral("/silent")).toString());
    // The clock stands still until the request has arrived; moved earlier, the 2999 ms could pass
    // before the probe had begun to wait.
    ASSERT_TRUE(test::waitUntil([&] { return m_server.requestCount() == 1; }));
    m_clock.advanceMs(2999);
    // Gives a deadline that fires too early the chance to show itself before the task is checked.
    test::spin(20);
    EXPECT_FALSE(probing.isReady());
    m_clock.advanceMs(1);
    EXPECT_EQ(test::runTask(std::move(probing)), ProbeVerdict::unknown);
}

TEST_F(StreamProbeTest, AVerdictIsRememberedForFifteenMinutes)
{
    // The two answers differ, so a changed verdict proves that the server was asked again.
    m_server.routeSequence("GET", QStringLiteral("/live.ts"), {StandInReply::withStatus(404), StandInReply::text("ok")});
    const QString url = m_server.url(QStringLiteral("/live.ts")).toString();

    EXPECT_EQ(probe(url), ProbeVerdict::dead);
    // Fifteen minutes are 900,000 ms: at 899,999 the old verdict still holds, and one more
    // millisecond ends it.
    m_clock.advanceMs(899'999);
    EXPECT_EQ(probe(url), ProbeVerdict::dead);
    EXPECT_EQ(m_server.requestCount(), 1);

    m_clock.advanceMs(1);
    EXPECT_EQ(probe(url), ProbeVerdict::alive);
    EXPECT_EQ(m_server.requestCount(), 2);
    // The exact text is the key: another spelling of the same URL is probed on its own.
    EXPECT_EQ(probe(url + QStringLiteral("?")), ProbeVerdict::alive);
    EXPECT_EQ(m_server.requestCount(), 3);
}

} // namespace
} // namespace zv
