#pragma once

#include "core/http/http_headers.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace zv::test {

// Pass as a delay to wait until the server shuts down.
inline constexpr int kForever = -1;

// A door that holds a reply's body where it stalls until the test opens it, and tells the test
// when a reply has come to it. Any thread.
class StandInGate
{
public:
    StandInGate();
    ~StandInGate();
    StandInGate(const StandInGate &) = delete;
    StandInGate &operator=(const StandInGate &) = delete;

    void open();
    bool isOpen() const;
    // Whether a reply has sent everything before the door.
    bool reached() const;

    // The server's side: `go` runs on `context`'s thread once the door is open, unless the
    // context leaves first (as it is destroyed).
    void arrive(QObject *context, std::function<void()> go);
    void leave(QObject *context);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// What one reply's body put on the wire, for a test that compares it with what a client kept.
// Any thread.
struct StandInBodyMeter
{
    // Body bytes handed to the socket (chunk framing not counted). A client that closes early
    // may not have read the last of them.
    std::atomic<qint64> sent{0};
    // The answer is over: its body went out whole, was cut short, or the connection went.
    std::atomic<bool> ended{false};
};

// One scripted answer: what to send, and how badly.
struct StandInReply
{
    // Qt sends a request again once when its connection is reset before any answer came, so
    // a route with ResetBeforeHead usually records two requests per client request.
    enum class Fault {
        None,
        CloseWithoutAnswer, // read the request, then close (FIN) without a byte of answer
        ResetBeforeHead,    // read the request, then reset (RST) without a byte of answer
        ResetMidBody,       // send the head and faultAt body bytes, then reset
        CloseMidBody,       // send the head and faultAt body bytes, then close
    };

    int status = 200;
    HttpHeaders headers;
    QByteArray body;

    // Pause before the status line; kForever never answers.
    int headDelayMs = 0;
    // Pause once stallAt body bytes are out; kForever never sends the rest. With a gate, the
    // pause lasts until the gate opens instead.
    qint64 stallAt = -1;
    int stallMs = 0;
    std::shared_ptr<StandInGate> stallGate;
    // Send the body slowChunkBytes at a time, slowIntervalMs apart.
    int slowChunkBytes = 0;
    int slowIntervalMs = 0;
    Fault fault = Fault::None;
    qint64 faultAt = 0;
    // Content-Length to announce instead of the body's size (an oversize one ends in a close).
    qint64 declaredLength = -1;
    // Chunked transfer encoding instead of Content-Length.
    bool chunked = false;
    // Close the connection after this answer instead of keeping it alive.
    bool closeAfter = false;
    // End the body this long after the head went out, wherever it got to, and close (FIN), as a
    // live source that drops does; -1: no limit. Such a body goes without Content-Length or
    // chunks, so the close is its clean end.
    int bodyTimeLimitMs = -1;
    // Send the body at this rate measured from its start (after a stall, from the stall's end),
    // on a precise timer: by any moment the bytes out are the rate times the time gone, so the
    // rate holds over a long body whatever the timer's jitter. A client that reads slower gets
    // the backlog once it reads again. Takes the place of slowChunkBytes and slowIntervalMs.
    double pacedBytesPerSecond = 0;
    // Counts what this answer's body sent.
    std::shared_ptr<StandInBodyMeter> meter;

    static StandInReply text(const QByteArray &body, const QByteArray &contentType = "text/plain; charset=utf-8",
                             int status = 200);
    static StandInReply withStatus(int status, const QByteArray &body = {});
    static StandInReply redirect(int status, const QByteArray &location);
    // The body gzipped, labelled "Content-Encoding: gzip" or served as a plain .gz file.
    enum class GzipLabel { ContentEncoding, FileOnly };
    static StandInReply gzipped(const QByteArray &plain, GzipLabel label,
                                const QByteArray &contentType = "text/plain; charset=utf-8");

    StandInReply withHeader(const QByteArray &name, const QByteArray &value) const;
};

// A request as the stand-in received it.
struct StandInRequest
{
    // Monotonic microseconds on the same origin as zv::systemClock().monotonicMicros(),
    // taken when the whole request had arrived.
    std::int64_t receivedMicros = 0;
    int connectionId = 0;
    QByteArray method;
    QString path;          // percent-decoded, without the query
    QByteArray rawTarget;  // as sent on the request line
    QList<std::pair<QString, QString>> query; // decoded as a form: "+" is a space
    HttpHeaders headers;
    QByteArray body;

    QString queryValue(const QString &name) const;
};

QByteArray gzipBytes(const QByteArray &plain);

// The address the stand-ins serve on: 127.0.0.1, or ZV_STAND_IN_HOST where a whole-program run
// in a network namespace of its own wants a provider that is not on this computer.
QString standInHost();

// An HTTP/1.1 server on standInHost() with an ephemeral port, for tests. Connections stay open
// between requests (keep-alive) unless the client or the reply asks to close, so a client's
// connection reuse and per-host cap show in the connection counts.
//
// Threads: the server runs on its own thread, so a test that blocks, or a client busy on the
// test's loop, cannot starve it and stalls and resets happen on time. Every public function
// may be called from any thread. Responders run on the server's thread, one at a time.
class StandInServer
{
public:
    enum class Transport { Plain, Tls }; // Tls: certificate of TestCa::shared()
    enum class PathMatch { Exact, Prefix };
    using Responder = std::function<StandInReply(const StandInRequest &)>;

    explicit StandInServer(Transport transport = Transport::Plain);
    ~StandInServer();
    StandInServer(const StandInServer &) = delete;
    StandInServer &operator=(const StandInServer &) = delete;

    quint16 port() const { return m_port; }
    // "http(s)://<standInHost()>:<port>" + pathAndQuery, taken as already encoded.
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // A method of "*" matches any. The route added last wins among those that match; a request
    // that matches none gets 404.
    void route(const QByteArray &method, const QString &path, Responder responder, PathMatch match = PathMatch::Exact);
    void route(const QByteArray &method, const QString &path, const StandInReply &reply, PathMatch match = PathMatch::Exact);
    // Answers in turn; the last one repeats.
    void routeSequence(const QByteArray &method, const QString &path, QList<StandInReply> replies);

    QList<StandInRequest> requests() const;
    QList<StandInRequest> requestsTo(const QString &path) const;
    int requestCount() const;
    int connectionsAccepted() const;
    int openConnections() const;
    // Highest number of connections open at once.
    int maxOpenConnections() const;
    // Highest number of requests being answered at once (from arrival to the answer's end).
    int maxActiveRequests() const;
    // The same for the requests to one path.
    int maxActiveRequestsTo(const QString &path) const;
    // The same for the requests to every path under `prefix` together, counted from the first
    // call for that prefix on (e.g. "/live/": how many streams were open at once at most).
    int maxActiveRequestsUnder(const QString &prefix) const;
    // How many of those are being answered now.
    int activeRequestsUnder(const QString &prefix) const;
    void countActiveRequestsUnder(const QString &prefix);
    // Forgets recorded requests and resets the maxima to what is open now.
    void clearRecords();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    class Listener *m_listener = nullptr;
    quint16 m_port = 0;
    Transport m_transport;
};

} // namespace zv::test
