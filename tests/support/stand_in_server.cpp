/*
 * Runs a small HTTP server on its own thread, so tests can script replies with delays, stalls,
 * faults and paced bodies. Listener turns each accepted socket into a connection object, which
 * parses a request, finds its responder, turns the reply into a list of steps and works through
 * them on the event loop. The test thread and the server thread meet in one shared record under a
 * mutex: routes, logged requests and counters. A gate lets a test hold a reply midway and release
 * it from its own thread.
 */
#include "support/stand_in_server.h"

#include "core/async/clock.h"
#include "support/test_ca.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace zv::test {

// ---- replies -------------------------------------------------------------------------------

StandInReply StandInReply::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    StandInReply reply;
    reply.status = status;
    reply.body = body;
    // An empty content type leaves the header out altogether.
    if (!contentType.isEmpty())
        reply.headers.set("Content-Type", contentType);
    return reply;
}

StandInReply StandInReply::withStatus(int status, const QByteArray &body)
{
    return text(body, body.isEmpty() ? QByteArray() : QByteArray("text/plain"), status);
}

StandInReply StandInReply::redirect(int status, const QByteArray &location)
{
    StandInReply reply;
    reply.status = status;
    reply.headers.set("Location", location);
    return reply;
}

StandInReply StandInReply::gzipped(const QByteArray &plain, GzipLabel label, const QByteArray &contentType)
{
    StandInReply reply;
    reply.body = gzipBytes(plain);
    // With ContentEncoding the compression belongs to the transfer, so a client may undo it
    // unasked and see contentType. Otherwise the compressed bytes are themselves the document, and
    // contentType is not used.
    if (label == GzipLabel::ContentEncoding) {
        reply.headers.set("Content-Type", contentType);
        reply.headers.set("Content-Encoding", "gzip");
    } else {
        reply.headers.set("Content-Type", "application/gzip");
    }
    return reply;
}

StandInReply StandInReply::withHeader(const QByteArray &name, const QByteArray &value) const
{
    // Works on a copy, so one base reply can serve several variants.
    StandInReply copy = *this;
    copy.headers.set(name, value);
    return copy;
}

QString StandInRequest::queryValue(const QString &name) const
{
    // The first match wins when a name is repeated. A missing name and an empty value both give an
    // empty string.
    for (const auto &[n, v] : query) {
        if (n == name)
            return v;
    }
    return {};
}

QByteArray gzipBytes(const QByteArray &plain)
{
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound() gives the worst-case size for this stream, so a single deflate() call with
    // Z_FINISH can complete. The buffer is cut to the real length afterwards.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, plain.size())), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(static_cast<qsizetype>(zs.total_out));
    // Frees the stream before the result is checked, so the throw below does not leak it.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// ---- shared state --------------------------------------------------------------------------

struct StandInServer::Shared
{
    struct Route
    {
        QByteArray method;
        QString path;
        PathMatch match;
        Responder responder;
    };

    // Guards everything below, which the server thread writes and the test thread reads. It is not
    // recursive, so code holding it must not call another method that locks it.
    mutable QMutex mutex;
    std::vector<Route> routes;
    QList<StandInRequest> requests;
    int nextConnectionId = 1;
    int accepted = 0;
    int open = 0;
    int maxOpen = 0;
    // Requests being answered now, with the highest number seen at once. The path and prefix maps
    // keep the same pair for narrower groups.
    int active = 0;
    int maxActive = 0;
    QHash<QString, int> activeByPath;
    QHash<QString, int> maxActiveByPath;
    QHash<QString, int> activeByPrefix;
    QHash<QString, int> maxActiveByPrefix;

    Responder find(const QByteArray &method, const QString &path) const
    {
        QMutexLocker lock(&mutex);
        // Searches from the newest route back, so a later route replaces an earlier one for the
        // same path. Order alone decides: a prefix route added after an exact one wins over it.
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            if (it->method != "*" && it->method != method)
                continue;
            if (it->match == PathMatch::Exact ? path == it->path : path.startsWith(it->path))
                return it->responder;
        }
        return {};
    }
};

namespace {

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Keeps the status line well formed for codes that are not listed.
    default: return "Status";
    }
}

QList<std::pair<QString, QString>> decodeForm(const QByteArray &query)
{
    QList<std::pair<QString, QString>> items;
    for (QByteArray part : query.split('&')) {
        if (part.isEmpty())
            continue;
        // Plus signs become spaces before the percent decoding, so an encoded plus survives.
        // "a=1%2B2&b&c=x+y" gives a = "1+2", b = "" and c = "x y".
        part.replace('+', ' ');
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

// One accepted connection; answers its requests one after another (keep-alive).
class Connection : public QObject
{
public:
    Connection(qintptr descriptor, std::shared_ptr<StandInServer::Shared> shared, bool tls, QObject *parent,
               bool plainOnTlsPort = false)
        : QObject(parent)
        , m_shared(std::move(shared))
        , m_socket(new QSslSocket(this))
        , m_plainOnTlsPort(plainOnTlsPort)
    {
        // Takes over the accepted descriptor; from here on the socket closes it.
        m_socket->setSocketDescriptor(descriptor);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_id = m_shared->nextConnectionId++;
            ++m_shared->accepted;
            m_shared->maxOpen = std::max(m_shared->maxOpen, ++m_shared->open);
        }
        connect(m_socket, &QSslSocket::readyRead, this, &Connection::onReadyRead);
        connect(m_socket, &QSslSocket::disconnected, this, &Connection::gone);
        connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
            // Continues a long write once less than one slice is left in the socket. The flag goes
            // down first, because run() may raise it again for the next slice.
            if (m_draining && m_socket->bytesToWrite() < kWriteSlice) {
                m_draining = false;
                run();
            }
        });
        m_pace.setTimerType(Qt::PreciseTimer);
        m_pace.setInterval(kPaceTickMs);
        connect(&m_pace, &QTimer::timeout, this, &Connection::pace);
        m_tlsExpected = tls;
        if (tls) {
            const TestCa &ca = TestCa::shared();
            // The certificate and key have to be set before the handshake starts. VerifyNone means
            // the client is not asked for a certificate of its own.
            m_socket->setLocalCertificate(ca.serverCertificate());
            m_socket->setPrivateKey(ca.serverKey());
            m_socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            m_socket->startServerEncryption();
        }
    }

    ~Connection() override
    {
        // Under the gate's lock: an opening gate either posts before this or not at all.
        if (m_gate)
            m_gate->leave(this);
        // Covers a connection destroyed while still open, as when the server stops. The counters
        // then come down as they would after a normal disconnect.
        account();
    }

private:
    // One entry of an answer's plan. Which fields matter depends on the kind: ms for Wait, gate
    // for Gate, rate for Paced.
    struct Step
    {
        enum Kind { Write, Paced, StartBodyClock, Wait, Forever, Gate, Reset, Close, Done } kind;
        QByteArray bytes;
        int ms = 0;
        std::shared_ptr<StandInGate> gate{};
        // Body bytes in `bytes` (a chunk's framing is not body).
        qint64 body = 0;
        // Paced: bytes a second.
        double rate = 0;
    };

    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        if (!m_socket->isEncrypted() && !m_tlsExpected && m_buffer.startsWith('\x16')) {
            // A TLS handshake sent to this plain port: answer as web servers do, in plain text.
            m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            m_socket->disconnectFromHost();
            m_buffer.clear();
            return;
        }
        // Bytes that arrive during an answer stay in the buffer, so pipelined requests are
        // answered in order once the present one is done.
        if (!m_answering)
            answerNext();
    }

    void answerNext()
    {
        StandInRequest request;
        // An incomplete request stays in the buffer, and the next readyRead tries again.
        if (!takeRequest(request))
            return;
        m_answering = true;
        {
            // The request is logged and counted before its responder runs, so a test can see it
            // while the answer is still held back.
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests.append(request);
            m_shared->maxActive = std::max(m_shared->maxActive, ++m_shared->active);
            int &onPath = m_shared->activeByPath[request.path];
            int &maxOnPath = m_shared->maxActiveByPath[request.path];
            maxOnPath = std::max(maxOnPath, ++onPath);
            // Walks the prefixes that were registered for counting, so a path under two of them
            // counts for both.
            for (auto it = m_shared->activeByPrefix.begin(); it != m_shared->activeByPrefix.end(); ++it)
                if (request.path.startsWith(it.key())) {
                    int &most = m_shared->maxActiveByPrefix[it.key()];
                    most = std::max(most, ++it.value());
                }
            m_answeringPath = request.path;
        }
        const StandInServer::Responder responder = m_plainOnTlsPort ? nullptr : m_shared->find(request.method, request.path);
        // What web servers in front of panels answer to plain http on their https port.
        const StandInReply reply = m_plainOnTlsPort ? StandInReply::withStatus(400, "The plain HTTP request was sent to HTTPS port")
                                   : responder      ? responder(request)
                                                    : StandInReply::withStatus(404, "no route");
        const bool clientCloses = HttpHeaders::sameName(request.headers.value("Connection"), "close");
        m_plan = plan(reply, request.method == "HEAD", clientCloses);
        m_meter = reply.meter;
        // The same condition as in plan(), kept here because pace() frames its pieces itself.
        m_chunked = reply.chunked && reply.bodyTimeLimitMs < 0;
        m_next = 0;
        m_written = 0;
        m_draining = false;
        m_bodyTimeLimitMs = reply.bodyTimeLimitMs;
        // A new number for each answer turns timers left over from an earlier one into no-ops.
        ++m_generation;
        run();
    }

    bool takeRequest(StandInRequest &out)
    {
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // Splits at the line feed; trimming each line then removes the carriage return.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 3) {
            m_socket->abort();
            return false;
        }
        HttpHeaders headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        // Gives 0 when the header is missing, so such a request ends with its head.
        const qint64 length = headers.value("Content-Length").toLongLong();
        // Waits for the whole body without consuming anything. With headEnd at 96 and a length of
        // 20 it takes 120 bytes to go on.
        if (m_buffer.size() < headEnd + 4 + length)
            return false;

        out.receivedMicros = systemClock().monotonicMicros();
        out.connectionId = m_id;
        out.method = requestLine[0];
        out.rawTarget = requestLine[1];
        // The query is cut off before decoding, so an encoded question mark in the path does not
        // start one.
        const qsizetype q = out.rawTarget.indexOf('?');
        out.path = QUrl::fromPercentEncoding(q < 0 ? out.rawTarget : out.rawTarget.left(q));
        if (q >= 0)
            out.query = decodeForm(out.rawTarget.mid(q + 1));
        out.headers = headers;
        out.body = m_buffer.mid(headEnd + 4, length);
        // Removes exactly this request and leaves the start of a following one in the buffer.
        m_buffer.remove(0, headEnd + 4 + length);
        return true;
    }

    // Turns a reply into steps without touching the socket: delay, head, body with its stalls or
    // faults, then the ending. All timing is settled here, and run() just carries it out.
    static std::vector<Step> plan(const StandInReply &reply, bool isHead, bool clientCloses)
    {
        using Fault = StandInReply::Fault;
        std::vector<Step> steps;
        const auto wait = [&steps](int ms) {
            if (ms == kForever)
                steps.push_back({Step::Forever, {}, 0});
            else if (ms > 0)
                steps.push_back({Step::Wait, {}, ms});
        };
        wait(reply.headDelayMs);
        if (reply.fault == Fault::CloseWithoutAnswer || reply.fault == Fault::ResetBeforeHead) {
            steps.push_back({reply.fault == Fault::CloseWithoutAnswer ? Step::Close : Step::Reset, {}, 0});
            return steps;
        }

        const QByteArray body = isHead ? QByteArray() : reply.body;
        const bool timeLimited = reply.bodyTimeLimitMs >= 0;
        const bool chunked = reply.chunked && !timeLimited;
        // A body limited by time, or shorter than its declared length, cannot be followed by
        // another answer on the same connection, so these cases close it.
        const bool closing = reply.closeAfter || clientCloses || timeLimited || reply.declaredLength > reply.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers.fields())
            head += name + ": " + value + "\r\n";
        // Headers set by the test win over the computed ones. A time-limited body gets neither
        // length nor chunking, so its end is the close. For HEAD the length is still that of the
        // full body.
        if (!timeLimited && !reply.headers.contains("Content-Length") && !reply.headers.contains("Transfer-Encoding")) {
            if (chunked)
                head += "Transfer-Encoding: chunked\r\n";
            else
                head += "Content-Length: "
                    + QByteArray::number(reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size()) + "\r\n";
        }
        if (closing)
            head += "Connection: close\r\n";
        head += "\r\n";
        steps.push_back({Step::Write, head, 0});
        // Comes after the head, so a head delay does not use up the body's time.
        if (timeLimited)
            steps.push_back({Step::StartBodyClock, {}, 0});

        const bool midBodyFault = reply.fault == Fault::ResetMidBody || reply.fault == Fault::CloseMidBody;
        const auto write = [&](const QByteArray &piece) {
            if (piece.isEmpty())
                return;
            // A chunk is its size in hex, the data and a line end: 26 bytes go out as "1a", the
            // data and the framing. The last field counts the 26 alone.
            if (chunked)
                steps.push_back({Step::Write, QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n", 0, {},
                                 piece.size()});
            else
                steps.push_back({Step::Write, piece, 0, {}, piece.size()});
        };
        // A gate takes precedence over a stall time when both are set.
        const auto stall = [&] {
            if (reply.stallGate)
                steps.push_back({Step::Gate, {}, 0, reply.stallGate});
            else
                wait(reply.stallMs);
        };
        qint64 pos = 0;
        const qint64 size = body.size();
        if (reply.pacedBytesPerSecond > 0) {
            // A fault cuts the body at faultAt, held within 0 and the size, so an offset past the
            // end sends all of it before the fault.
            const qint64 end = midBodyFault ? std::clamp<qint64>(reply.faultAt, 0, size) : size;
            const auto paced = [&](qint64 from, qint64 to) {
                if (to > from)
                    steps.push_back({Step::Paced, body.mid(from, to - from), 0, {}, to - from, reply.pacedBytesPerSecond});
            };
            // The stall splits the body in two paced steps, each with its own clock: 100 bytes
            // with a stall at 40 give 0 to 40, the stall, then 40 to 100.
            if (reply.stallAt >= 0 && reply.stallAt <= end) {
                paced(0, reply.stallAt);
                stall();
                paced(reply.stallAt, end);
            } else {
                paced(0, end);
            }
        } else {
            bool stalled = false;
            // Each round cuts at the nearest of chunk size, stall and fault. Ten bytes with chunks
            // of 4 and a stall at 6 go out as 0 to 4, 4 to 6, the stall, then 6 to 10, with the
            // slow interval after the first two pieces.
            for (;;) {
                // Tested before the end check, so a stall at the full size still happens, after
                // the last byte. The flag keeps it from repeating at the same position.
                if (!stalled && pos == reply.stallAt) {
                    stall();
                    stalled = true;
                }
                if (pos >= size || (midBodyFault && pos >= reply.faultAt))
                    break;
                qint64 end = size;
                if (reply.slowChunkBytes > 0)
                    end = std::min(end, pos + reply.slowChunkBytes);
                if (!stalled && reply.stallAt > pos)
                    end = std::min(end, reply.stallAt);
                if (midBodyFault && reply.faultAt > pos)
                    end = std::min(end, reply.faultAt);
                write(body.mid(pos, end - pos));
                pos = end;
                if (reply.slowChunkBytes > 0 && pos < size)
                    wait(reply.slowIntervalMs);
            }
        }
        if (midBodyFault) {
            // Give the client time to read what was sent before the connection goes.
            wait(50);
            steps.push_back({reply.fault == Fault::ResetMidBody ? Step::Reset : Step::Close, {}, 0});
            return steps;
        }
        // The empty chunk marks a complete body. Answers with a mid-body fault have returned
        // above, so their chunked bodies stay visibly unfinished.
        if (chunked && !isHead)
            steps.push_back({Step::Write, "0\r\n\r\n", 0});
        // A server still sending a long body does not close at once. A close that comes before
        // Qt has seen its own request written makes it send the request again.
        if (!isHead && reply.declaredLength > body.size())
            wait(200);
        steps.push_back({closing ? Step::Close : Step::Done, {}, 0});
        return steps;
    }

    // Works through the plan until a step has to wait, then returns; a timer, the gate or the
    // drained socket calls it again. m_next already points past the current step, so it resumes
    // with the following one.
    void run()
    {
        while (m_next < m_plan.size()) {
            const Step &step = m_plan[m_next++];
            switch (step.kind) {
            case Step::Write: {
                // A long body goes out as the socket drains, so the socket never holds a copy of
                // all of it (a bench's catalogue lists would count twice in its memory).
                const qint64 n = std::min<qint64>(step.bytes.size() - m_written, kWriteSlice);
                const qint64 put = m_socket->write(step.bytes.constData() + m_written, n);
                // Plain body bytes are metered slice by slice. A framed chunk is metered once,
                // after its last slice, because a slice may hold framing too. The head has no body
                // bytes and is not metered.
                if (step.body == step.bytes.size())
                    metered(put);
                m_written += n;
                if (m_written < step.bytes.size()) {
                    // Steps back so the next run() continues the same write at m_written. A body
                    // of 2.5 MiB goes out in slices of 1, 1 and 0.5 MiB.
                    --m_next;
                    m_draining = true;
                    return;
                }
                m_written = 0;
                if (step.body > 0 && step.body != step.bytes.size())
                    metered(step.body);
                break;
            }
            case Step::Paced:
                m_pacedSent = 0;
                m_paceClock.start();
                m_pace.start();
                return;
            case Step::StartBodyClock:
                // Does not return, so the body goes out while the limit runs. When it fires, the
                // generation check skips it if that answer is already over.
                QTimer::singleShot(m_bodyTimeLimitMs, this, [this, g = m_generation] {
                    if (g == m_generation && m_answering)
                        endBody();
                });
                break;
            case Step::Wait:
                // A wait of an answer that has been cut short by then does not go on with it.
                QTimer::singleShot(step.ms, this, [this, g = m_generation] {
                    if (g == m_generation)
                        run();
                });
                return;
            // Nothing is scheduled, so the answer hangs until the client leaves or a body time
            // limit ends it.
            case Step::Forever:
                return;
            case Step::Gate:
                // Remembered so that the destructor can withdraw from the gate if the client goes
                // away first.
                m_gate = step.gate;
                step.gate->arrive(this, [this, g = m_generation] {
                    if (g == m_generation)
                        run();
                });
                return;
            case Step::Reset: {
                // SO_LINGER with a zero time makes close() send RST instead of FIN.
                const linger hard{1, 0};
                ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                m_socket->abort();
                // abort() may already have led here through the disconnected signal. A second call
                // does no harm, as the counters move once and deleteLater() may be repeated.
                gone();
                return;
            }
            case Step::Close:
                // The request leaves the active counts before the close goes out, so a client that
                // has seen the close no longer finds it counted.
                answered();
                m_socket->disconnectFromHost();
                return;
            case Step::Done:
                answered();
                // Starts on a request that is already buffered. This can replace m_plan, so step
                // must not be used afterwards.
                answerNext();
                return;
            }
        }
    }

    // One tick of a paced body: sends what the rate has made due since the step began.
    void pace()
    {
        // Stops a tick that comes when the paced step is no longer the current one or the socket
        // is not connected.
        if (m_next == 0 || m_plan[m_next - 1].kind != Step::Paced || m_socket->state() != QAbstractSocket::ConnectedState) {
            m_pace.stop();
            return;
        }
        const Step &step = m_plan[m_next - 1];
        // A client that does not read holds the rest back; the clock runs on, so it comes as
        // one catch-up once the socket drains.
        if (m_socket->bytesToWrite() >= kWriteSlice)
            return;
        const double elapsed = double(m_paceClock.nsecsElapsed()) / 1e9;
        // Computed from the time since the step began and not per tick, so late ticks lose
        // nothing. At 1000 bytes a second, 25 ms make 25 bytes due; with 10 already sent, 15 go
        // out now.
        const qint64 due = std::min<qint64>(step.bytes.size(), std::llround(step.rate * elapsed));
        if (due > m_pacedSent) {
            const QByteArray piece = QByteArray::fromRawData(step.bytes.constData() + m_pacedSent, due - m_pacedSent);
            const qint64 put = m_chunked ? m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n")
                                         : m_socket->write(piece);
            if (put > 0)
                metered(piece.size());
            m_pacedSent = due;
        }
        if (m_pacedSent < step.bytes.size())
            return;
        m_pace.stop();
        run();
    }

    void metered(qint64 bytes)
    {
        // A write that failed or wrote nothing adds nothing.
        if (m_meter && bytes > 0)
            m_meter->sent += bytes;
    }

    // The body's time is up: what was written goes out, then the connection closes.
    void endBody()
    {
        m_pace.stop();
        // Disarms waits and gate calls still pending for this answer, which would otherwise run
        // into the cleared plan.
        ++m_generation;
        m_plan.clear();
        m_next = 0;
        m_written = 0;
        m_draining = false;
        answered();
        m_socket->disconnectFromHost();
    }

    void answered()
    {
        // Several endings can reach this for one answer; the flag lets the first do the counting.
        if (!m_answering)
            return;
        m_answering = false;
        m_pace.stop();
        if (m_meter) {
            // Marks the meter as ended on a broken answer as well, since a lost connection passes
            // through here too.
            m_meter->ended = true;
            m_meter.reset();
        }
        QMutexLocker lock(&m_shared->mutex);
        --m_shared->active;
        --m_shared->activeByPath[m_answeringPath];
        // The check above zero matters when a prefix is registered during a request: its count
        // starts at 0, and the end of that request must not take it to -1.
        for (auto it = m_shared->activeByPrefix.begin(); it != m_shared->activeByPrefix.end(); ++it)
            if (m_answeringPath.startsWith(it.key()) && it.value() > 0)
                --it.value();
    }

    // Takes the connection off the books once, whether the disconnect or the destructor gets here
    // first.
    void account()
    {
        answered();
        if (m_counted)
            return;
        m_counted = true;
        QMutexLocker lock(&m_shared->mutex);
        --m_shared->open;
    }

    void gone()
    {
        account();
        // Deferred, because this runs inside the socket's own signal or inside run(), where
        // deleting at once would pull the object from under its caller.
        deleteLater();
    }

    std::shared_ptr<StandInServer::Shared> m_shared;
    QSslSocket *m_socket;
    bool m_plainOnTlsPort = false;
    bool m_tlsExpected = false;
    int m_id = 0;
    QByteArray m_buffer;
    bool m_answering = false;
    QString m_answeringPath;
    bool m_counted = false;
    std::vector<Step> m_plan;
    std::shared_ptr<StandInGate> m_gate;
    size_t m_next = 0;
    // How much of the current write step has gone to the socket, and whether the rest waits for it to drain.
    qint64 m_written = 0;
    bool m_draining = false;
    // 1 MiB: the largest single write, and the level below which a waiting body goes on.
    static constexpr qint64 kWriteSlice = 1 << 20;
    // Paced bodies: the step's clock, the bytes it has sent, and its ticks.
    static constexpr int kPaceTickMs = 10;
    QElapsedTimer m_paceClock;
    qint64 m_pacedSent = 0;
    QTimer m_pace;
    bool m_chunked = false;
    std::shared_ptr<StandInBodyMeter> m_meter;
    int m_bodyTimeLimitMs = -1;
    // Counts the answers begun and cut short, so that timers of an earlier one do nothing.
    quint64 m_generation = 0;
};

} // namespace

// Lives on the server thread and is the parent of its connections, so they run there and go down
// with it.
class Listener : public QTcpServer
{
public:
    Listener(std::shared_ptr<StandInServer::Shared> shared, bool tls) : m_shared(std::move(shared)), m_tls(tls) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_tls) {
            new Connection(descriptor, m_shared, false, this);
            return;
        }
        // Look at the first byte without taking it: a TLS handshake starts with 0x16, anything
        // else is plain http sent to this https port.
        auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
            // Switched off at once, since the descriptor stays readable and passes to the
            // connection's socket. Deletion waits because this is the notifier's own signal.
            notifier->setEnabled(false);
            notifier->deleteLater();
            char first = 0;
            const ssize_t n = ::recv(int(descriptor), &first, 1, MSG_PEEK);
            // The client left, or the read failed, before a first byte. No connection object owns
            // the descriptor yet, so it is closed here, and such a client is not counted as
            // accepted.
            if (n <= 0) {
                ::close(int(descriptor));
                return;
            }
            if (first == 0x16)
                new Connection(descriptor, m_shared, true, this);
            else
                new Connection(descriptor, m_shared, false, this, true);
        });
    }

private:
    std::shared_ptr<StandInServer::Shared> m_shared;
    bool m_tls;
};

// ---- server --------------------------------------------------------------------------------

StandInServer::StandInServer(Transport transport)
    : m_shared(std::make_shared<Shared>())
    , m_transport(transport)
{
    // Touches the shared test certificates on the caller's thread, so the server thread is not the
    // first to use them.
    if (transport == Transport::Tls)
        TestCa::shared();
    m_thread.setObjectName(QStringLiteral("stand-in server"));
    // Has no parent, because an object with one cannot be moved to another thread. It is deleted
    // when the thread finishes.
    m_listener = new Listener(m_shared, transport == Transport::Tls);
    m_listener->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.start();
    bool listening = false;
    // Listening has to start on the thread the listener lives on. The blocking call makes the
    // captured reference valid throughout and has m_port set before url() can be used. Port 0
    // picks a free one.
    QMetaObject::invokeMethod(m_listener, [this, &listening] {
        listening = m_listener->listen(QHostAddress(standInHost()), 0);
        m_port = m_listener->serverPort();
    }, Qt::BlockingQueuedConnection);
    if (!listening) {
        // The destructor does not run when a constructor throws, and destroying a running QThread
        // is fatal, so the thread is stopped here.
        m_thread.quit();
        m_thread.wait();
        throw std::runtime_error("stand-in server could not listen on " + standInHost().toStdString());
    }
}

QString standInHost()
{
    // The environment variable moves both the listening address and the one in url(); without it
    // the server stays on loopback.
    const QString host = qEnvironmentVariable("ZV_STAND_IN_HOST");
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

StandInServer::~StandInServer()
{
    m_thread.quit();
    // Waits until the thread has ended, and with it the listener and its open connections, before
    // the members go.
    m_thread.wait();
}

QUrl StandInServer::url(const QString &pathAndQuery) const
{
    const QString scheme = m_transport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http");
    // The path is filled in last, so percent escapes in it are not taken for placeholders, and
    // fromEncoded() keeps them as the test wrote them.
    return QUrl::fromEncoded(QStringLiteral("%1://%2:%3%4").arg(scheme, standInHost()).arg(m_port).arg(pathAndQuery).toUtf8());
}

void StandInServer::route(const QByteArray &method, const QString &path, Responder responder, PathMatch match)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes.push_back({method, path, match, std::move(responder)});
}

void StandInServer::route(const QByteArray &method, const QString &path, const StandInReply &reply, PathMatch match)
{
    route(method, path, [reply](const StandInRequest &) { return reply; }, match);
}

void StandInServer::routeSequence(const QByteArray &method, const QString &path, QList<StandInReply> replies)
{
    if (replies.isEmpty())
        throw std::invalid_argument("routeSequence needs at least one reply");
    // Held by pointer because find() hands out a copy of the responder for each request. A counter
    // stored by value would start at 0 in each copy.
    auto next = std::make_shared<std::atomic<int>>(0);
    route(method, path, [replies = std::move(replies), next](const StandInRequest &) {
        const int i = next->fetch_add(1);
        // The last reply repeats: with three replies the requests get numbers 0, 1, 2, 2 and so
        // on. An empty list would make this index -1, hence the check above.
        return replies[std::min<qsizetype>(i, replies.size() - 1)];
    });
}

QList<StandInRequest> StandInServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    // Returns a copy taken under the lock, so the caller can go through it while the server logs
    // more.
    return m_shared->requests;
}

QList<StandInRequest> StandInServer::requestsTo(const QString &path) const
{
    QList<StandInRequest> out;
    // requests() takes the lock itself, so this method must not hold it as well.
    for (const StandInRequest &r : requests()) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

int StandInServer::requestCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return static_cast<int>(m_shared->requests.size());
}

int StandInServer::connectionsAccepted() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->accepted;
}

int StandInServer::openConnections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->open;
}

int StandInServer::maxOpenConnections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->maxOpen;
}

int StandInServer::maxActiveRequests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->maxActive;
}

int StandInServer::maxActiveRequestsTo(const QString &path) const
{
    QMutexLocker lock(&m_shared->mutex);
    // Gives 0 for a path that was never requested.
    return m_shared->maxActiveByPath.value(path);
}

int StandInServer::maxActiveRequestsUnder(const QString &prefix) const
{
    QMutexLocker lock(&m_shared->mutex);
    // Has a count just for a prefix given to countActiveRequestsUnder() beforehand; others give 0.
    return m_shared->maxActiveByPrefix.value(prefix);
}

int StandInServer::activeRequestsUnder(const QString &prefix) const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->activeByPrefix.value(prefix);
}

void StandInServer::countActiveRequestsUnder(const QString &prefix)
{
    QMutexLocker lock(&m_shared->mutex);
    // Starts at 0, so requests already under way are not included. Calling it again for the same
    // prefix restarts both numbers.
    m_shared->activeByPrefix.insert(prefix, 0);
    m_shared->maxActiveByPrefix.insert(prefix, 0);
}

void StandInServer::clearRecords()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->requests.clear();
    m_shared->accepted = 0;
    // The high marks fall to the present counts and not to 0, as open connections and running
    // answers go on: with two still open, maxOpen becomes 2. Routes stay, and connection ids keep
    // counting up.
    m_shared->maxOpen = m_shared->open;
    m_shared->maxActive = m_shared->active;
    m_shared->maxActiveByPath = m_shared->activeByPath;
}

struct StandInGate::State
{
    mutable QMutex mutex;
    bool open = false;
    // Set by the first arrival and never cleared, so a test can tell that an answer got as far as
    // the gate.
    bool reached = false;
    QList<std::pair<QObject *, std::function<void()>>> waiting;
};

StandInGate::StandInGate() : m_state(std::make_unique<State>()) {}

// Defined here, where State is a complete type, as the unique_ptr needs for deleting it.
StandInGate::~StandInGate() = default;

void StandInGate::open()
{
    // Posted under the lock, so a context that leaves meanwhile is not posted to.
    QMutexLocker lock(&m_state->mutex);
    m_state->open = true;
    // Queued, so each waiter continues on the thread of its own context and not on the one that
    // opens the gate.
    for (auto &[context, go] : m_state->waiting)
        QMetaObject::invokeMethod(context, std::move(go), Qt::QueuedConnection);
    m_state->waiting.clear();
}

bool StandInGate::isOpen() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->open;
}

bool StandInGate::reached() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->reached;
}

void StandInGate::arrive(QObject *context, std::function<void()> go)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->reached = true;
    // Posted even when the gate is already open, so run() is not entered again from within itself.
    // The gate does not close again, so later arrivals pass as well.
    if (m_state->open)
        QMetaObject::invokeMethod(context, std::move(go), Qt::QueuedConnection);
    else
        m_state->waiting.append({context, std::move(go)});
}

void StandInGate::leave(QObject *context)
{
    // Takes the same lock as open(), so after this returns no new call is posted to the context.
    // Qt discards one already posted when the context is destroyed.
    QMutexLocker lock(&m_state->mutex);
    m_state->waiting.removeIf([context](const auto &waiter) { return waiter.first == context; });
}

} // namespace zv::test
