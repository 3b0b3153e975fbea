/*
 * Pulls a live transport stream from a source over HTTP, has it cut into segments, and serves
 * playlists and segments to a single receiver from a local HTTP server. start() picks a local
 * address, opens the server, launches the pull and waits a limited time for the first segments
 * before it returns the URL. A pull that ends is repeated after a growing pause, up to a limit
 * that each finished segment resets. A generation number, raised by start, stop and destruction,
 * makes callbacks left over from an earlier run return without effect.
 */
#include "data/sources/cast_relay.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/async/ready_latch.h"
#include "core/crash/scrub_secrets.h"
#include "core/http/http_client.h"
#include "core/http/http_responder.h"
#include "data/sources/ts_segmenter.h"

#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QUrl>

#include <algorithm>

using namespace std::chrono_literals;

namespace zv {

Q_LOGGING_CATEGORY(lcCastRelay, "zv.cast.relay")

namespace {

// Never runs and holds nothing: start() completes at once without a URL, and the queries answer as
// for a relay with no media.
class IdleCastRelay final : public CastRelay
{
public:
    QCoro::Task<std::optional<QString>> start(QString, QHostAddress) override { co_return std::nullopt; }
    QCoro::Task<void> stop() override { co_return; }
    bool isRunning() const override { return false; }
    bool hasMedia() const override { return false; }
    int segmentCount() const override { return 0; }
    int videoPid() const override { return -1; }
};

const QByteArray kUserAgent = QByteArrayLiteral("VLC/3.0.20 LibVLC/3.0.20");
constexpr auto kFirstSegmentsWait = 12s;
constexpr auto kConnectTimeout = 20s;
// A live source that stays connected but sends nothing is as gone as one that closed: without
// this limit the pull would wait on it for ever and the receiver stall.
constexpr auto kSourceSilenceLimit = 20s;
constexpr int kRedirectLimit = 5;
// Counts attempts in a row without a finished segment. The pauses grow from 0.5 s to 3 s, so all
// twenty together add up to 52.5 s, besides the time the connections themselves take.
constexpr int kReconnectLimit = 20;
constexpr auto kReconnectStep = 500ms;
constexpr int kReconnectStepsAtMost = 6;

// Lines with the source's host, path or headers are scrubbed; the relay's own URL is not, as
// its path would read as a secret one and nothing in it is.
enum class Scrub { Yes, No };

void relayLog(const QString &message, Scrub scrub = Scrub::Yes)
{
    const QString line = QStringLiteral("ZVRELAY ") + message;
    qCInfo(lcCastRelay).noquote() << (scrub == Scrub::Yes ? scrubSecrets(line) : line);
}

// Covers 172.16 to 172.31: a second part of 20 passes, 32 does not. Text that is no number reads
// as 0 and fails.
bool is172Private(const QString &address)
{
    if (!address.startsWith(QLatin1String("172.")))
        return false;
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    const int second = parts[1].toInt();
    return second >= 16 && second <= 31;
}

// Turns an IPv4 address wrapped in IPv6 form (::ffff:a.b.c.d) into plain IPv4 and leaves other
// IPv6 addresses as they are. Without it the same peer could compare as two different addresses.
QHostAddress plain(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : address;
}

// The base of every reply, refusals and 404 included.
HttpHeaders corsHeaders()
{
    return HttpHeaders{
        {"Access-Control-Allow-Origin", "*"},
        {"Access-Control-Allow-Methods", "GET, HEAD, OPTIONS"},
        {"Access-Control-Allow-Headers", "*"},
    };
}

// Holds at most one run: one server, one pull and one segmenter, all belonging to the latest
// generation. A coroutine or callback that resumes later must check first that the relay is alive,
// then that its generation is still current, before it touches members.
class RealCastRelay final : public CastRelay
{
public:
    // options.clock must not be null, as it is dereferenced here. Both clocks are kept by
    // reference and have to outlive the relay; without an ioClock the first serves for both.
    explicit RealCastRelay(CastRelayOptions options)
        : m_clock(*options.clock)
        , m_ioClock(options.ioClock ? *options.ioClock : *options.clock)
        , m_listAddresses(std::move(options.listAddresses))
        , m_routedAddress(std::move(options.routedAddress))
        , m_segmenter(TsSegmenter::Events{[](const QString &line) { relayLog(line); }, [this] { segmentFinished(); }})
        , m_waitTimer(m_clock)
        , m_reconnectTimer(m_clock)
    {
    }

    ~RealCastRelay() override
    {
        ++m_generation;
        closeResources();
        resetState();
    }

    QCoro::Task<std::optional<QString>> start(QString source, QHostAddress receiver) override
    {
        // Raised before anything is closed, so whatever the closing wakes up already sees itself
        // as outdated. The destructor and stop() keep the same order.
        const quint64 g = ++m_generation;
        closeResources();
        resetState();
        // Taken before the wait, because afterwards the relay, and m_life with it, may be gone.
        const LifeCheck alive = m_life.check();

        const QUrl sourceUrl(source);
        const QString file = sourceUrl.path().section(QLatin1Char('/'), -1);
        relayLog(QStringLiteral("start host=") + sourceUrl.host() + QStringLiteral(" file=")
                 + (file.isEmpty() ? QStringLiteral("?") : file));

        const QHostAddress receiverAddress = plain(receiver);
        const std::optional<QHostAddress> ip = lanIp(receiverAddress, routedAddress(receiverAddress), listedAddresses());
        if (!ip || g != m_generation) {
            relayLog(QStringLiteral("start ABORT ip=%1 gen=%2/%3")
                         .arg(ip ? ip->toString() : QStringLiteral("none"))
                         .arg(g)
                         .arg(m_generation));
            co_return std::nullopt;
        }

        auto server = std::make_unique<HttpResponder>(m_ioClock, [this](const HttpRequestHead &request, HttpReply &reply) {
            return handle(request, reply);
        });
        // The server becomes a member only once it listens, so a failed attempt leaves isRunning()
        // false.
        if (!server->listen(*ip))
            co_return std::nullopt;
        m_server = std::move(server);
        m_receiver = receiverAddress;
        // An IPv6 address can come from the listed fallback, and in a URL it needs brackets to
        // keep its colons apart from the port.
        const QString host = ip->protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + ip->toString() + QLatin1Char(']')
                                                                              : ip->toString();
        m_url = QStringLiteral("http://%1:%2/live.m3u8").arg(host).arg(m_server->port());
        // The coroutine keeps its own reference, because resetState() drops the member while this
        // start may still be waiting on the latch.
        auto firstSegments = std::make_shared<ReadyLatch>();
        m_firstSegments = firstSegments;
        m_reconnectCount = 0;

        startPull(source, g);

        // Opens the same latch that two finished segments open. When the time runs out, start()
        // still returns the URL, possibly with no segment ready.
        m_waitTimer.start(kFirstSegmentsWait, [firstSegments] { firstSegments->open(); });
        co_await firstSegments->wait();
        // Comes before the log line, which already reads members.
        if (!alive)
            co_return std::nullopt;
        relayLog(QStringLiteral("start RETURN url=%1 segs=%2 videoPid=%3")
                     .arg(m_url.value_or(QStringLiteral("none")))
                     .arg(segmentCount())
                     .arg(videoPid()),
                 Scrub::No);
        // A newer start may have set m_url and armed the wait timer by now. Leaving here keeps
        // this call from returning the other run's URL or cancelling its timer.
        if (g != m_generation)
            co_return std::nullopt;
        m_waitTimer.cancel();
        co_return m_url;
    }

    QCoro::Task<void> stop() override
    {
        ++m_generation;
        closeResources();
        resetState();
        co_return;
    }

    // Says that the server is open, not that the source delivers: it stays true between reconnects
    // and after they have been given up.
    bool isRunning() const override { return m_server != nullptr; }
    bool hasMedia() const override { return m_segmenter.hasMedia(); }
    int segmentCount() const override { return m_segmenter.segmentCount(); }
    int videoPid() const override { return m_segmenter.videoPid(); }

private:
    QList<QHostAddress> listedAddresses() const { return m_listAddresses ? m_listAddresses() : systemLanAddresses(); }

    std::optional<QHostAddress> routedAddress(const QHostAddress &receiver) const
    {
        return m_routedAddress ? m_routedAddress(receiver) : systemRoutedAddress(receiver);
    }

    // Nobody awaits this task, so the empty handlers end it here, an exception included.
    void startPull(const QString &url, quint64 g)
    {
        pull(url, g).then([] {}, [](const std::exception &) {});
    }

    // Makes one connection and, when that ends for whatever reason, hands over to reconnect(). The
    // URL is taken by value because the coroutine outlives the caller's string.
    QCoro::Task<void> pull(QString url, quint64 g)
    {
        if (g != m_generation)
            co_return;
        const LifeCheck alive = m_life.check();
        HttpClientOptions options;
        options.userAgent = kUserAgent;
        options.connectTimeout = kConnectTimeout;
        options.decompress = false;
        options.maxRedirects = kRedirectLimit;
        if (m_pullClient)
            m_pullClient->close();
        m_pullClient = std::make_unique<HttpClient>(options, m_ioClock);

        HttpRequest request;
        request.url = QUrl(url);
        request.maxRedirects = kRedirectLimit;
        request.headers.set("user-agent", kUserAgent);
        request.idleTimeout = kSourceSilenceLimit;
        // Both callbacks can fire after the relay is gone or restarted. alive is tested first,
        // since the generation is itself a member.
        request.onHead = [this, alive, g](const HttpHead &head) {
            if (!alive || g != m_generation)
                return;
            const QByteArray length = head.headers.value("content-length", "-1");
            relayLog(QStringLiteral("pull status=%1 ctype=%2 len=%3")
                         .arg(head.status)
                         .arg(QString::fromLatin1(head.headers.value("content-type")), QString::fromLatin1(length)));
            m_segmenter.newConnection();
        };
        // Whatever body comes is read as a transport stream: an error page just finds no packets.
        request.onChunk = [this, alive, g](const QByteArray &chunk) {
            if (!alive || g != m_generation)
                return false;
            m_segmenter.push(chunk);
            return true;
        };
        // A failure and a normal end are treated alike: a live source should not end, so either
        // one leads to a reconnect.
        try {
            co_await m_pullClient->send(std::move(request));
        } catch (...) {
        }
        if (alive)
            reconnect(url, g);
    }

    void reconnect(const QString &url, quint64 g)
    {
        if (g != m_generation || !isRunning())
            return;
        if (m_reconnectCount >= kReconnectLimit) {
            relayLog(QStringLiteral("reconnect GIVE UP after %1").arg(m_reconnectCount));
            return;
        }
        ++m_reconnectCount;
        relayLog(QStringLiteral("reconnect #%1 (source dropped/EOF)").arg(m_reconnectCount));
        // The count was raised just before, so the first pause is 1 × 500 ms. From the sixth
        // attempt on it stays at 6 × 500 ms = 3 s.
        m_reconnectTimer.start(std::min(m_reconnectCount, kReconnectStepsAtMost) * kReconnectStep, [this, url, g] {
            if (g == m_generation && isRunning())
                startPull(url, g);
        });
    }

    void segmentFinished()
    {
        // Only a finished segment restores the full number of attempts. A source that accepts
        // connections but yields no segment still runs into the limit.
        m_reconnectCount = 0;
        // Waits for a second segment, so that a returned URL normally has more than one to play.
        // Later segments find the latch open and change nothing.
        if (m_firstSegments && !m_firstSegments->isOpen() && m_segmenter.segmentCount() >= 2)
            m_firstSegments->open();
    }

    QCoro::Task<void> handle(const HttpRequestHead &request, HttpReply &reply)
    {
        // Everything is read before the one await, which the relay may not outlive.
        HttpHeaders headers = corsHeaders();
        int status = 404;
        QByteArray body;
        // Tested before method and path, so any other host gets 403 whatever it asks for. The peer
        // is unwrapped because m_receiver is stored in plain form.
        if (!plain(reply.peerAddress()).isEqual(m_receiver)) {
            status = 403;
        } else if (request.method == "OPTIONS") {
            status = 200;
        } else if (request.path == QLatin1String("/live.m3u8")) {
            status = 200;
            body = m_segmenter.masterPlaylist();
            headers.set("Content-Type", "application/x-mpegurl");
            headers.set("cache-control", "no-cache, no-store");
        } else if (request.path == QLatin1String("/media.m3u8")) {
            // Without a playlist yet the status stays at 404, while the master playlist above is
            // answered at any time.
            if (std::optional<QByteArray> playlist = m_segmenter.mediaPlaylist()) {
                status = 200;
                body = std::move(*playlist);
                headers.set("Content-Type", "application/x-mpegurl");
                headers.set("cache-control", "no-cache, no-store");
            }
        } else if (const TsSegment *segment = segmentFor(request.path)) {
            headers.set("Content-Type", "video/mp2t");
            headers.set("cache-control", "no-cache");
            headers.set("accept-ranges", "bytes");
            const qint64 length = segment->bytes.size();
            // Without a range header, or when no slice comes out of it, the whole segment is sent
            // with status 200.
            const std::optional<ByteSlice> slice = request.headers.contains("range")
                ? byteSliceFor(request.headers.value("range"), length)
                : std::nullopt;
            if (slice) {
                status = 206;
                headers.set("content-range", "bytes " + QByteArray::number(slice->first) + '-' + QByteArray::number(slice->last)
                                                 + '/' + QByteArray::number(length));
                // The last position is inclusive, hence the + 1: for a slice 0 to 499 of 1000
                // bytes, 500 bytes go out under "bytes 0-499/1000". A slice that covers everything
                // uses the segment's bytes as they are.
                body = slice->first == 0 && slice->last == length - 1 ? segment->bytes
                                                                         : segment->bytes.mid(slice->first, slice->last - slice->first + 1);
            } else {
                status = 200;
                body = segment->bytes;
            }
        }
        co_await reply.send(status, std::move(headers), std::move(body));
    }

    // Maps "/s12.ts" to segment 12. Other paths give null, as does a number too large for 64 bits.
    // The segment stays with the segmenter, so the pointer must not be kept across an await.
    const TsSegment *segmentFor(const QString &path) const
    {
        static const QRegularExpression segPath(QStringLiteral("^/s(\\d+)\\.ts$"));
        const QRegularExpressionMatch match = segPath.match(path);
        if (!match.hasMatch())
            return nullptr;
        bool ok = false;
        const qint64 id = match.captured(1).toLongLong(&ok);
        return ok ? m_segmenter.segmentById(id) : nullptr;
    }

    void closeResources()
    {
        // Cancelled first, so that no pending reconnect creates a new client while the old one is
        // closed.
        m_reconnectTimer.cancel();
        if (m_pullClient) {
            m_pullClient->close();
            m_pullClient.reset();
        }
        m_url.reset();
        if (m_server) {
            m_server->close();
            m_server.reset();
        }
    }

    void resetState()
    {
        // Runs after closeResources(), when the old pull is closed and can't refill the segmenter.
        m_segmenter.reset();
        m_reconnectCount = 0;
        m_waitTimer.cancel();
        // Releases a start that waits, which then sees the new generation.
        if (m_firstSegments)
            m_firstSegments->open();
        m_firstSegments.reset();
    }

    // Drives the two timers, while m_ioClock goes to the HTTP server and client.
    Clock &m_clock;
    Clock &m_ioClock;
    std::function<QList<QHostAddress>()> m_listAddresses;
    std::function<std::optional<QHostAddress>(const QHostAddress &)> m_routedAddress;
    LifeGuard m_life;
    quint64 m_generation = 0;
    std::unique_ptr<HttpResponder> m_server;
    QHostAddress m_receiver;
    std::optional<QString> m_url;
    std::unique_ptr<HttpClient> m_pullClient;
    TsSegmenter m_segmenter;
    int m_reconnectCount = 0;
    std::shared_ptr<ReadyLatch> m_firstSegments;
    ClockTimer m_waitTimer;
    ClockTimer m_reconnectTimer;
};

} // namespace

// Prefers the address the system would use to reach the receiver, then the first private IPv4
// address listed, then the first listed one that is not in 127. A receiver that is not IPv4 gets
// none, even when local addresses exist.
std::optional<QHostAddress> lanIp(const QHostAddress &receiver, const std::optional<QHostAddress> &routed,
                                  const QList<QHostAddress> &listed)
{
    if (plain(receiver).protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    if (routed) {
        const QHostAddress local = plain(*routed);
        if (local.protocol() == QAbstractSocket::IPv4Protocol && local != QHostAddress(QHostAddress::AnyIPv4))
            return local;
    }
    std::optional<QHostAddress> fallback;
    for (const QHostAddress &address : listed) {
        const QString text = address.toString();
        if (text.startsWith(QLatin1String("127.")))
            continue;
        if (text.startsWith(QLatin1String("192.168.")) || text.startsWith(QLatin1String("10.")) || is172Private(text))
            return address;
        // Only remembered, because a private address may still follow. With a public address
        // listed before a 192.168 one, the latter wins.
        if (!fallback)
            fallback = address;
    }
    return fallback;
}

// Takes interfaces that are up and leaves out loopback and link-local addresses. IPv6 addresses
// stay in, in the order the system reports them.
QList<QHostAddress> systemLanAddresses()
{
    QList<QHostAddress> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress address = entry.ip();
            if (!address.isLoopback() && !address.isLinkLocal() && !address.isNull())
                addresses.append(address);
        }
    }
    return addresses;
}

std::optional<QHostAddress> systemRoutedAddress(const QHostAddress &receiver)
{
    // Connecting a datagram socket only asks the system for its route and source address:
    // nothing is sent.
    QUdpSocket socket;
    socket.connectToHost(receiver, 8009);
    // A timeout of 0 does not block: a socket that is not connected by now counts as having no
    // route, and lanIp() turns to the listed addresses.
    if (socket.state() != QAbstractSocket::ConnectedState && !socket.waitForConnected(0))
        return std::nullopt;
    const QHostAddress local = socket.localAddress();
    if (local.isNull())
        return std::nullopt;
    return local;
}

std::unique_ptr<CastRelay> makeIdleCastRelay()
{
    return std::make_unique<IdleCastRelay>();
}

std::unique_ptr<CastRelay> makeCastRelayWith(CastRelayOptions options)
{
    return std::make_unique<RealCastRelay>(std::move(options));
}

// Sets nothing but the clock, which the relay keeps by reference, so it has to outlive the
// returned object.
std::unique_ptr<CastRelay> makeCastRelay(Clock &clock)
{
    CastRelayOptions options;
    options.clock = &clock;
    return makeCastRelayWith(std::move(options));
}

} // namespace zv
