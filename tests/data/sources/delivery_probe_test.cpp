#include "data/sources/delivery_probe.h"

#include "core/async/clock.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::StandInReply;
using test::StandInServer;

// Made-up host names reach the loopback stand-ins through the injected resolver, so the
// probe's own loopback rule does not skip them.
class DeliveryProbeTest : public ::testing::Test
{
protected:
    DeliveryProbeTest()
    {
        DeliveryProbeOptions options;
        options.clock = &m_clock;
        options.resolver = [this](QString host) -> QCoro::Task<HostLookup> {
            // Counted before anything else, so a test can prove that a target was turned away
            // without even a name lookup.
            ++m_lookups;
            if (host == QLatin1String("slow.test"))
                co_await m_clock.sleepMs(2401);
            if (host == QLatin1String("cdn.test") || host == QLatin1String("other.test") || host == QLatin1String("slow.test"))
                co_return HostLookup{true, QHostAddress(QHostAddress::LocalHost)};
            // A default HostLookup stands for a name that does not resolve.
            co_return HostLookup{};
        };
        m_probe = std::make_unique<DeliveryProbe>(options);
    }

    QString url(const QString &path, const StandInServer &server) const
    {
        return QStringLiteral("%1://cdn.test:%2%3")
            .arg(server.url().scheme())
            .arg(server.port())
            .arg(path);
    }
    QString url(const QString &path) const { return url(path, m_server); }

    DeliveryVerdict probe(const QString &target) { return test::runTask(m_probe->probeDelivery(target)); }
    QString failure() const { return m_probe->lastDeliveryFailure().value_or(QStringLiteral("<none>")); }

    FakeClock m_clock{1'700'000'000'000};
    StandInServer m_server;
    int m_lookups = 0;
    // Declared after the clock and the server, so it is destroyed before them; the probe holds a
    // pointer to the clock.
    std::unique_ptr<DeliveryProbe> m_probe;
};

TEST_F(DeliveryProbeTest, OtherSchemesCapitalsAndLoopbackHostsAreNotProbed)
{
    // The two capitalised schemes show that the scheme is compared with its case, and the last two
    // entries have no host to look up. A skipped target counts as unknown but leaves no failure
    // behind.
    const char *urls[] = {
        "rtmp://cdn.test/live/1",
        "udp://@239.0.0.1:1234",
        "HTTP://cdn.test/live.ts",
        "Https://cdn.test/live.ts",
        "http://localhost:8080/live.ts",
        "http://127.0.0.5:8080/live.ts",
        "http://[::1]:8080/live.ts",
        "http://",
        "https:///path-only",
    };
    for (const char *u : urls) {
        SCOPED_TRACE(u);
        EXPECT_EQ(probe(QString::fromLatin1(u)), DeliveryVerdict::unknown);
    }
    EXPECT_EQ(m_lookups, 0);
    EXPECT_EQ(m_server.requestCount(), 0);
    EXPECT_EQ(m_probe->lastDeliveryFailure(), std::nullopt);
}

TEST_F(DeliveryProbeTest, AnyAnswerWithinTwoRedirectsIsReachable)
{
    const QByteArray absolute = QStringLiteral("http://cdn.test:%1/ok").arg(m_server.port()).toUtf8();
    m_server.route("GET", QStringLiteral("/ok"), StandInReply::text(QByteArray(4096, 'x')));
    m_server.route("GET", QStringLiteral("/broken"), StandInReply::withStatus(500));
    m_server.route("GET", QStringLiteral("/r1"), StandInReply::redirect(302, absolute));
    m_server.route("GET", QStringLiteral("/r2a"), StandInReply::redirect(301, "/r2b"));
    // A relative target without a leading slash, which resolves to /missing. That path has no
    // route, so the chain ends in a 404 as its third request and still counts as reachable.
    m_server.route("GET", QStringLiteral("/r2b"), StandInReply::redirect(307, "missing"));
    m_server.route("GET", QStringLiteral("/r3a"), StandInReply::redirect(302, "/r3b"));
    m_server.route("GET", QStringLiteral("/r3b"), StandInReply::redirect(302, "/r3c"));
    m_server.route("GET", QStringLiteral("/r3c"), StandInReply::redirect(302, "/ok"));
    // A redirect status without a target: there is nowhere to go on to, so the probe can't tell.
    m_server.route("GET", QStringLiteral("/nowhere"), StandInReply::withStatus(302));
    m_server.route("GET", QStringLiteral("/elsewhere"), StandInReply::redirect(302, "ftp://cdn.test/file"));

    const struct
    {
        const char *path;
        DeliveryVerdict expected;
    } cases[] = {
        {"/ok", DeliveryVerdict::reachable},
        {"/missing", DeliveryVerdict::reachable}, // 404 is an answer
        {"/broken", DeliveryVerdict::reachable},
        {"/r1", DeliveryVerdict::reachable},
        {"/r2a", DeliveryVerdict::reachable},
        {"/r3a", DeliveryVerdict::unknown}, // the third request was a redirect too
        {"/nowhere", DeliveryVerdict::unknown},
        {"/elsewhere", DeliveryVerdict::unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(deliveryVerdictName(probe(url(QString::fromLatin1(c.path)))), deliveryVerdictName(c.expected));
        // Holds for the unknown cases too: running out of redirects, or being sent to another
        // scheme, is not recorded as a delivery failure.
        EXPECT_EQ(m_probe->lastDeliveryFailure(), std::nullopt);
    }
    // Earlier cases walked the same routes, so the records are cleared to let the count cover this
    // one probe.
    m_server.clearRecords();
    EXPECT_EQ(probe(url(QStringLiteral("/r3a"))), DeliveryVerdict::unknown);
    EXPECT_EQ(m_server.requestCount(), 3); // the chain stops after the third request
    m_server.clearRecords();
    EXPECT_EQ(probe(url(QStringLiteral("/r1"))), DeliveryVerdict::reachable);
    const auto requests = m_server.requestsTo(QStringLiteral("/ok"));
    ASSERT_FALSE(requests.isEmpty());
    // The probe asks for the first 1024 bytes, so a live stream or a large file is not downloaded
    // just to see whether it answers.
    EXPECT_EQ(requests.first().headers.value("range"), "bytes=0-1023");
    // The connection goes to the loopback address that the resolver gave, but the server must
    // still see the original name, or a host that serves several names could answer for the wrong
    // one.
    EXPECT_EQ(requests.first().headers.value("Host"), QStringLiteral("cdn.test:%1").arg(m_server.port()).toUtf8());
}

TEST_F(DeliveryProbeTest, FailuresAreBlockedOrUnknownWithTheirReason)
{
    StandInServer tls(StandInServer::Transport::Tls);
    tls.route("GET", QStringLiteral("/ok"), StandInReply::text("ok"));
    // Accepts the connection and drops it before a status line, so the fault lies after the
    // connect and before an answer.
    StandInReply reset;
    reset.fault = StandInReply::Fault::ResetBeforeHead;
    m_server.route("GET", QStringLiteral("/reset"), reset);

    const struct
    {
        const char *name;
        QString url;
        DeliveryVerdict expected;
        // Compared as a prefix. The reset case gives just the host part, so its system-dependent
        // wording is not pinned down.
        QString failure;
    } cases[] = {
        {"refused", QStringLiteral("http://cdn.test:9/live.ts"), DeliveryVerdict::blocked,
         QStringLiteral("delivery cdn.test: Connection refused")},
        {"reset", url(QStringLiteral("/reset")), DeliveryVerdict::blocked, QStringLiteral("delivery cdn.test: ")},
        {"untrusted certificate", url(QStringLiteral("/ok"), tls), DeliveryVerdict::blocked,
         QStringLiteral("delivery cdn.test: tls")},
        {"name that does not resolve", QStringLiteral("http://nowhere.test/live.ts"), DeliveryVerdict::unknown,
         QStringLiteral("delivery nowhere.test: dns")},
    };
    // A name that does not resolve is unknown, while a connection that is refused, reset or fails
    // its TLS check is blocked.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(deliveryVerdictName(probe(c.url)), deliveryVerdictName(c.expected));
        EXPECT_TRUE(failure().startsWith(c.failure)) << failure().toStdString();
    }
    EXPECT_NE(failure(), QStringLiteral("delivery nowhere.test: "));
}

TEST_F(DeliveryProbeTest, SlowLookupsAndSilentHostsRunOutOfTime)
{
    auto lookup = m_probe->probeDelivery(QStringLiteral("http://slow.test/live.ts"));
    // The lookup has started by now and waits on the fake clock. At 2400 ms it is still one
    // millisecond short, and the probe's own limit ends it.
    m_clock.advanceMs(2400);
    EXPECT_EQ(test::runTask(std::move(lookup)), DeliveryVerdict::unknown);
    EXPECT_EQ(failure(), QStringLiteral("delivery slow.test: dns"));

    StandInReply silent = StandInReply::text("late");
    silent.headDelayMs = test::kForever;
    m_server.route("GET", QStringLiteral("/silent"), silent);
    auto head = m_probe->probeDelivery(url(QStringLiteral("/silent")));
    // The request travels over a real socket. Advancing the clock before it arrived would test a
    // limit on an earlier phase instead of the wait for the response head.
    ASSERT_TRUE(test::waitUntil([&] { return m_server.requestCount() == 1; }));
    m_clock.advanceMs(6000);
    // A silent host is blocked, unlike the slow lookup above: here a connection was made and the
    // request delivered, yet no answer came.
    EXPECT_EQ(test::runTask(std::move(head)), DeliveryVerdict::blocked);
    EXPECT_EQ(failure(), QStringLiteral("delivery cdn.test: timed out"));
}

TEST_F(DeliveryProbeTest, AReachableAnswerClearsAnEarlierFailure)
{
    m_server.route("GET", QStringLiteral("/ok"), StandInReply::text("ok"));
    // Redirects to itself, so the redirect limit is what ends the probe.
    m_server.route("GET", QStringLiteral("/loop"), StandInReply::redirect(302, "/loop"));
    EXPECT_EQ(probe(QStringLiteral("http://cdn.test:9/live.ts")), DeliveryVerdict::blocked);
    // Kept to show that the loop probe neither clears nor replaces the failure recorded just
    // before it.
    const QString left = failure();
    EXPECT_EQ(probe(url(QStringLiteral("/loop"))), DeliveryVerdict::unknown);
    EXPECT_EQ(failure(), left); // an unknown end for another reason leaves it
    EXPECT_EQ(probe(url(QStringLiteral("/ok"))), DeliveryVerdict::reachable);
    EXPECT_EQ(m_probe->lastDeliveryFailure(), std::nullopt);
}

} // namespace
} // namespace zv
