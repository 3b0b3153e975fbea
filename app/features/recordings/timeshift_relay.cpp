#include "features/recordings/timeshift_relay.h"

#include "core/async/clock.h"
#include "core/http/http_responder.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <limits>

namespace zv {

Q_LOGGING_CATEGORY(lcTimeshiftRelay, "zv.recordings.relay")

namespace {

constexpr int kFileWaits = 75;
constexpr int kFileWaitMs = 200;
constexpr int kPollMs = 120;
constexpr int kNextPartIdleMs = 1'500;
constexpr int kEndIdleMs = 30'000;

// Nobody can guess 128 random bits, so a route cannot be found by trying ids.
QString routeToken()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof words);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The part file the recorder writes after `path`: "x.ts" → "x_part2.ts", "x_part2.ts" →
// "x_part3.ts".
std::optional<QString> nextPartPath(const QString &path)
{
    if (!path.endsWith(QLatin1String(".ts")))
        return std::nullopt;
    const QString stem = path.chopped(3);
    static const QRegularExpression numbered(QStringLiteral("_part(\\d+)$"));
    const QRegularExpressionMatch match = numbered.match(stem);
    if (!match.hasMatch())
        return stem + QStringLiteral("_part2.ts");
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    if (!ok || n == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return stem.left(match.capturedStart()) + QStringLiteral("_part") + QString::number(n + 1) + QStringLiteral(".ts");
}

// Braced lists cannot be held across a suspension by GCC 12, so the coroutines take these.
HttpHeaders textHeaders()
{
    HttpHeaders headers;
    headers.set("Content-Type", "text/plain; charset=utf-8");
    return headers;
}

// The length on disk now, read from the path (the recorder may have replaced the file under an
// open handle); -1 when it is gone.
qint64 lengthAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

} // namespace

struct TimeshiftRelay::Route
{
    qint64 id = 0;
    QString filePath;
    bool running = true;
};

TimeshiftRelay::TimeshiftRelay(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
}

TimeshiftRelay::~TimeshiftRelay()
{
    m_life.reset();
    stop();
}

bool TimeshiftRelay::isServing() const
{
    return m_server && m_server->isListening();
}

quint16 TimeshiftRelay::port() const
{
    return m_server ? m_server->port() : 0;
}

std::optional<QString> TimeshiftRelay::start(const QString &filePath, qint64 id)
{
    QString path;
    for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
        if (it.value()->id == id)
            path = it.key();
    }
    if (path.isEmpty()) {
        path = QStringLiteral("/rec-%1-%2.ts").arg(id).arg(routeToken());
        m_routes.insert(path, std::make_shared<Route>());
    }
    Route &route = *m_routes.value(path);
    route.id = id;
    route.filePath = filePath;
    route.running = true;

    if (!m_server) {
        auto server = std::make_unique<HttpResponder>(m_clock, [this](const HttpRequestHead &request, HttpReply &reply) {
            return handle(request, reply);
        });
        if (!server->listen(QHostAddress(QHostAddress::LocalHost))) {
            qCWarning(lcTimeshiftRelay) << "cannot serve recording #" << id << ": no port on 127.0.0.1";
            return std::nullopt;
        }
        m_server = std::move(server);
    }
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path);
}

void TimeshiftRelay::stop(std::optional<qint64> id)
{
    for (auto it = m_routes.begin(); it != m_routes.end();) {
        if (!id || it.value()->id == *id) {
            it.value()->running = false;
            it = m_routes.erase(it);
        } else {
            ++it;
        }
    }
    if (m_routes.isEmpty())
        closeServer();
}

void TimeshiftRelay::closeServer()
{
    if (!m_server)
        return;
    // Cutting the connections resumes their handlers at once; the responder goes after that.
    std::unique_ptr<HttpResponder> server = std::move(m_server);
    server->close();
    server.release()->deleteLater();
}

QCoro::Task<void> TimeshiftRelay::handle(const HttpRequestHead &request, HttpReply &reply)
{
    const HttpHeaders text = textHeaders();
    // A page in a browser that reaches this port under a name of its own sends that name.
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port());
    if (request.headers.value("Host") != host) {
        co_await reply.send(403, text, "This address serves this computer's own player only.\n");
        co_return;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        HttpHeaders allow = text;
        allow.set("Allow", "GET, HEAD");
        co_await reply.send(405, allow, "Only GET and HEAD are answered here.\n");
        co_return;
    }
    const std::shared_ptr<Route> route = m_routes.value(request.path);
    if (!route) {
        co_await reply.send(404, text, "No recording is served at this address.\n");
        co_return;
    }
    co_await stream(route, reply, m_life.check());
}

QCoro::Task<void> TimeshiftRelay::stream(std::shared_ptr<Route> route, HttpReply &reply, LifeCheck alive)
{
    const qint64 id = route->id;
    QString path = route->filePath;
    // The recorder makes the file once its first bytes have come.
    for (int waits = 0; !QFileInfo::exists(path) && route->running && waits < kFileWaits; ++waits) {
        co_await m_clock.sleepMs(kFileWaitMs);
        if (!alive)
            co_return;
    }
    QFile file(path);
    if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly)) {
        qCInfo(lcTimeshiftRelay).noquote() << QStringLiteral("recording #%1: no file to serve").arg(id);
        co_await reply.send(404, textHeaders(), "The recording has no file yet.\n");
        co_return;
    }
    const qint64 length = lengthAt(path);
    qint64 position = std::max<qint64>(0, length - kLeadBytes) / kPacketBytes * kPacketBytes;

    HttpHeaders streamHeaders;
    streamHeaders.set("Content-Type", "video/mp2t");
    streamHeaders.set("Cache-Control", "no-cache");
    if (!co_await reply.begin(200, std::move(streamHeaders)) || reply.isHeadRequest())
        co_return;
    if (!alive)
        co_return;

    int idleMs = 0;
    for (;;) {
        const qint64 now = lengthAt(path);
        if (now < 0)
            break;
        if (position < now) {
            if (!file.seek(position))
                break;
            const QByteArray chunk = file.read(std::min(kReadBytes, now - position));
            if (chunk.isEmpty())
                break;
            if (!co_await reply.writeChunk(chunk) || !alive)
                break;
            position += chunk.size();
            idleMs = 0;
            continue;
        }
        // Caught up.
        if (!route->running)
            break;
        if (idleMs > kNextPartIdleMs) {
            const std::optional<QString> next = nextPartPath(path);
            if (next && QFileInfo::exists(*next)) {
                file.close();
                file.setFileName(*next);
                if (!file.open(QIODevice::ReadOnly))
                    break;
                path = *next;
                position = 0;
                idleMs = 0;
                continue;
            }
        }
        if (idleMs > kEndIdleMs)
            break;
        co_await m_clock.sleepMs(kPollMs);
        // A client that left lets go of the file now, not at the next growth.
        if (!alive || !reply.isOpen())
            break;
        idleMs += kPollMs;
    }
    file.close();
}

} // namespace zv
