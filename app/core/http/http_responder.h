#pragma once

#include "core/http/http_headers.h"
#include "core/http/http_request_head.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QLoggingCategory>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace zv {

class Clock;

Q_DECLARE_LOGGING_CATEGORY(lcHttpResponder)

namespace detail {

// One accepted connection, shared by the code reading its head and the handler answering it.
// A waiter checks what it waits for, then awaits changed(); it is resumed on the event loop once
// something it looks at may have moved: bytes arrived or went out, the peer left, the head's
// time ran out, the responder cut it. Several changes in one turn wake it once.
class HttpLink : public QObject
{
public:
    explicit HttpLink(QTcpSocket *socket);
    ~HttpLink() override;

    bool isOpen() const;
    void cut();
    void notify();

    struct Change
    {
        HttpLink *link;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    Change changed() { return Change{this}; }

    QTcpSocket *socket;
    QByteArray received;
    bool wasCut = false;
    bool headTimedOut = false;

private:
    std::vector<std::coroutine_handle<>> m_waiters;
    bool m_wakePosted = false;
};

} // namespace detail

// The handler's side of one request: it answers once, either whole with send() or as a chunked
// body with begin() and writeChunk(). Every write is awaited until the socket has handed it to
// the system, so a reader that falls behind slows its handler instead of filling memory. A
// write returns false once the connection is gone (the client left, or the responder closed);
// the handler should then return. For a HEAD request only heads are written: writeChunk()
// returns false at once. An HTTP/1.0 client gets the chunks unframed, ended by the close.
class HttpReply
{
public:
    HttpReply(std::shared_ptr<detail::HttpLink> link, const HttpRequestHead &request);
    ~HttpReply();
    HttpReply(const HttpReply &) = delete;
    HttpReply &operator=(const HttpReply &) = delete;

    bool isOpen() const;
    bool headSent() const { return m_headSent; }
    bool isHeadRequest() const { return m_headRequest; }
    // Who sent the request, for a handler that serves one peer alone.
    QHostAddress peerAddress() const;

    // The whole answer with its Content-Length. Connection, Content-Length and
    // Transfer-Encoding in `headers` are replaced by the responder's own.
    QCoro::Task<bool> send(int status, HttpHeaders headers = {}, QByteArray body = {});
    // Sends the head of a chunked answer.
    QCoro::Task<bool> begin(int status, HttpHeaders headers = {});
    // Sends one chunk of a begun answer; an empty chunk sends nothing.
    QCoro::Task<bool> writeChunk(QByteArray chunk);
    // Ends a begun answer with its last chunk. The responder calls it when a handler returns
    // without it.
    QCoro::Task<bool> end();

private:
    QCoro::Task<bool> put(QList<QByteArray> writes);
    QByteArray headBytes(int status, HttpHeaders headers, const QByteArray &framing) const;

    std::shared_ptr<detail::HttpLink> m_link;
    bool m_headRequest;
    bool m_framed;
    bool m_headSent = false;
    bool m_chunked = false;
    bool m_ended = false;
};

// A small HTTP/1.1 server for the program's own loopback services. Each connection carries
// one request and is closed after its answer ("Connection: close"). A request head over
// kHttpHeadLimit bytes is answered 400, one that has not arrived kHeadTimeLimit after the
// connection opened 408, both with the reason as text. A complete head goes to the handler, a
// coroutine that answers through its HttpReply; one that returns without answering gives 500.
//
// Threads: the thread that owns it; handlers run on that thread's event loop.
class HttpResponder : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<void>(const HttpRequestHead &request, HttpReply &reply)>;

    static constexpr std::chrono::milliseconds kHeadTimeLimit{10'000};

    HttpResponder(Clock &clock, Handler handler, QObject *parent = nullptr);
    // Closes, so every open connection is cut.
    ~HttpResponder() override;

    // Listens on `address` at a port the system chooses. False when that fails.
    bool listen(const QHostAddress &address);
    bool isListening() const;
    quint16 port() const;
    QHostAddress address() const;

    // Stops listening and cuts every open connection at once, mid-answer or not. Handlers
    // still running see their writes fail and end on their own.
    void close();

    // Connections accepted and not yet closed.
    int openConnections() const;

private:
    void accept();
    static QCoro::Task<void> serve(Clock &clock, Handler handler, std::shared_ptr<detail::HttpLink> link);

    Clock &m_clock;
    Handler m_handler;
    QTcpServer *m_server = nullptr;
    std::vector<std::weak_ptr<detail::HttpLink>> m_links;
};

} // namespace zv
