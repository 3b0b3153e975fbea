#include "core/http/http_client.h"

#include "core/http/query_encoding.h"
#include "support/run_task.h"
#include "support/silent_listener.h"
#include "support/stand_in_server.h"
#include "support/test_ca.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

struct Outcome
{
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    bool cancelled = false;
    qint64 elapsedMs = 0;
};

Outcome fetch(HttpClient &client, HttpRequest request)
{
    Outcome out;
    QElapsedTimer timer;
    timer.start();
    try {
        out.response = runTask(client.send(std::move(request)));
    } catch (const HttpError &e) {
        out.error = e;
    } catch (const CancelledError &) {
        out.cancelled = true;
    }
    out.elapsedMs = timer.elapsed();
    return out;
}

Outcome fetch(HttpClient &client, const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return fetch(client, std::move(request));
}

// Starts every request at once and collects the statuses in order.
QCoro::Task<std::vector<int>> sendAll(HttpClient &client, std::vector<HttpRequest> requests)
{
    std::vector<QCoro::Task<HttpResponse>> tasks;
    for (HttpRequest &r : requests)
        tasks.push_back(client.send(std::move(r)));
    std::vector<int> statuses;
    for (auto &task : tasks)
        statuses.push_back((co_await task).status);
    co_return statuses;
}

HttpClientOptions trustingTestCa()
{
    HttpClientOptions options;
    options.extraCaCertificates = {TestCa::shared().caCertificate()};
    return options;
}

std::string kindOf(const Outcome &o)
{
    if (o.cancelled)
        return "cancelled";
    return o.error ? httpErrorKindName(o.error->kind()) : "ok";
}

} // namespace

TEST(HttpClientTimeouts, ConnectTimeoutFiresOnAHandshakeThatNeverCompletes)
{
    SilentListener silent;
    HttpClientOptions options;
    options.connectTimeout = 300ms;
    HttpClient client(options);

    const Outcome o = fetch(client, silent.url());
    ASSERT_EQ(kindOf(o), "connectTimeout");
    EXPECT_EQ(o.error->status(), 0);
    EXPECT_GE(o.elapsedMs, 290);
    EXPECT_LT(o.elapsedMs, 5000);
}

TEST(HttpClientTimeouts, TimeOutsRunOnTheClientsClock)
{
    SilentListener silent;
    FakeClock clock;
    HttpClientOptions options;
    options.connectTimeout = 10s;
    HttpClient client(options, clock);

    std::optional<HttpErrorKind> kind;
    auto task = [](HttpClient &c, QUrl url, std::optional<HttpErrorKind> &out) -> QCoro::Task<void> {
        HttpRequest request;
        request.url = url;
        try {
            co_await c.send(std::move(request));
        } catch (const HttpError &e) {
            out = e.kind();
        }
    }(client, silent.url(), kind);

    // The connect timer is armed once the socket starts connecting.
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() > 0; }));
    clock.advance(9s);
    spin(20);
    EXPECT_FALSE(kind.has_value());
    clock.advance(1s);
    EXPECT_TRUE(waitUntil([&] { return kind.has_value(); }, 2s));
    EXPECT_EQ(kind, HttpErrorKind::ConnectTimeout);
}

TEST(HttpClientTimeouts, TheIdleLimitCountsTheServersQuietNotTheReadersOwnTime)
{
    StandInServer server;
    StandInReply paced = StandInReply::text(QByteArray(40, 'p'));
    paced.slowChunkBytes = 20;
    paced.slowIntervalMs = 50;
    server.route("GET", "/paced", paced);
    StandInReply stalled = StandInReply::text(QByteArray(40, 's'));
    stalled.stallAt = 20;
    stalled.stallMs = kForever;
    server.route("GET", "/stalled", stalled);

    struct Case
    {
        const char *name;
        const char *path;
        std::chrono::seconds readerTakes; // on the first chunk, as a reader writing it to a slow disk
        std::chrono::seconds quietAfter;  // after the first chunk, with nothing more sent
        std::string kind;
    };
    const Case cases[] = {
        {"a reader slower than the limit", "/paced", 2s, 0s, "ok"},
        {"a server quiet for the limit", "/stalled", 0s, 1s, "requestTimeout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        HttpClient client({}, clock);
        int chunks = 0;
        QByteArray body;
        HttpRequest request;
        request.url = server.url(QString::fromLatin1(c.path));
        request.idleTimeout = 1s;
        request.onChunk = [&](const QByteArray &chunk) {
            if (chunks++ == 0 && c.readerTakes > 0s)
                clock.advance(c.readerTakes);
            body += chunk;
            return true;
        };
        std::optional<std::string> kind;
        auto task = [](HttpClient &client, HttpRequest request, std::optional<std::string> &out) -> QCoro::Task<void> {
            try {
                auto sending = client.send(std::move(request));
                co_await std::move(sending);
                out = "ok";
            } catch (const HttpError &e) {
                out = httpErrorKindName(e.kind());
            }
        }(client, std::move(request), kind);

        ASSERT_TRUE(waitUntil([&] { return chunks > 0; }));
        if (c.quietAfter > 0s)
            clock.advance(c.quietAfter);
        ASSERT_TRUE(waitUntil([&] { return kind.has_value(); }));
        EXPECT_EQ(*kind, c.kind);
        if (c.kind == "ok") {
            EXPECT_EQ(body, paced.body);
        }
    }
}

TEST(HttpClientTimeouts, EachLimitCoversWhatItSays)
{
    StandInServer server;
    StandInReply stallBeforeHead = StandInReply::text("late");
    stallBeforeHead.headDelayMs = kForever;
    StandInReply slowAnswer = StandInReply::text("slow but fine");
    slowAnswer.headDelayMs = 600;
    StandInReply trickle = StandInReply::text(QByteArray(40, 'x'));
    trickle.slowChunkBytes = 1;
    trickle.slowIntervalMs = 25;
    StandInReply stallMidBody = StandInReply::text(QByteArray(100, 'y'));
    stallMidBody.stallAt = 10;
    stallMidBody.stallMs = kForever;

    struct Case
    {
        const char *name;
        StandInReply reply;
        std::chrono::milliseconds timeout, headTimeout, idleTimeout;
        std::string kind;
        int status; // of the answer, or in the error
    };
    const Case cases[] = {
        // The connect time-out stops once the request is on the wire.
        {"slow answer within the connect limit", slowAnswer, 0ms, 0ms, 0ms, "ok", 200},
        {"whole-request limit on a stalled head", stallBeforeHead, 300ms, 0ms, 0ms, "requestTimeout", 0},
        // A real deadline: a body that never goes quiet still runs out of time.
        {"whole-request limit on a steady trickle", trickle, 400ms, 0ms, 0ms, "requestTimeout", 200},
        {"head limit", stallBeforeHead, 0ms, 300ms, 0ms, "requestTimeout", 0},
        {"idle limit on a stalled body", stallMidBody, 0ms, 0ms, 300ms, "requestTimeout", 200},
        {"idle limit lets a steady trickle through", trickle, 0ms, 0ms, 300ms, "ok", 200},
    };
    HttpClientOptions options;
    options.connectTimeout = 300ms;
    HttpClient client(options);
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/case%1").arg(i++);
        server.route("GET", path, c.reply);
        HttpRequest request;
        request.url = server.url(path);
        request.timeout = c.timeout;
        request.headTimeout = c.headTimeout;
        request.idleTimeout = c.idleTimeout;
        const Outcome o = fetch(client, std::move(request));
        EXPECT_EQ(kindOf(o), c.kind);
        EXPECT_EQ(o.response ? o.response->status : o.error ? o.error->status() : -1, c.status);
        if (o.response) {
            EXPECT_EQ(o.response->body, c.reply.body);
        } else {
            EXPECT_LT(o.elapsedMs, 2000);
        }
    }
}

TEST(HttpClientCancel, AbortMidBodyDropsTheConnection)
{
    StandInServer server;
    StandInReply slow = StandInReply::text(QByteArray(50, 'z'));
    slow.slowChunkBytes = 5;
    slow.slowIntervalMs = 50;
    server.route("GET", "/slow", slow);
    HttpClient client;

    CancelSource source;
    QByteArray seen;
    HttpRequest request;
    request.url = server.url("/slow");
    request.cancel = source.token();
    request.onChunk = [&](const QByteArray &chunk) {
        seen += chunk;
        source.cancel();
        return true;
    };
    const Outcome o = fetch(client, std::move(request));
    EXPECT_TRUE(o.cancelled);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_LT(seen.size(), 50);
    // The exchange is cut on the wire, not left to finish in the background.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 2s));

    // A token cancelled beforehand sends nothing.
    HttpRequest again;
    again.url = server.url("/slow");
    again.cancel = source.token();
    EXPECT_TRUE(fetch(client, std::move(again)).cancelled);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(HttpClientClose, FailsRequestsInFlightAndLaterOnes)
{
    StandInServer server;
    StandInReply never = StandInReply::text("never");
    never.headDelayMs = kForever;
    server.route("GET", "/never", never);
    HttpClient client;

    std::optional<HttpErrorKind> kind;
    auto task = [](HttpClient &c, QUrl url, std::optional<HttpErrorKind> &out) -> QCoro::Task<void> {
        HttpRequest request;
        request.url = url;
        try {
            co_await c.send(std::move(request));
        } catch (const HttpError &e) {
            out = e.kind();
        }
    }(client, server.url("/never"), kind);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    client.close();
    ASSERT_TRUE(waitUntil([&] { return kind.has_value(); }, 2s));
    EXPECT_EQ(kind, HttpErrorKind::Closed);

    const Outcome later = fetch(client, server.url("/never"));
    ASSERT_EQ(kindOf(later), "closed");
    EXPECT_EQ(later.error->message(), "HTTP request failed. Client is already closed.");
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(HttpClientRedirects, FollowsUpToTheLimitAndRefusesOtherSchemes)
{
    StandInServer server;
    // /hop/N redirects to /hop/N-1 (relative), /hop/0 answers.
    server.route("GET", "/hop/", [](const StandInRequest &r) {
        const int n = r.path.mid(5).toInt();
        if (n == 0)
            return StandInReply::text("arrived");
        return StandInReply::redirect(302, QByteArray::number(n - 1));
    }, StandInServer::PathMatch::Prefix);
    server.route("GET", "/to-ftp", StandInReply::redirect(301, "ftp://127.0.0.1/file"));
    server.route("GET", "/to-file", StandInReply::redirect(307, "file:///etc/passwd"));

    HttpClient client; // default limit: 5 hops

    const Outcome five = fetch(client, server.url("/hop/5"));
    ASSERT_EQ(kindOf(five), "ok");
    EXPECT_EQ(five.response->body, "arrived");
    EXPECT_EQ(five.response->redirectCount, 5);
    EXPECT_EQ(five.response->url, server.url("/hop/0"));

    const Outcome six = fetch(client, server.url("/hop/6"));
    ASSERT_EQ(kindOf(six), "tooManyRedirects");
    EXPECT_EQ(six.error->status(), 302);

    HttpRequest limited;
    limited.url = server.url("/hop/3");
    limited.maxRedirects = 2;
    EXPECT_EQ(kindOf(fetch(client, std::move(limited))), "tooManyRedirects");

    // With redirects off the redirect is the answer.
    HttpRequest manual;
    manual.url = server.url("/hop/3");
    manual.maxRedirects = 0;
    const Outcome own = fetch(client, std::move(manual));
    ASSERT_EQ(kindOf(own), "ok");
    EXPECT_EQ(own.response->status, 302);
    EXPECT_EQ(own.response->headers.value("location"), "2");

    for (const char *path : {"/to-ftp", "/to-file"}) {
        SCOPED_TRACE(path);
        server.clearRecords();
        const Outcome o = fetch(client, server.url(path));
        ASSERT_EQ(kindOf(o), "unsupportedScheme");
        EXPECT_EQ(server.requestCount(), 1);
    }
    // Refused before any I/O.
    for (const char *url : {"ftp://127.0.0.1/x", "file:///etc/hosts", "data:text/plain,hi", "http:///nohost"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(kindOf(fetch(client, QUrl(url))), "unsupportedScheme");
    }
}

TEST(HttpClientRedirects, SeeOtherTurnsAPostIntoAGetAndTemporaryKeepsIt)
{
    StandInServer server;
    server.route("POST", "/form", StandInReply::redirect(303, "/done"));
    server.route("POST", "/moved", StandInReply::redirect(307, "/done"));
    server.route("*", "/done", [](const StandInRequest &r) { return StandInReply::text(r.method + ":" + r.body); });
    HttpClient client;

    for (const auto &[path, expected] : {std::pair{"/form", "GET:"}, std::pair{"/moved", "POST:a=1"}}) {
        SCOPED_TRACE(path);
        HttpRequest post;
        post.url = server.url(path);
        post.method = HttpMethod::Post;
        post.headers.set("Content-Type", "application/x-www-form-urlencoded");
        post.body = "a=1";
        const Outcome o = fetch(client, std::move(post));
        ASSERT_EQ(kindOf(o), "ok");
        EXPECT_EQ(o.response->body, expected);
    }
}

TEST(HttpClientCap, NeverMoreThanTheCapPerHostAtOnce)
{
    StandInServer server;
    StandInServer other;
    StandInReply slow = StandInReply::text("done");
    slow.headDelayMs = 150;
    server.route("GET", "/slow", slow);
    other.route("GET", "/fast", StandInReply::text("fast"));

    HttpClientOptions options;
    options.maxConnectionsPerHost = 2;
    HttpClient client(options);

    std::vector<HttpRequest> requests(5);
    for (HttpRequest &r : requests)
        r.url = server.url("/slow");
    QElapsedTimer timer;
    timer.start();
    const std::vector<int> statuses = runTask(sendAll(client, std::move(requests)));
    EXPECT_EQ(statuses, std::vector<int>(5, 200));
    EXPECT_EQ(server.maxActiveRequests(), 2);
    EXPECT_LE(server.maxOpenConnections(), 2);
    EXPECT_GE(timer.elapsed(), 3 * 150 - 10); // three rounds: 2 + 2 + 1

    // The cap is per host and port: a queue on one host does not hold up another.
    server.clearRecords();
    std::vector<HttpRequest> mixed(4);
    for (HttpRequest &r : mixed)
        r.url = server.url("/slow");
    mixed[3].url = other.url("/fast");
    auto all = sendAll(client, std::move(mixed));
    EXPECT_TRUE(waitUntil([&] { return other.requestCount() == 1; }, 2s));
    EXPECT_LT(server.requestCount(), 3);
    EXPECT_EQ(runTask(std::move(all)), (std::vector<int>{200, 200, 200, 200}));
}

TEST(HttpClientCap, ACancelledWaiterLeavesTheQueue)
{
    StandInServer server;
    StandInReply slow = StandInReply::text("done");
    slow.headDelayMs = 200;
    server.route("GET", "/slow", slow);
    HttpClientOptions options;
    options.maxConnectionsPerHost = 1;
    HttpClient client(options);

    CancelSource source;
    std::vector<HttpRequest> requests(3);
    for (HttpRequest &r : requests)
        r.url = server.url("/slow");
    requests[1].cancel = source.token();
    auto all = [](HttpClient &c, std::vector<HttpRequest> reqs) -> QCoro::Task<std::vector<std::string>> {
        std::vector<QCoro::Task<HttpResponse>> tasks;
        for (HttpRequest &r : reqs)
            tasks.push_back(c.send(std::move(r)));
        std::vector<std::string> out;
        for (auto &t : tasks) {
            try {
                co_await t;
                out.push_back("ok");
            } catch (const CancelledError &) {
                out.push_back("cancelled");
            }
        }
        co_return out;
    }(client, std::move(requests));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    source.cancel();
    EXPECT_EQ(runTask(std::move(all)), (std::vector<std::string>{"ok", "cancelled", "ok"}));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST(HttpClientQuery, EncodedValuesReachTheServerUnchanged)
{
    StandInServer server;
    server.route("GET", "/player_api.php", StandInReply::text("{}"));
    HttpClient client;

    const QueryItems items = {
        {"username", "a+b c"}, {"password", "p&ss=w#rd%25"}, {"action", "get_live"},
        {"empty", ""},         {"unicode", "žluťoučký kůň"}, {"plus", "+"},
        {"spa ce&key", "v"},
    };
    // Any query on the base is replaced.
    const QUrl url = withQuery(server.url("/player_api.php?stale=1"), items);
    ASSERT_EQ(kindOf(fetch(client, url)), "ok");
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].query, items);
    EXPECT_TRUE(recorded[0].rawTarget.contains("username=a%2Bb%20c")) << recorded[0].rawTarget.constData();
}

TEST(HttpClientBody, HeadHookThenChunksInOrder)
{
    StandInServer server;
    const QByteArray body = QByteArray("0123456789").repeated(10);
    StandInReply slow = StandInReply::text(body).withHeader("X-Kind", "stream");
    slow.status = 206;
    slow.slowChunkBytes = 25;
    slow.slowIntervalMs = 30;
    server.route("GET", "/stream", slow);
    HttpClient client;

    QStringList events;
    QByteArray streamed;
    HttpRequest request;
    request.url = server.url("/stream");
    request.onHead = [&](const HttpHead &head) {
        events << QStringLiteral("head %1 %2").arg(head.status).arg(QString::fromLatin1(head.headers.value("x-kind")));
    };
    request.onChunk = [&](const QByteArray &chunk) {
        if (events.isEmpty() || events.last() != "chunk")
            events << "chunk";
        streamed += chunk;
        return true;
    };
    const Outcome o = fetch(client, std::move(request));
    ASSERT_EQ(kindOf(o), "ok");
    EXPECT_EQ(events, (QStringList{"head 206 stream", "chunk"}));
    EXPECT_EQ(streamed, body);
    EXPECT_TRUE(o.response->body.isEmpty());
    EXPECT_FALSE(o.response->stoppedEarly);

    // The chunk callback may stop the body early; that is a success, and the rest is not read.
    QByteArray first;
    HttpRequest stopping;
    stopping.url = server.url("/stream");
    stopping.onChunk = [&](const QByteArray &chunk) {
        first += chunk;
        return false;
    };
    const Outcome stopped = fetch(client, std::move(stopping));
    ASSERT_EQ(kindOf(stopped), "ok");
    EXPECT_TRUE(stopped.response->stoppedEarly);
    EXPECT_EQ(stopped.response->status, 206);
    EXPECT_LT(first.size(), body.size());

    // So may the head: a body that would never end is not waited for.
    StandInReply endless = StandInReply::text("never all of it");
    endless.stallAt = 0;
    endless.stallMs = kForever;
    server.route("GET", "/endless", endless);
    HttpRequest headOnly;
    headOnly.url = server.url("/endless");
    headOnly.stopAfterHead = true;
    const Outcome head = fetch(client, std::move(headOnly));
    ASSERT_EQ(kindOf(head), "ok");
    EXPECT_EQ(head.response->status, 200);
    EXPECT_TRUE(head.response->body.isEmpty());
}

TEST(HttpClientBody, SizeLimitAndDecompression)
{
    StandInServer server;
    const QByteArray text = QByteArray("<tv>guide</tv>\n").repeated(200);
    server.route("GET", "/big", StandInReply::text(QByteArray(5000, 'b')));
    StandInReply claimsHuge = StandInReply::text("tiny");
    claimsHuge.declaredLength = 50'000'000;
    claimsHuge.headDelayMs = 0;
    server.route("GET", "/claims-huge", claimsHuge);
    StandInReply chunked = StandInReply::text(QByteArray(5000, 'c'));
    chunked.chunked = true;
    server.route("GET", "/chunked", chunked);
    server.route("GET", "/encoded", StandInReply::gzipped(text, StandInReply::GzipLabel::ContentEncoding));
    server.route("GET", "/file.xml.gz", StandInReply::gzipped(text, StandInReply::GzipLabel::FileOnly));

    HttpClient client;
    for (const char *path : {"/big", "/claims-huge", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request;
        request.url = server.url(path);
        request.maxBodyBytes = 1000;
        const Outcome o = fetch(client, std::move(request));
        ASSERT_EQ(kindOf(o), "bodyTooLarge");
        EXPECT_EQ(o.error->status(), 200);
    }

    const Outcome decoded = fetch(client, server.url("/encoded"));
    ASSERT_EQ(kindOf(decoded), "ok");
    EXPECT_EQ(decoded.response->body, text);
    const Outcome file = fetch(client, server.url("/file.xml.gz"));
    ASSERT_EQ(kindOf(file), "ok");
    EXPECT_EQ(file.response->body, gzipBytes(text));

    HttpClientOptions raw;
    raw.decompress = false;
    HttpClient rawClient(raw);
    const Outcome undecoded = fetch(rawClient, server.url("/encoded"));
    ASSERT_EQ(kindOf(undecoded), "ok");
    EXPECT_EQ(undecoded.response->body, gzipBytes(text));
    EXPECT_EQ(server.requestsTo("/encoded").last().headers.value("Accept-Encoding"), "identity");
}

TEST(HttpClientText, DecodesByTheDeclaredCharsetOverTheWire)
{
    StandInServer server;
    const QString word = QStringLiteral("Příliš žluťoučký");
    server.route("GET", "/declared", StandInReply::text(word.toUtf8(), "text/plain; charset=UTF-8"));
    server.route("GET", "/cp1250", StandInReply::text(QByteArray("\x9e\x6c\x75\x9d", 4), "text/plain; charset=\"windows-1250\""));
    server.route("GET", "/none-utf8", StandInReply::text(word.toUtf8(), "text/plain"));
    server.route("GET", "/none-latin1", StandInReply::text(QByteArray("caf\xe9", 4), ""));
    HttpClient client;

    EXPECT_EQ(fetch(client, server.url("/declared")).response->text(), word);
    EXPECT_EQ(fetch(client, server.url("/cp1250")).response->text(), QStringLiteral("žluť"));
    EXPECT_EQ(fetch(client, server.url("/none-utf8")).response->text(), word);
    EXPECT_EQ(fetch(client, server.url("/none-latin1")).response->text(), QStringLiteral("café"));
}

TEST(HttpClientTls, TrustsTheTestCaOnlyWhenGiven)
{
    StandInServer server(StandInServer::Transport::Tls);
    server.route("GET", "/secure", StandInReply::text("secret"));

    HttpClient trusting(trustingTestCa());
    const Outcome ok = fetch(trusting, server.url("/secure"));
    ASSERT_EQ(kindOf(ok), "ok");
    EXPECT_EQ(ok.response->body, "secret");

    HttpClient plain;
    const Outcome refused = fetch(plain, server.url("/secure"));
    EXPECT_EQ(kindOf(refused), "tls");
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(HttpClientErrors, KindsFromTransportFailures)
{
    StandInServer server;
    // A port with nothing listening: bound once, then released.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    StandInReply reset;
    reset.fault = StandInReply::Fault::ResetBeforeHead;
    StandInReply closeEarly;
    closeEarly.fault = StandInReply::Fault::CloseWithoutAnswer;
    StandInReply resetMidBody = StandInReply::text(QByteArray(1000, 'r'));
    resetMidBody.fault = StandInReply::Fault::ResetMidBody;
    resetMidBody.faultAt = 100;
    StandInReply closeMidBody = StandInReply::text(QByteArray(1000, 'c'));
    closeMidBody.fault = StandInReply::Fault::CloseMidBody;
    closeMidBody.faultAt = 100;
    StandInReply shortBody = StandInReply::text("only this");
    shortBody.declaredLength = 1000;
    server.route("GET", "/reset", reset);
    server.route("GET", "/close", closeEarly);
    server.route("GET", "/reset-mid-body", resetMidBody);
    server.route("GET", "/close-mid-body", closeMidBody);
    server.route("GET", "/short-body", shortBody);
    server.route("GET", "/missing", StandInReply::withStatus(404, "nope"));
    server.route("GET", "/bad", StandInReply::withStatus(400, "bad"));
    server.route("GET", "/down", StandInReply::withStatus(503, "later").withHeader("Retry-After", "120"));

    struct Case
    {
        QUrl url;
        std::string kind;
        int status;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), "connectionRefused", 0},
        {server.url("/reset"), "remoteClosed", 0},
        {server.url("/close"), "remoteClosed", 0},
        {server.url("/reset-mid-body"), "remoteClosed", 200},
        {server.url("/close-mid-body"), "remoteClosed", 200},
        {server.url("/short-body"), "remoteClosed", 200},
        // Error statuses are answers, not failures.
        {server.url("/missing"), "ok", 404},
        {server.url("/bad"), "ok", 400},
        {server.url("/down"), "ok", 503},
    };
    HttpClient client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        const Outcome o = fetch(client, c.url);
        EXPECT_EQ(kindOf(o), c.kind);
        EXPECT_EQ(o.response ? o.response->status : o.error ? o.error->status() : -1, c.status);
    }
    const Outcome down = fetch(client, server.url("/down"));
    EXPECT_EQ(down.response->headers.value("retry-after"), "120");
    EXPECT_EQ(down.response->text(), "later");
}

TEST(HttpClientErrors, MessagesNeverCarryCredentials)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    QUrl url(QStringLiteral("http://line-user:line-pass@127.0.0.1:%1/player_api.php").arg(closedPort));
    url = withQuery(url, {{"username", "alice"}, {"password", "s3cr3t-pw"}});
    HttpClient client;
    const Outcome o = fetch(client, url);
    ASSERT_EQ(kindOf(o), "connectionRefused");
    const QString message = o.error->message();
    EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:%1/player_api.php").arg(closedPort))) << message.toStdString();
    for (const char *secret : {"s3cr3t-pw", "alice", "line-pass", "line-user", "password="})
        EXPECT_FALSE(message.contains(QLatin1String(secret))) << message.toStdString();
    EXPECT_FALSE(QString::fromUtf8(o.error->what()).contains("s3cr3t-pw"));
}
