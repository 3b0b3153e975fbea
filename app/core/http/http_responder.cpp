/*
 * Serves HTTP/1.x with one request per connection. accept wraps each socket in an HttpLink and
 * starts a serve coroutine, which gathers the head, refuses bad ones itself and otherwise runs the
 * handler with an HttpReply sharing the link. Socket signals, the head time limit and cut() meet
 * in HttpLink::notify, which wakes coroutines waiting on changed(). The responder keeps weak
 * references, so serve and its reply hold the link alive while close() can still cut it. A reply
 * takes either one send(), or begin(), writeChunk() calls and end().
 */
#include "core/http/http_responder.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/kept_at_exit.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <exception>
#include <utility>

namespace zv {

Q_LOGGING_CATEGORY(lcHttpResponder, "zv.http.responder")

namespace {

const char *statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The link's owner deletes it on the event loop: the last holder may let go while the link is
// still emitting the signal that woke it.
std::shared_ptr<detail::HttpLink> makeLink(QTcpSocket *socket)
{
    return std::shared_ptr<detail::HttpLink>(new detail::HttpLink(socket), [](detail::HttpLink *link) {
        // Cutting first drops the connection at once; deleteLater alone would leave it open until
        // the event loop gets there.
        link->cut();
        link->deleteLater();
    });
}

} // namespace

// ---- link ----------------------------------------------------------------------------------

namespace detail {

HttpLink::HttpLink(QTcpSocket *s) : socket(s)
{
    // A pending socket starts as a child of the QTcpServer. Taking it over lets the connection
    // outlast the server object and ties the socket's life to the link.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        received += socket->readAll();
        notify();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpLink::notify);
    connect(socket, &QTcpSocket::stateChanged, this, &HttpLink::notify);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpLink::notify);
}

HttpLink::~HttpLink() = default;

bool HttpLink::isOpen() const
{
    // A socket that is still closing already counts as not open.
    return !wasCut && socket->state() == QAbstractSocket::ConnectedState;
}

void HttpLink::cut()
{
    if (wasCut)
        return;
    // Set before abort(), whose state change signal comes back into notify(): anyone looking by
    // then must find the link closed.
    wasCut = true;
    socket->abort();
    notify();
}

// Several changes before the event loop runs share one wake-up, and a change with no waiter is not
// remembered. Waiters therefore test their condition before every wait and again after it, as the
// loops in serve and put do.
void HttpLink::notify()
{
    // Waiters resume on the event loop, never inside the socket's own signal.
    if (m_wakePosted || m_waiters.empty())
        return;
    m_wakePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePosted = false;
            // The flag is cleared and the list taken before anyone resumes, because a resumed
            // coroutine may wait again at once. That adds to m_waiters, and a new change must be
            // able to post another wake-up.
            const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
            for (const std::coroutine_handle<> waiter : waiters)
                waiter.resume();
        },
        Qt::QueuedConnection);
}

void HttpLink::Change::await_suspend(std::coroutine_handle<> waiter)
{
    keptAtExit(waiter.address());
    link->m_waiters.push_back(waiter);
}

} // namespace detail

// ---- reply ---------------------------------------------------------------------------------

HttpReply::HttpReply(std::shared_ptr<detail::HttpLink> link, const HttpRequestHead &request)
    : m_link(std::move(link))
    , m_headRequest(request.method == "HEAD")
    , m_framed(request.version != "HTTP/1.0")
{
}

HttpReply::~HttpReply() = default;

bool HttpReply::isOpen() const
{
    return m_link->isOpen();
}

QHostAddress HttpReply::peerAddress() const
{
    return m_link->socket->peerAddress();
}

QByteArray HttpReply::headBytes(int status, HttpHeaders headers, const QByteArray &framing) const
{
    // Framing is decided here alone: a length or encoding passed in by the handler could
    // contradict the body as it is really sent. `framing` is either a complete header line with
    // its CRLF or empty.
    headers.remove("Connection");
    headers.remove("Content-Length");
    headers.remove("Transfer-Encoding");
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    for (const auto &[name, value] : headers.fields())
        head += name + ": " + value + "\r\n";
    head += framing + "Connection: close\r\n\r\n";
    return head;
}

QCoro::Task<bool> HttpReply::send(int status, HttpHeaders headers, QByteArray body)
{
    if (m_headSent)
        co_return false;
    // Both flags are set before the first suspension, so a second send() or begin() made while
    // this one is still writing returns false.
    m_headSent = true;
    m_ended = true;
    // The body goes as a write of its own, so a large shared body is not copied behind the head.
    QList<QByteArray> writes;
    writes.append(headBytes(status, std::move(headers), "Content-Length: " + QByteArray::number(body.size()) + "\r\n"));
    // An answer to HEAD still carries the Content-Length of the body it leaves out.
    if (!m_headRequest && !body.isEmpty())
        writes.append(std::move(body));
    co_return co_await put(std::move(writes));
}

QCoro::Task<bool> HttpReply::begin(int status, HttpHeaders headers)
{
    if (m_headSent)
        co_return false;
    m_headSent = true;
    m_chunked = true;
    // For HEAD the answer ends with its head: writeChunk() then returns false and end() writes
    // nothing.
    m_ended = m_headRequest;
    // An HTTP/1.0 client knows no chunks: its body runs until the close.
    co_return co_await put(QList<QByteArray>(1, headBytes(status, std::move(headers), m_framed ? "Transfer-Encoding: chunked\r\n" : "")));
}

QCoro::Task<bool> HttpReply::writeChunk(QByteArray chunk)
{
    if (!m_chunked || m_ended)
        co_return false;
    // Framed, an empty chunk would read "0\r\n\r\n", the very bytes that end the body, so it is
    // not written.
    if (chunk.isEmpty())
        co_return isOpen();
    if (!m_framed)
        co_return co_await put(QList<QByteArray>(1, std::move(chunk)));
    // Built apart from the await: GCC 12 cannot hold a braced list across a suspension.
    QList<QByteArray> framed;
    framed.reserve(3);
    // The size is in hexadecimal and must be taken before the chunk is moved: 26 bytes go out as
    // "1a", CRLF, the bytes, CRLF.
    framed.append(QByteArray::number(chunk.size(), 16) + "\r\n");
    framed.append(std::move(chunk));
    framed.append(QByteArrayLiteral("\r\n"));
    co_return co_await put(std::move(framed));
}

QCoro::Task<bool> HttpReply::end()
{
    // Calling this again, or after send(), writes nothing, which lets serve call it after any
    // handler that has sent a head.
    if (!m_chunked || m_ended)
        co_return isOpen();
    m_ended = true;
    if (!m_framed)
        co_return isOpen();
    co_return co_await put(QList<QByteArray>(1, QByteArrayLiteral("0\r\n\r\n")));
}

QCoro::Task<bool> HttpReply::put(QList<QByteArray> writes)
{
    // Held locally so that the link survives the wait below without reaching through the reply.
    const std::shared_ptr<detail::HttpLink> link = m_link;
    if (!link->isOpen())
        co_return false;
    // Written as given: a megabyte chunk is not copied once more to put its framing around it.
    for (const QByteArray &bytes : writes) {
        // After a short or failed write the client could no longer tell where the body stands, so
        // the connection is cut.
        if (link->socket->write(bytes) != bytes.size()) {
            link->cut();
            co_return false;
        }
    }
    writes.clear();
    // Waiting for the socket's buffer to drain holds a handler that awaits its writes to the
    // client's pace. True means the bytes went to the operating system, not that the client has
    // read them.
    while (link->isOpen() && link->socket->bytesToWrite() > 0)
        co_await link->changed();
    co_return link->isOpen();
}

// ---- responder -----------------------------------------------------------------------------

HttpResponder::HttpResponder(Clock &clock, Handler handler, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_handler(std::move(handler))
{
}

HttpResponder::~HttpResponder()
{
    close();
}

bool HttpResponder::listen(const QHostAddress &address)
{
    // A second call does not move to another address; it reports whether the first server is still
    // listening.
    if (m_server)
        return m_server->isListening();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &HttpResponder::accept);
    // Port 0 lets the system pick a free port, which port() then reports.
    if (m_server->listen(address, 0))
        return true;
    qCWarning(lcHttpResponder) << "cannot listen on" << address.toString() << ":" << m_server->errorString();
    delete m_server;
    // With the pointer cleared, a later listen() can try again.
    m_server = nullptr;
    return false;
}

bool HttpResponder::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 HttpResponder::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QHostAddress HttpResponder::address() const
{
    return m_server ? m_server->serverAddress() : QHostAddress();
}

void HttpResponder::close()
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    // Cutting wakes the handlers, which may let go of other links meanwhile: take them first.
    std::vector<std::shared_ptr<detail::HttpLink>> open;
    for (const auto &weak : m_links) {
        if (auto link = weak.lock())
            open.push_back(std::move(link));
    }
    m_links.clear();
    for (const auto &link : open)
        link->cut();
}

int HttpResponder::openConnections() const
{
    // Entries whose link has gone or closed remain until the next accept() or close(), so the size
    // of the list would count too many.
    return static_cast<int>(std::count_if(m_links.begin(), m_links.end(), [](const auto &weak) {
        const auto link = weak.lock();
        return link && link->isOpen();
    }));
}

void HttpResponder::accept()
{
    std::erase_if(m_links, [](const auto &weak) { return weak.expired(); });
    // m_server is tested on every pass because serve can reach the handler before it first
    // suspends, and a handler that calls close() clears the pointer.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        auto link = makeLink(socket);
        m_links.push_back(link);
        // serve gets its own copy of the handler and uses no members, so a connection can finish
        // after the responder has gone. The clock is passed by reference and has to last at least
        // until the head is read.
        serve(m_clock, m_handler, std::move(link)).then([] {}, [](const std::exception &error) {
            qCWarning(lcHttpResponder) << "a connection failed:" << error.what();
        });
    }
}

QCoro::Task<void> HttpResponder::serve(Clock &clock, Handler handler, std::shared_ptr<detail::HttpLink> link)
{
    // The head: whatever has come, read again each time more comes, until it is whole, wrong,
    // too big or too slow.
    HttpHeadParse parsed;
    {
        // The block limits the timer to the head; a handler may take longer. The raw pointer is
        // enough for the callback because this coroutine holds the link throughout.
        ClockTimer deadline(clock);
        detail::HttpLink *raw = link.get();
        deadline.start(kHeadTimeLimit, [raw] {
            raw->headTimedOut = true;
            raw->notify();
        });
        for (;;) {
            // Bytes may have arrived before readyRead was connected, so the socket is also read
            // directly. Parsing comes before the time-out test, so a head that is whole when the
            // limit strikes is still served.
            link->received += link->socket->readAll();
            parsed = parseHttpRequestHead(link->received);
            if (parsed.outcome != HttpHeadParse::Outcome::Incomplete || link->headTimedOut || !link->isOpen())
                break;
            co_await link->changed();
        }
    }
    if (!link->isOpen())
        co_return;

    HttpReply reply(link, parsed.head);
    // The lambda captures by reference and `why` may be a temporary, so each call has to be
    // awaited on the spot.
    const auto refuse = [&](int status, const QString &why) -> QCoro::Task<void> {
        qCInfo(lcHttpResponder).noquote() << "refused a request:" << why;
        HttpHeaders headers;
        headers.set("Content-Type", "text/plain; charset=utf-8");
        co_await reply.send(status, std::move(headers), why.toUtf8() + '\n');
    };
    switch (parsed.outcome) {
    case HttpHeadParse::Outcome::Complete:
        break;
    case HttpHeadParse::Outcome::Malformed:
        co_await refuse(400, QStringLiteral("Bad request: ") + parsed.why);
        break;
    case HttpHeadParse::Outcome::TooLarge:
        co_await refuse(400, QStringLiteral("Bad request: the request head is over %1 KiB").arg(kHttpHeadLimit / 1024));
        break;
    // A closed link has already returned above, so an incomplete head here means the time limit
    // passed.
    case HttpHeadParse::Outcome::Incomplete:
        co_await refuse(408, QStringLiteral("Request timeout: the request head did not arrive in %1 s")
                                 .arg(kHeadTimeLimit.count() / 1000));
        break;
    }

    if (parsed.outcome == HttpHeadParse::Outcome::Complete) {
        try {
            // The head and the reply live in this coroutine's frame; a handler must not use them
            // once its task has finished.
            co_await handler(parsed.head, reply);
        } catch (const std::exception &error) {
            qCWarning(lcHttpResponder) << "a handler failed:" << error.what();
        } catch (...) {
            qCWarning(lcHttpResponder) << "a handler failed";
        }
        // Covers a handler that returned without answering as well as one that threw before its
        // head went out.
        if (!reply.headSent())
            co_await reply.send(500);
        else
            co_await reply.end();
    }

    // Whatever else the client sent (a body we do not read) is dropped before the close, so the
    // close goes out as a FIN rather than a reset that could cost the client its answer.
    if (link->isOpen()) {
        link->socket->readAll();
        // Awaited writes have drained by now. That matters because the link's deleter aborts the
        // socket when the last holder lets go.
        link->socket->disconnectFromHost();
    }
}

} // namespace zv
