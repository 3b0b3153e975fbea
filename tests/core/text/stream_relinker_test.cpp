/*
 * Checks how a relinker servlet address is recognised, asked and replaced by the stream address in
 * its XML answer. Most tests route a canned reply on a local StandInServer and run
 * resolveRelinker, which gives an address or none, or resolveStream, which always gives an address
 * together with the headers to use. The requests the server recorded then show what was sent. A
 * failed lookup is no error for resolveStream: the original address is kept.
 */
#include "core/text/stream_relinker.h"

#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

using Headers = QMap<QString, QString>;

// Puts the wanted address second, after one of type "geo", so taking the first url element would
// fail. The capital TYPE, the stray space in the tag and the surrounding line breaks check that
// matching tolerates them and that the text is trimmed.
QByteArray contentAnswer(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?>\n<Mediapolis>\n  <url type=\"geo\">http://geo.example/x</url>\n"
           "  <url TYPE=\"content\" >\n   "
        + inner + "\n  </url>\n</Mediapolis>\n";
}

} // namespace

TEST(StreamRelinkerRecognition, KnowsServletAddressesInAnyCase)
{
    EXPECT_TRUE(isRelinkerUrl(QStringLiteral("http://mediapolis.example/relinker/relinkerServlet.htm?cont=123")));
    EXPECT_TRUE(isRelinkerUrl(QStringLiteral("HTTP://X/RELINKERSERVLET")));
    // A path segment "relinker" alone is not enough; the address has to contain the servlet name.
    EXPECT_FALSE(isRelinkerUrl(QStringLiteral("http://cdn.example/relinker/live.m3u8")));
}

TEST(StreamRelinkerAnswers, TheContentAddressIsUnwrappedOrThereIsNone)
{
    const struct
    {
        const char *name;
        StandInReply reply;
        std::optional<QString> expected;
    } cases[] = {
        {"cdata with entities", StandInReply::text(contentAnswer("<![CDATA[ https://cdn.example/live.m3u8?a=1&amp;b=2 ]]>"), "text/xml"),
         QStringLiteral("https://cdn.example/live.m3u8?a=1&b=2")},
        {"plain text", StandInReply::text(contentAnswer("http://cdn.example/plain.mp4"), "text/xml"),
         QStringLiteral("http://cdn.example/plain.mp4")},
        {"relative path", StandInReply::text(contentAnswer("/live/stream.m3u8"), "text/xml"), std::nullopt},
        {"empty content", StandInReply::text(contentAnswer("<![CDATA[]]>"), "text/xml"), std::nullopt},
        {"not a network scheme", StandInReply::text(contentAnswer("httpfile:///etc/passwd"), "text/xml"), std::nullopt},
        {"no content element", StandInReply::text("<Mediapolis><url type=\"geo\">http://x/</url></Mediapolis>"),
         std::nullopt},
        {"not found", StandInReply::withStatus(404, contentAnswer("http://cdn.example/x.m3u8")), std::nullopt},
        {"server error", StandInReply::withStatus(500), std::nullopt},
        {"connection reset", [] {
             StandInReply r;
             // The connection breaks before any response head is sent, so there is not even a
             // status to judge.
             r.fault = StandInReply::Fault::ResetBeforeHead;
             return r;
         }(),
         std::nullopt},
    };
    for (const auto &c : cases) {
        StandInServer servlet;
        servlet.route("GET", QStringLiteral("/relinker/relinkerServlet.htm"), c.reply);
        const auto resolved = runTask(resolveRelinker(servlet.url(QStringLiteral("/relinker/relinkerServlet.htm?cont=7")).toString()));
        EXPECT_EQ(resolved, c.expected) << c.name;
    }
}

TEST(StreamRelinkerAnswers, AsksWithTheBrowserAgentAndOutput45)
{
    StandInServer servlet;
    servlet.route("GET", QStringLiteral("/relinkerServlet"), StandInReply::text(contentAnswer("http://cdn.example/a.ts")));

    // The results are dropped on purpose: only the two requests matter here, one with a query and
    // one without.
    runTask(resolveRelinker(servlet.url(QStringLiteral("/relinkerServlet?cont=7")).toString()));
    runTask(resolveRelinker(servlet.url(QStringLiteral("/relinkerServlet")).toString()));

    const auto requests = servlet.requests();
    ASSERT_EQ(requests.size(), 2);
    // The parameter joins an existing query with "&" and otherwise starts one with "?".
    EXPECT_EQ(requests[0].rawTarget, "/relinkerServlet?cont=7&output=45");
    EXPECT_EQ(requests[1].rawTarget, "/relinkerServlet?output=45");
    for (const auto &r : requests)
        EXPECT_EQ(QString::fromUtf8(r.headers.value("User-Agent")), relinkerUserAgent());
}

TEST(StreamRelinkerAnswers, AServletThatStaysSilentGivesNoneAfterEightSeconds)
{
    StandInServer servlet;
    StandInReply silent = StandInReply::text(contentAnswer("http://cdn.example/a.ts"));
    // The server accepts the request but never begins its answer, so only the time limit can end
    // the wait.
    silent.headDelayMs = kForever;
    servlet.route("GET", QStringLiteral("/relinkerServlet"), silent);
    FakeClock clock;

    // The outer optional tells whether the call has finished, the inner one what it gave. A single
    // optional could not tell "still waiting" from "finished with none".
    std::optional<std::optional<QString>> outcome;
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine's
    // captures live in the lambda object and not in its frame. The clock and the result are
    // references, so both must outlive the task.
    auto run = [](QString url, Clock &c, std::optional<std::optional<QString>> &out) -> QCoro::Task<void> {
        auto asking = resolveRelinker(std::move(url), c);
        out = co_await std::move(asking);
    };
    auto task = run(servlet.url(QStringLiteral("/relinkerServlet")).toString(), clock, outcome);

    // Fake time moves only once the request has arrived, so the limit is measured against a
    // question that is really pending.
    ASSERT_TRUE(waitUntil([&] { return servlet.requestCount() == 1; }));
    clock.advance(7900ms);
    // Gives a timeout that fires too early the chance to show itself at 7900 ms; the next 100 ms
    // complete the eight seconds.
    spin(30);
    EXPECT_FALSE(outcome.has_value());
    clock.advance(100ms);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 5s));
    EXPECT_EQ(*outcome, std::nullopt);
}

TEST(StreamRelinkerStreams, AnythingButAResolvedServletKeepsItsAddressAndValidHeaders)
{
    StandInServer servlet;
    servlet.route("GET", QStringLiteral("/relinkerServlet"), StandInReply::withStatus(503));
    // A line break inside a value makes the header invalid, so it is dropped even when the address
    // is not changed.
    const Headers given{{QStringLiteral("Referer"), QStringLiteral("https://site.example/")},
                        {QStringLiteral("X-Bad"), QStringLiteral("a\nb")}};
    const Headers valid{{QStringLiteral("Referer"), QStringLiteral("https://site.example/")}};

    const QString plain = QStringLiteral("http://cdn.example/live/1.m3u8");
    const ResolvedStream direct = runTask(resolveStream(plain, given));
    EXPECT_EQ(direct.url, plain);
    EXPECT_EQ(direct.headers, valid);

    const QString failing = servlet.url(QStringLiteral("/relinkerServlet?cont=1")).toString();
    const ResolvedStream unresolved = runTask(resolveStream(failing, given));
    // The 503 gives no address, so the servlet's own address is handed on with its query
    // unchanged, without the added output parameter.
    EXPECT_EQ(unresolved.url, failing);
    EXPECT_EQ(unresolved.headers, valid);
}

TEST(StreamRelinkerStreams, HeadersAfterTheHopFollowTheHostRule)
{
    StandInServer servlet;
    // Uses the servlet's own host and port, so the hop stays on one host.
    const QString sameHostTarget = QStringLiteral("http://127.0.0.1:%1/media/live.m3u8").arg(servlet.port());
    const QString otherHostTarget = QStringLiteral("https://cdn.example/live.m3u8?token=abc");
    servlet.route("GET", QStringLiteral("/same/relinkerServlet"), StandInReply::text(contentAnswer(sameHostTarget.toUtf8())));
    servlet.route("GET", QStringLiteral("/other/relinkerServlet"),
                  StandInReply::text(contentAnswer(("<![CDATA[" + otherHostTarget + "]]>").toUtf8())));

    const Headers given{{QStringLiteral("User-Agent"), QStringLiteral("Own/2.0")},
                        {QStringLiteral("Referer"), QStringLiteral("https://site.example/")},
                        {QStringLiteral("Cookie"), QStringLiteral("session=secret")},
                        {QStringLiteral("Authorization"), QStringLiteral("Bearer t")},
                        {QStringLiteral("X-Bad"), QStringLiteral("x\r\nHost: evil")}};
    // It holds a cookie besides the referer, so the case using it also shows the cookie being
    // dropped on another host.
    const Headers onlyReferer{{QStringLiteral("Referer"), QStringLiteral("https://site.example/")},
                              {QStringLiteral("Cookie"), QStringLiteral("session=secret")}};

    const struct
    {
        const char *name;
        QString path;
        Headers given;
        QString expectedUrl;
        Headers expectedHeaders;
    } cases[] = {
        {"same host: every valid header, the own agent over the default", QStringLiteral("/same/relinkerServlet"), given,
         sameHostTarget,
         Headers{{QStringLiteral("User-Agent"), QStringLiteral("Own/2.0")},
                 {QStringLiteral("Referer"), QStringLiteral("https://site.example/")},
                 {QStringLiteral("Cookie"), QStringLiteral("session=secret")},
                 {QStringLiteral("Authorization"), QStringLiteral("Bearer t")}}},
        {"other host: agent and referer only", QStringLiteral("/other/relinkerServlet"), given, otherHostTarget,
         Headers{{QStringLiteral("User-Agent"), QStringLiteral("Own/2.0")},
                 {QStringLiteral("Referer"), QStringLiteral("https://site.example/")}}},
        {"other host without an own agent: the browser agent", QStringLiteral("/other/relinkerServlet"), onlyReferer,
         otherHostTarget,
         Headers{{QStringLiteral("user-agent"), relinkerUserAgent()},
                 {QStringLiteral("Referer"), QStringLiteral("https://site.example/")}}},
    };
    for (const auto &c : cases) {
        const ResolvedStream out = runTask(resolveStream(servlet.url(c.path).toString(), c.given));
        EXPECT_EQ(out.url, c.expectedUrl) << c.name;
        // Crossing to another host drops Cookie and Authorization, while the invalid X-Bad goes in
        // either case. The browser agent is added only where the caller gave none.
        EXPECT_EQ(out.headers, c.expectedHeaders) << c.name;
    }
    // The servlet itself is asked with the browser agent alone: the stream's headers are not
    // sent to it.
    for (const auto &r : servlet.requests()) {
        EXPECT_FALSE(r.headers.contains("Cookie"));
        EXPECT_FALSE(r.headers.contains("Referer"));
    }
}
