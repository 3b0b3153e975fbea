// The loopback responder over real sockets: what its head reader takes and refuses, whole and
// chunked answers, the head's time limit on a fake clock, and a close that cuts every connection.

#include "core/http/http_responder.h"

#include "core/async/clock.h"
#include "support/run_task.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace zv::test::http_responder_test {

// A client that writes raw bytes and keeps everything that comes back.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }

    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    void abort() { m_socket.abort(); }
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    bool waitClosed() { return waitUntil([this] { return closed(); }); }
    bool waitFor(qsizetype bytes) { return waitUntil([&] { return received.size() >= bytes; }); }

    int status() const { return received.startsWith("HTTP/1.1 ") ? received.mid(9, 3).toInt() : 0; }
    QByteArray head() const { return received.left(received.indexOf("\r\n\r\n") + 4); }
    QByteArray rawBody() const { return received.mid(head().size()); }
    QByteArray body() const { return head().toLower().contains("transfer-encoding: chunked") ? dechunked() : rawBody(); }

    QByteArray received;

private:
    QByteArray dechunked() const
    {
        const QByteArray raw = rawBody();
        QByteArray out;
        qsizetype at = 0;
        for (;;) {
            const qsizetype eol = raw.indexOf("\r\n", at);
            if (eol < 0)
                return out;
            bool ok = false;
            const qsizetype size = raw.mid(at, eol - at).toLongLong(&ok, 16);
            if (!ok || size == 0)
                return out;
            out += raw.mid(eol + 2, size);
            at = eol + 2 + size + 2;
        }
    }

    QTcpSocket m_socket;
};

// ---- the head reader -------------------------------------------------------------------------

struct HeadCase
{
    const char *what;
    QByteArray bytes;
    HttpHeadParse::Outcome outcome;
    QString path = {};
    QByteArray host = {};
    qsizetype rest = 0; // bytes after the head
};

TEST(HttpRequestHead, TakesRequestHeadsAndRefusesWhatIsNotOne)
{
    using O = HttpHeadParse::Outcome;
    const QList<HeadCase> cases{
        {"query cut, path decoded, names in any case", "GET /a%20b?x=1 HTTP/1.1\r\nHOST: h\r\n\r\nbody", O::Complete, "/a b", "h", 4},
        {"bare LF, blank lines first, blanks trimmed", "\r\n\nHEAD /r HTTP/1.0\nHost: \t h \t\n\n", O::Complete, "/r", "h"},
        {"no blank line yet", "GET / HTTP/1.1\r\nHost: a\r\n", O::Incomplete},
        {"nothing yet", "", O::Incomplete},
        {"two spaces in the request line", "GET /  HTTP/1.1\r\n\r\n", O::Malformed},
        {"absolute form", "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", O::Malformed},
        {"another version", "GET / HTTP/2.0\r\n\r\n", O::Malformed},
        {"method not a token", "G(T / HTTP/1.1\r\n\r\n", O::Malformed},
        {"space before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", O::Malformed},
        {"folded line", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", O::Malformed},
        {"second Host", "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n", O::Malformed},
        {"control byte in a value", QByteArray("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 27), O::Malformed},
        {"no colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", O::Malformed},
        // A bad line is refused before the rest has come.
        {"bad line, head unfinished", "GET / HTTP/1.1\r\nHost\r\nX: ", O::Malformed},
    };
    for (const HeadCase &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpHeadParse parsed = parseHttpRequestHead(c.bytes);
        EXPECT_EQ(parsed.outcome, c.outcome);
        if (c.outcome == O::Malformed)
            EXPECT_FALSE(parsed.why.isEmpty());
        if (c.outcome != O::Complete)
            continue;
        EXPECT_EQ(parsed.head.path, c.path);
        EXPECT_EQ(parsed.head.headers.value("host"), c.host);
        EXPECT_EQ(parsed.consumed, c.bytes.size() - c.rest);
    }
}

TEST(HttpRequestHead, RefusesAHeadOverTheLimit)
{
    // A head of exactly the limit is read; one byte more is refused, with or without its end.
    const QByteArray start = "GET / HTTP/1.1\r\nX: ";
    const QByteArray fill(kHttpHeadLimit - start.size() - 4, 'v');
    const QByteArray atLimit = start + fill + "\r\n\r\n";
    ASSERT_EQ(atLimit.size(), kHttpHeadLimit);
    EXPECT_EQ(parseHttpRequestHead(atLimit).outcome, HttpHeadParse::Outcome::Complete);
    const QByteArray over = start + fill + "v\r\n\r\n";
    EXPECT_EQ(parseHttpRequestHead(over).outcome, HttpHeadParse::Outcome::TooLarge);
    EXPECT_EQ(parseHttpRequestHead(start + QByteArray(kHttpHeadLimit, 'v')).outcome, HttpHeadParse::Outcome::TooLarge);
}

// ---- the responder ---------------------------------------------------------------------------

struct Served
{
    QList<HttpRequestHead> requests;
};

HttpResponder::Handler answering(Served &served)
{
    return [&served](const HttpRequestHead &request, HttpReply &reply) -> QCoro::Task<void> {
        served.requests.append(request);
        if (request.path == "/quiet")
            co_return;
        if (request.path == "/throw")
            throw std::runtime_error("handler fault");
        HttpHeaders headers;
        headers.set("Content-Type", "text/plain");
        headers.set("Content-Length", "999"); // the responder's own wins
        co_await reply.send(200, std::move(headers), "hello " + request.path.toUtf8());
    };
}

struct ExchangeCase
{
    const char *what;
    QByteArray request;
    int status;
    QByteArray body;
    qsizetype length = -1; // Content-Length when it is not the body's
};

TEST(HttpResponder, AnswersEachRequestAndClosesItsConnection)
{
    FakeClock clock;
    Served served;
    HttpResponder responder(clock, answering(served));
    ASSERT_TRUE(responder.listen(QHostAddress(QHostAddress::LocalHost)));
    ASSERT_NE(responder.port(), 0);

    const QList<ExchangeCase> cases{
        {"whole answer", "GET /x?q=1 HTTP/1.1\r\nhost: a\r\n\r\n", 200, "hello /x"},
        {"head only", "HEAD /x HTTP/1.1\r\n\r\n", 200, "", 8},
        {"a body is not read", "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", 200, "hello /p"},
        {"malformed", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400, "Bad request: a header name that is not a token\n"},
        {"too large", "GET / HTTP/1.1\r\nX: " + QByteArray(kHttpHeadLimit, 'v'), 400,
         "Bad request: the request head is over 16 KiB\n"},
        {"handler gave no answer", "GET /quiet HTTP/1.1\r\n\r\n", 500, ""},
        {"handler threw", "GET /throw HTTP/1.1\r\n\r\n", 500, ""},
    };
    for (const ExchangeCase &c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(responder.port());
        client.send(c.request);
        ASSERT_TRUE(client.waitClosed());
        EXPECT_EQ(client.status(), c.status);
        EXPECT_EQ(client.body(), c.body);
        EXPECT_TRUE(client.head().contains("\r\nConnection: close\r\n"));
        EXPECT_TRUE(client.head().contains("\r\nContent-Length: " + QByteArray::number(c.length < 0 ? c.body.size() : c.length) + "\r\n"));
    }
    ASSERT_EQ(served.requests.size(), 5);
    EXPECT_EQ(served.requests[0].method, "GET");
    EXPECT_EQ(served.requests[0].target, "/x?q=1");
    EXPECT_EQ(served.requests[0].headers.value("Host"), "a");
    EXPECT_EQ(served.requests[2].method, "POST");
}

TEST(HttpResponder, SendsAChunkedBodyOneChunkAtATimeUntilTheClientLeaves)
{
    FakeClock clock;
    QList<QByteArray> chunks{QByteArray(1, 'a'), QByteArray(1024 * 1024, 'b'), QByteArray(3000, 'c')};
    int writesRefused = 0;
    bool ended = false;
    HttpResponder responder(clock, [&](const HttpRequestHead &request, HttpReply &reply) -> QCoro::Task<void> {
        HttpHeaders headers;
        headers.set("Content-Type", "video/mp2t");
        // Awaited apart from the checks: GCC 12 mishandles co_await inside gtest's macros.
        const bool begun = co_await reply.begin(200, std::move(headers));
        EXPECT_TRUE(begun);
        if (request.path == "/endless") {
            // Writes until the client has gone: a write that cannot go out says so.
            while (co_await reply.writeChunk(QByteArray(256 * 1024, 'x'))) {
            }
            ++writesRefused;
        } else {
            for (const QByteArray &chunk : chunks) {
                const bool written = co_await reply.writeChunk(chunk);
                EXPECT_TRUE(written);
            }
        }
        ended = true;
    });
    ASSERT_TRUE(responder.listen(QHostAddress(QHostAddress::LocalHost)));

    RawClient whole(responder.port());
    whole.send("GET /chunks HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(whole.waitClosed());
    EXPECT_EQ(whole.status(), 200);
    EXPECT_TRUE(whole.head().contains("\r\nTransfer-Encoding: chunked\r\n"));
    EXPECT_EQ(whole.body(), chunks.join());
    EXPECT_TRUE(whole.rawBody().endsWith("\r\n0\r\n\r\n"));

    // HTTP/1.0 has no chunks: the chunks go as they are and the close ends them.
    RawClient old(responder.port());
    old.send("GET /chunks HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(old.waitClosed());
    EXPECT_EQ(old.status(), 200);
    EXPECT_FALSE(old.head().contains("Transfer-Encoding"));
    EXPECT_EQ(old.rawBody(), chunks.join());

    ended = false;
    RawClient leaving(responder.port());
    leaving.send("GET /endless HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(leaving.waitFor(512 * 1024));
    leaving.abort();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_EQ(writesRefused, 1);
}

TEST(HttpResponder, AnswersAHeadThatTakesTooLong408)
{
    FakeClock clock;
    Served served;
    HttpResponder responder(clock, answering(served));
    ASSERT_TRUE(responder.listen(QHostAddress(QHostAddress::LocalHost)));

    RawClient slow(responder.port());
    RawClient late(responder.port());
    slow.send("GET /slow HTTP/1.1\r\n");
    late.send("GET /late HTTP/1.1\r\n");
    ASSERT_TRUE(waitUntil([&] { return clock.pendingSleeps() == 2; }));

    clock.advance(HttpResponder::kHeadTimeLimit - 1ms);
    slow.send("\r\n");
    ASSERT_TRUE(slow.waitClosed());
    EXPECT_EQ(slow.status(), 200);

    clock.advance(1ms);
    ASSERT_TRUE(late.waitClosed());
    EXPECT_EQ(late.status(), 408);
    EXPECT_EQ(late.body(), "Request timeout: the request head did not arrive in 10 s\n");
    ASSERT_EQ(served.requests.size(), 1);
    EXPECT_EQ(served.requests[0].path, "/slow");
}

TEST(HttpResponder, CloseCutsEveryConnectionAtOnce)
{
    FakeClock clock;
    int begun = 0;
    int refused = 0;
    HttpResponder responder(clock, [&](const HttpRequestHead &, HttpReply &reply) -> QCoro::Task<void> {
        co_await reply.begin(200);
        co_await reply.writeChunk("first");
        ++begun;
        co_await clock.sleepMs(1000);
        if (!co_await reply.writeChunk("second"))
            ++refused;
    });
    ASSERT_TRUE(responder.listen(QHostAddress(QHostAddress::LocalHost)));
    const quint16 port = responder.port();

    RawClient a(port);
    RawClient b(port);
    a.send("GET /a HTTP/1.1\r\n\r\n");
    b.send("GET /b HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return begun == 2 && a.body() == "first" && b.body() == "first"; }));
    EXPECT_EQ(responder.openConnections(), 2);

    // No clock moves: the cut does not wait for the handlers.
    responder.close();
    EXPECT_FALSE(responder.isListening());
    ASSERT_TRUE(a.waitClosed());
    ASSERT_TRUE(b.waitClosed());
    EXPECT_FALSE(a.rawBody().endsWith("0\r\n\r\n"));
    EXPECT_EQ(responder.openConnections(), 0);

    RawClient after(port);
    EXPECT_TRUE(after.waitClosed());
    EXPECT_TRUE(after.received.isEmpty());

    clock.advanceMs(1000);
    EXPECT_EQ(refused, 2);
}

} // namespace zv::test::http_responder_test
