/*
 * Runs a Cast v2 session over TLS: JSON payloads go out as framed messages, and incoming bytes
 * pass through a frame reader into one dispatch routine. Starting a session awaits the handshake,
 * opens the virtual connection to the platform, asks for its status and starts the heartbeat and
 * silence timers. The session stays in connecting until the caller has sent a LAUNCH and a
 * receiver status names that application; its transport then becomes the destination. Our own
 * close lets written bytes drain, while a failure drops the socket at once. Both set the closed
 * state first and emit last.
 */
#include "data/sources/cast_v2_client.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "core/crash/scrub_secrets.h"
#include "data/sources/cast_message_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(zvCastClient, "zv.cast.client")

const QString kSenderId = QStringLiteral("sender-0");
const QString kPlatformId = QStringLiteral("receiver-0");
const QString kConnectionNs = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
const QString kHeartbeatNs = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
const QString kReceiverNs = QStringLiteral("urn:x-cast:com.google.cast.receiver");

constexpr std::chrono::seconds kPingEvery{5};
// Counted from a message heard at 0 s, pings go out at about 5 s and 10 s before the limit ends
// the session at 15 s, so one unanswered ping does not close it.
constexpr std::chrono::seconds kSilenceLimit{15};
// The session's own requests are numbered far from the service's LOAD and STOP ids, which
// start at 1, so a status answering one is never read as answering the other.
constexpr int kFirstOwnRequestId = 1'000'000;
// A socket closed with words still to send lives on until they are out, but not forever.
constexpr int kLingerMs = 5000;

QString describe(const CastTarget &target)
{
    return scrubSecrets(QStringLiteral("%1 (%2:%3)").arg(target.name, target.host).arg(target.port));
}

// UI thread only, like the socket it owns.
class CastV2Session final : public CastSession
{
public:
    CastV2Session(CastTarget target, Clock &clock)
        : m_target(std::move(target))
        , m_clock(clock)
        , m_socket(new QSslSocket(this))
        , m_ping(clock)
        , m_silence(clock)
    {
        // Receivers present self-signed certificates and nothing here authenticates devices,
        // so this socket alone checks no chain; every other TLS connection keeps its checks.
        QSslConfiguration config = m_socket->sslConfiguration();
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket->setSslConfiguration(config);
    }

    ~CastV2Session() override
    {
        // Whoever drops the session is not told about it.
        blockSignals(true);
        // The socket is a child of this object and would be deleted along with its unsent bytes;
        // close() detaches it first. After an earlier close or failure the call returns at once.
        close();
    }

    CastSessionState state() const override { return m_state; }

    void send(const QString &nameSpace, const QJsonObject &payload) override
    {
        if (m_state == CastSessionState::closed) {
            qCDebug(zvCastClient).noquote() << "ZVCAST dropped a" << payload.value(QLatin1String("type")).toString()
                                            << "for a closed session";
            return;
        }
        // joinLaunchedApplication matches receiver statuses against this id, so until a LAUNCH has
        // passed through here no status can move the session to connected.
        if (nameSpace == kReceiverNs && payload.value(QLatin1String("type")).toString() == QLatin1String("LAUNCH"))
            m_launchedAppId = payload.value(QLatin1String("appId")).toString();
        // The platform's own namespace always goes to the platform: a launched application
        // does not listen on it.
        const QString destination = nameSpace == kReceiverNs || m_transportId.isEmpty() ? kPlatformId : m_transportId;
        write(nameSpace, destination, payload);
    }

    void close() override
    {
        if (m_state == CastSessionState::closed)
            return;
        // Both closes must be written before releaseSocket clears m_socket, because write() does
        // nothing without a socket.
        if (!m_transportId.isEmpty())
            write(kConnectionNs, m_transportId, QJsonObject{{QStringLiteral("type"), QStringLiteral("CLOSE")}});
        write(kConnectionNs, kPlatformId, QJsonObject{{QStringLiteral("type"), QStringLiteral("CLOSE")}});
        qCInfo(zvCastClient).noquote() << "ZVCAST session with" << describe(m_target) << "closed by us";
        // Set before the signal, so a listener that calls send() or close() meets a closed session
        // and causes no second signal.
        m_state = CastSessionState::closed;
        stopTimers();
        releaseSocket();
        Q_EMIT stateChanged(m_state);
    }

    // Connects, then opens the virtual connection to the platform and asks its status.
    QCoro::Task<void> open(std::chrono::milliseconds limit)
    {
        // The three handlers below capture these locals by reference, so they are disconnected
        // before open() returns or throws.
        ReadyLatch settled;
        bool encrypted = false;
        QString failure;
        const QMetaObject::Connection onEncrypted = connect(m_socket, &QSslSocket::encrypted, this, [&] {
            encrypted = true;
            settled.open();
        });
        const QMetaObject::Connection onError = connect(m_socket, &QAbstractSocket::errorOccurred, this, [&] {
            failure = m_socket->errorString();
            settled.open();
        });
        const QMetaObject::Connection onGone = connect(m_socket, &QAbstractSocket::disconnected, this, [&] {
            // An error reported earlier keeps its more exact text; this one fills in when the
            // connection ended without any.
            if (failure.isEmpty())
                failure = QStringLiteral("the receiver ended the connection");
            settled.open();
        });
        m_socket->connectToHostEncrypted(m_target.host, quint16(m_target.port));
        try {
            co_await withTimeout(settled.wait(), limit, m_clock);
        } catch (const TimeoutError &) {
            failure = QStringLiteral("no answer in %1 ms").arg(limit.count());
        }
        disconnect(onEncrypted);
        disconnect(onError);
        disconnect(onGone);
        settled.open();
        // The handshake can finish and the connection drop before this coroutine resumes. Such a
        // socket counts as unreachable, with the text the handlers left in failure.
        if (encrypted && m_socket->state() != QAbstractSocket::ConnectedState)
            encrypted = false;
        if (!encrypted) {
            // No stateChanged is emitted here, since the caller learns of the failure from the
            // exception. The closed state also makes the destructor's close() return without
            // writing.
            m_state = CastSessionState::closed;
            m_socket->abort();
            qCInfo(zvCastClient).noquote() << "ZVCAST could not reach" << describe(m_target) << "-" << failure;
            throw CastSessionError(QStringLiteral("cast receiver unreachable: %1").arg(failure).toStdString());
        }

        // These lasting handlers are connected only after the handshake, so finish() cannot run
        // while open() is still judging the outcome.
        connect(m_socket, &QSslSocket::readyRead, this, &CastV2Session::readFrames);
        connect(m_socket, &QAbstractSocket::disconnected, this,
                [this] { finish(QStringLiteral("the receiver ended the connection")); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] { finish(m_socket->errorString()); });
        qCInfo(zvCastClient).noquote() << "ZVCAST session with" << describe(m_target) << "open";
        // The silence count starts now. Left at 0, the clock's whole reading would count as quiet
        // time and watchSilence could end the session immediately.
        m_lastHeardMicros = m_clock.monotonicMicros();
        write(kConnectionNs, kPlatformId, QJsonObject{{QStringLiteral("type"), QStringLiteral("CONNECT")}});
        // The answer is passed on as an ordinary message; as long as no LAUNCH has been sent, it
        // cannot join an application.
        write(kReceiverNs, kPlatformId,
              QJsonObject{{QStringLiteral("type"), QStringLiteral("GET_STATUS")}, {QStringLiteral("requestId"), m_nextOwnRequestId++}});
        m_ping.startPeriodic(kPingEvery, [this] {
            write(kHeartbeatNs, kPlatformId, QJsonObject{{QStringLiteral("type"), QStringLiteral("PING")}});
        });
        watchSilence();
        // Bytes that came with the handshake's last flight.
        if (m_socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &CastV2Session::readFrames);
    }

private:
    void write(const QString &nameSpace, const QString &destination, const QJsonObject &payload)
    {
        if (!m_socket)
            return;
        CastMessage message;
        message.sourceId = kSenderId;
        message.destinationId = destination;
        message.nameSpace = nameSpace;
        message.payloadUtf8 = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        const QByteArray frame = encodeCastFrame(message);
        // The limit applies to the message without its four-byte length prefix, while the log line
        // gives the size of the whole frame. An oversized payload is dropped and the session goes
        // on.
        if (frame.size() - 4 > kCastMaxMessageBytes) {
            qCInfo(zvCastClient).noquote() << "ZVCAST a" << payload.value(QLatin1String("type")).toString()
                                           << "of" << frame.size() << "bytes is too long to send";
            return;
        }
        m_socket->write(frame);
    }

    void readFrames()
    {
        // The call queued by open() can run after the session was closed, when there is no socket
        // left to read.
        if (!m_socket || m_state == CastSessionState::closed)
            return;
        m_reader.feed(m_socket->readAll());
        // handle() emits signals, and a listener may delete the session from inside one. The
        // pointer then turns null and the loop ends before touching any member.
        const QPointer<CastV2Session> alive(this);
        while (alive && m_state != CastSessionState::closed) {
            std::optional<CastMessage> message = m_reader.next();
            if (!message) {
                // No message from an unbroken reader just means waiting for the next readyRead. A
                // broken one ends the session, because frame boundaries can no longer be found.
                if (m_reader.broken())
                    finish(m_reader.failure());
                return;
            }
            handle(*message);
        }
    }

    void handle(const CastMessage &message)
    {
        // Recorded before any filtering, so heartbeat answers and binary messages also count as
        // signs of life for watchSilence.
        m_lastHeardMicros = m_clock.monotonicMicros();
        // Binary payloads carry device authentication, which these sessions do not use.
        if (message.payloadType != CastMessage::PayloadType::string)
            return;
        const QJsonObject payload = QJsonDocument::fromJson(message.payloadUtf8.toUtf8()).object();
        const QString type = payload.value(QLatin1String("type")).toString();
        if (message.nameSpace == kHeartbeatNs) {
            if (type == QLatin1String("PING"))
                write(kHeartbeatNs, message.sourceId, QJsonObject{{QStringLiteral("type"), QStringLiteral("PONG")}});
            return;
        }
        // A CLOSE from either the application or the platform ends the whole session, whichever
        // source sent it.
        if (message.nameSpace == kConnectionNs && type == QLatin1String("CLOSE")) {
            finish(QStringLiteral("the receiver closed %1").arg(message.sourceId));
            return;
        }
        // Text that is not a JSON object parses to an empty one and stops here, so listeners get
        // no empty payloads.
        if (payload.isEmpty())
            return;
        const QPointer<CastV2Session> alive(this);
        // Joining comes before the message signal, so a listener handling this status already sees
        // the connected state and its sends reach the application. The join emits too, hence the
        // check for life afterwards.
        if (message.nameSpace == kReceiverNs && type == QLatin1String("RECEIVER_STATUS"))
            joinLaunchedApplication(payload);
        if (alive && m_state != CastSessionState::closed)
            Q_EMIT this->message(payload);
    }

    // Only the application this session launched counts: a receiver's status also names its
    // idle screen, or another sender's application, each with a transport of its own.
    void joinLaunchedApplication(const QJsonObject &status)
    {
        // Later statuses are ignored once connected, so the transport is chosen once and stays for
        // the life of the session.
        if (m_state != CastSessionState::connecting || m_launchedAppId.isEmpty())
            return;
        const QJsonArray applications = status.value(QLatin1String("status")).toObject().value(QLatin1String("applications")).toArray();
        for (const QJsonValue &entry : applications) {
            const QJsonObject application = entry.toObject();
            const QString transportId = application.value(QLatin1String("transportId")).toString();
            if (application.value(QLatin1String("appId")).toString() != m_launchedAppId || transportId.isEmpty())
                continue;
            // The transport is stored and its CONNECT written before the signal, so a LOAD sent
            // from a stateChanged listener follows the CONNECT to the right destination.
            m_transportId = transportId;
            write(kConnectionNs, m_transportId, QJsonObject{{QStringLiteral("type"), QStringLiteral("CONNECT")}});
            qCInfo(zvCastClient).noquote() << "ZVCAST joined" << m_launchedAppId << "on" << describe(m_target);
            m_state = CastSessionState::connected;
            Q_EMIT stateChanged(m_state);
            return;
        }
    }

    // Re-armed for what is left of the limit since the last message, so a busy session does
    // not start a sleep per message.
    void watchSilence()
    {
        // For example, with the last message at 12 s and the timer firing at 15 s, quiet is 3 s
        // and left is 12 s, so the next look comes at 27 s, exactly 15 s after that message.
        const std::chrono::microseconds quiet(m_clock.monotonicMicros() - m_lastHeardMicros);
        const std::chrono::microseconds left = std::chrono::microseconds(kSilenceLimit) - quiet;
        if (left <= std::chrono::microseconds::zero()) {
            finish(QStringLiteral("nothing heard for %1 s").arg(kSilenceLimit.count()));
            return;
        }
        m_silence.start(left, [this] { watchSilence(); });
    }

    void finish(const QString &why)
    {
        if (m_state == CastSessionState::closed)
            return;
        qCInfo(zvCastClient).noquote() << "ZVCAST session with" << describe(m_target) << "closed:" << scrubSecrets(why);
        m_state = CastSessionState::closed;
        stopTimers();
        if (m_socket) {
            // Must come before abort(), which can emit disconnected and would otherwise call back
            // into this session while it is being torn down.
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        // Stays the last statement: a listener may delete the session here, so no member may be
        // used after it.
        Q_EMIT stateChanged(m_state);
    }

    void stopTimers()
    {
        m_ping.cancel();
        m_silence.cancel();
    }

    // The socket outlives the session until what was written has gone out, so a close (and
    // a STOP just before it) reaches the receiver even when the session is dropped at once.
    void releaseSocket()
    {
        QSslSocket *socket = m_socket;
        m_socket = nullptr;
        if (!socket)
            return;
        socket->disconnect(this);
        // Without a parent the socket is no longer destroyed with the session; from here it must
        // delete itself by one of the routes below.
        socket->setParent(nullptr);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the callback is dropped if the socket has already
        // gone.
        QTimer::singleShot(kLingerMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
        // Covers a socket that was already unconnected, which emits no disconnected signal. Asking
        // for deletion twice is harmless in Qt.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }

    CastTarget m_target;
    Clock &m_clock;
    // Null once the session has ended, by close() or by finish(); write() and readFrames() check
    // for that.
    QSslSocket *m_socket;
    CastFrameReader m_reader;
    ClockTimer m_ping;
    ClockTimer m_silence;
    CastSessionState m_state = CastSessionState::connecting;
    std::int64_t m_lastHeardMicros = 0;
    QString m_launchedAppId;
    // Empty until the launched application is joined; send() addresses the platform as long as it
    // is.
    QString m_transportId;
    int m_nextOwnRequestId = kFirstOwnRequestId;
};

} // namespace

QCoro::Task<std::unique_ptr<CastSession>> startCastV2Session(CastTarget target)
{
    return startCastV2SessionWith(std::move(target), CastV2Options{});
}

CastSessionStarter castV2SessionStarter(CastV2Options options)
{
    // The lambda is not a coroutine itself and passes its options by value, so a started task does
    // not depend on the starter staying alive.
    return [options](CastTarget target) { return startCastV2SessionWith(std::move(target), options); };
}

QCoro::Task<std::unique_ptr<CastSession>> startCastV2SessionWith(CastTarget target, CastV2Options options)
{
    // The session keeps this clock by reference, so a clock given in the options must outlive the
    // session as well as this call.
    Clock &clock = options.clock ? *options.clock : systemClock();
    auto session = std::make_unique<CastV2Session>(std::move(target), clock);
    // If this throws, the unique_ptr destroys the half-open session and the caller receives only
    // the error.
    co_await session->open(options.connectTimeout);
    co_return std::unique_ptr<CastSession>(std::move(session));
}

} // namespace zv
