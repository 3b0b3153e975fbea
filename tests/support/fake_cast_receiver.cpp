/*
 * Plays the receiver's side of the Cast protocol over TLS, on a thread of its own, with answers
 * taken from a script. FakeCastListener wraps each accepted socket in a Connection, which records
 * every message it decodes and then answers or ignores it; a LOAD may first send a MediaFetch to
 * download the stream. The test's thread and the receiver's thread share one mutex-guarded state,
 * and work on the sockets is posted to the receiver's thread with a blocking call. Media messages
 * are ignored until the media application is launched and the sender has connected to its
 * transport.
 */
#include "support/fake_cast_receiver.h"

#include "data/sources/cast_message_codec.h"
#include "support/test_ca.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace zv::test {

namespace {

const QString kPlatformId = QStringLiteral("receiver-0");
// LAUNCH accepts this id alone; another one is answered with LAUNCH_ERROR.
const QString kMediaAppId = QStringLiteral("CC1AD845");

QJsonObject typed(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}};
}

} // namespace

// State common to the test, the listener, its connections and their fetches, which hold it by
// shared pointer. Once the thread runs, every access takes the mutex.
struct FakeCastReceiver::Shared
{
    mutable QMutex mutex;
    FakeCastScript script;
    QList<QJsonObject> log;
    QList<FakeFetch> fetches;
    // Raw bytes as they arrived, by connection id.
    QMap<int, QByteArray> wire;
    std::unique_ptr<QFile> logFile;
    int accepted = 0;
    int open = 0;
    // Counts LOADs over all connections and picks the next scripted answer; setScript() does not
    // reset it.
    int loadsSeen = 0;
    qint64 nextMediaSessionId = 1;
    // The first session id is read from the script at the first answered LOAD. A script set before
    // then still decides it, a later one does not.
    bool mediaSessionIdsStarted = false;
    // The media receiver keeps running across connections, as on a real device.
    bool launched = false;

    // Holds the mutex.
    void writeLine(const QJsonObject &line)
    {
        if (logFile) {
            logFile->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
            // Flushed line by line, so that the file can be followed while the receiver runs.
            logFile->flush();
        }
    }
};

namespace {

// The URIs a playlist lists, resolved against where it came from.
QList<QUrl> listedUris(const QUrl &base, const QByteArray &playlist)
{
    QList<QUrl> uris;
    for (const QByteArray &line : playlist.split('\n')) {
        const QByteArray uri = line.trimmed();
        // Skips tags, comments and blank lines; trimming also removes the '\r' of CRLF files. In a
        // playlist at /live/index.m3u8 the line "seg/1.ts" becomes /live/seg/1.ts.
        if (!uri.isEmpty() && !uri.startsWith('#'))
            uris << base.resolved(QUrl::fromEncoded(uri));
    }
    return uris;
}

// Fetches what one LOAD names as a receiver's player does: the playlist, the media playlist a
// master names, then the first two segments, reloading a live media playlist that lists fewer.
// Stops at the first answer that is not 200, then calls `done`. Lives on the receiver's thread.
class MediaFetch : public QObject
{
public:
    // The network manager is the parent, so a fetch still under way is destroyed with it.
    MediaFetch(QNetworkAccessManager *network, std::shared_ptr<FakeCastReceiver::Shared> shared, std::function<void()> done)
        : QObject(network)
        , m_network(network)
        , m_shared(std::move(shared))
        , m_done(std::move(done))
    {
    }

    void start(const QUrl &url)
    {
        get(url, [this](const QUrl &from, const QByteArray &body) { playlist(from, body); });
    }

private:
    using Next = std::function<void(const QUrl &, const QByteArray &)>;
    // Together these allow at most 20 x 500 ms = 10 s of waiting between reloads, besides the
    // requests themselves.
    static constexpr int kReloads = 20;
    static constexpr int kReloadMs = 500;

    void get(const QUrl &url, Next next)
    {
        QNetworkReply *reply = m_network->get(QNetworkRequest(url));
        // With `this` as the context, a reply that finishes after the fetch is gone calls nothing.
        connect(reply, &QNetworkReply::finished, this, [this, reply, url, next = std::move(next)] {
            reply->deleteLater();
            // Without an HTTP response the attribute is missing and the status becomes 0, which is
            // recorded and ends the fetch like any other value but 200.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray body = reply->readAll();
            {
                // The lock must end before finish(): its callback can reach answerLoad(), which
                // takes the same non-recursive mutex.
                QMutexLocker lock(&m_shared->mutex);
                m_shared->fetches.append(FakeFetch{url.toString(), status, body.size()});
                m_shared->writeLine(QJsonObject{{QStringLiteral("fetch"), url.toString()},
                                                {QStringLiteral("status"), status},
                                                {QStringLiteral("bytes"), body.size()}});
            }
            if (status != 200)
                finish();
            else
                next(reply->url(), body);
        });
    }

    // Handles master and media playlists alike, and comes back to itself through `again` for the
    // variant or the reload.
    void playlist(const QUrl &from, const QByteArray &body)
    {
        const QList<QUrl> uris = listedUris(from, body);
        const auto again = [this](const QUrl &url, const QByteArray &more) { playlist(url, more); };
        // A master playlist: its first listed variant is followed, whatever its bandwidth.
        if (body.contains("#EXT-X-STREAM-INF")) {
            if (uris.isEmpty())
                finish();
            else
                get(uris.first(), again);
            return;
        }
        // The counter rises only while fewer than two segments are listed. After 20 reloads the
        // next pass makes it 21, the test fails, and the fetch goes on with what is there.
        if (body.contains("#EXTINF") && uris.size() < 2 && ++m_reloads <= kReloads) {
            QTimer::singleShot(kReloadMs, this, [this, from, again] { get(from, again); });
            return;
        }
        // mid() copes with a shorter list, so one segment or none is fine.
        m_segments = uris.mid(0, 2);
        nextSegment();
    }

    void nextSegment()
    {
        // One segment at a time, so the recorded fetches keep the playlist's order.
        if (m_segments.isEmpty())
            finish();
        else
            get(m_segments.takeFirst(), [this](const QUrl &, const QByteArray &) { nextSegment(); });
    }

    void finish()
    {
        // The callback is moved to a local and the deletion is deferred, so this object stays
        // valid while the callback runs.
        const std::function<void()> done = std::move(m_done);
        deleteLater();
        if (done)
            done();
    }

    QNetworkAccessManager *m_network;
    std::shared_ptr<FakeCastReceiver::Shared> m_shared;
    std::function<void()> m_done;
    QList<QUrl> m_segments;
    int m_reloads = 0;
};

// One sender's TLS connection; lives on the receiver's thread.
class Connection : public QObject
{
public:
    Connection(QSslSocket *socket, std::shared_ptr<FakeCastReceiver::Shared> shared, int id, QNetworkAccessManager *network,
               QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_shared(std::move(shared))
        , m_id(id)
        , m_network(network)
    {
        // Makes the socket go when the connection does.
        m_socket->setParent(this);
        connect(m_socket, &QSslSocket::readyRead, this, &Connection::readFrames);
        connect(m_socket, &QAbstractSocket::disconnected, this, &Connection::gone);
        // The sender's first frames can come in the handshake's last flight, decrypted inside
        // the socket's own readyRead, which does not fire again for them: look once the
        // handshake's processing is over.
        QMetaObject::invokeMethod(this, &Connection::readFrames, Qt::QueuedConnection);
    }

    void sendFrom(const QString &nameSpace, const QString &source, const QJsonObject &payload)
    {
        CastMessage message;
        message.sourceId = source;
        // Empty until the sender's first message has arrived, so a frame pushed earlier carries no
        // destination.
        message.destinationId = m_senderId;
        message.nameSpace = nameSpace;
        message.payloadUtf8 = QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
        m_socket->write(encodeCastFrame(message));
    }

    void sendRaw(const QByteArray &bytes) { m_socket->write(bytes); }
    // Closes in order: data already written is still sent, and gone() runs when the socket reports
    // the disconnect.
    void end() { m_socket->disconnectFromHost(); }

private:
    void gone()
    {
        {
            QMutexLocker lock(&m_shared->mutex);
            // Balances the increment in takeConnections().
            --m_shared->open;
        }
        // Deferred because this runs inside a signal of the socket, which is a child of this
        // object.
        deleteLater();
    }

    // One read may bring several frames or part of one, so the bytes go to m_reader and the loop
    // takes out messages until none is complete.
    void readFrames()
    {
        const QByteArray bytes = m_socket->readAll();
        {
            QMutexLocker lock(&m_shared->mutex);
            // Stored before decoding, so bytes that turn out to be malformed are kept too.
            m_shared->wire[m_id].append(bytes);
        }
        m_reader.feed(bytes);
        const QPointer<Connection> alive(this);
        // Handling a message can close the socket, as closeBeforeStatus does; frames still
        // buffered are then left unanswered.
        while (alive && m_socket->state() == QAbstractSocket::ConnectedState) {
            std::optional<CastMessage> message = m_reader.next();
            if (!message) {
                // A stream that the reader calls broken cannot be picked up again, so the
                // connection is dropped at once.
                if (m_reader.broken())
                    m_socket->abort();
                return;
            }
            handle(*message);
        }
    }

    void record(const CastMessage &message, const QJsonObject &payload)
    {
        QJsonObject entry{{QStringLiteral("namespace"), message.nameSpace},
                          {QStringLiteral("source"), message.sourceId},
                          {QStringLiteral("destination"), message.destinationId},
                          {QStringLiteral("connection"), m_id}};
        // A payload that is not a JSON object, or is an empty one, is logged as its original text.
        if (!payload.isEmpty())
            entry.insert(QStringLiteral("payload"), payload);
        else
            entry.insert(QStringLiteral("payload"), message.payloadUtf8);
        QMutexLocker lock(&m_shared->mutex);
        m_shared->log.append(entry);
        m_shared->writeLine(entry);
    }

    void handle(const CastMessage &message)
    {
        const QJsonObject payload = QJsonDocument::fromJson(message.payloadUtf8.toUtf8()).object();
        // Recorded before any decision, so the log also holds messages that get no answer.
        record(message, payload);
        const QString type = payload.value(QLatin1String("type")).toString();
        const QJsonValue requestId = payload.value(QLatin1String("requestId"));
        // The first message's source becomes the address of every later frame on this connection.
        if (m_senderId.isEmpty())
            m_senderId = message.sourceId;
        // Works on a copy, so the mutex is free while answering and a script set by the test
        // applies from the next message on.
        FakeCastScript script;
        bool launched = false;
        {
            QMutexLocker lock(&m_shared->mutex);
            script = m_shared->script;
            launched = m_shared->launched;
        }

        if (message.nameSpace == kCastConnectionNs) {
            // Launching is common to all connections but this flag is not: after one LAUNCH, a new
            // connection need not launch again, yet must send its own CONNECT. A CONNECT sent
            // before the launch does not count.
            if (type == QLatin1String("CONNECT") && launched && message.destinationId == script.transportId)
                m_transportOpen = true;
            return;
        }
        if (message.nameSpace == kCastHeartbeatNs) {
            // The PONG comes from whichever id was pinged, the platform's or the application's.
            if (type == QLatin1String("PING") && script.answersPings)
                sendFrom(kCastHeartbeatNs, message.destinationId, typed("PONG"));
            return;
        }
        if (message.nameSpace == kCastReceiverNs && message.destinationId == kPlatformId) {
            if (type == QLatin1String("GET_STATUS")) {
                sendFrom(kCastReceiverNs, kPlatformId, receiverStatus(script, launched, requestId));
            } else if (type == QLatin1String("LAUNCH")) {
                // Three outcomes: an unknown application gets an error, a launching script gets a
                // status, and a script that does not launch leaves the request unanswered.
                if (payload.value(QLatin1String("appId")).toString() != kMediaAppId) {
                    QJsonObject error = typed("LAUNCH_ERROR");
                    error.insert(QStringLiteral("reason"), QStringLiteral("NOT_FOUND"));
                    error.insert(QStringLiteral("requestId"), requestId.toInt());
                    sendFrom(kCastReceiverNs, kPlatformId, error);
                } else if (script.launches) {
                    {
                        QMutexLocker lock(&m_shared->mutex);
                        m_shared->launched = true;
                    }
                    // Passes true because the local `launched` was copied before the change.
                    sendFrom(kCastReceiverNs, kPlatformId, receiverStatus(script, true, requestId));
                }
            }
            return;
        }
        // The application listens on its transport alone, and only to a connected sender.
        if (message.nameSpace != kCastMediaNs || message.destinationId != script.transportId || !m_transportOpen)
            return;
        // A LOAD is answered at once or after its media was fetched. A STOP is answered with IDLE
        // and CANCELLED for the session id it names.
        if (type == QLatin1String("LOAD") && script.fetchesMedia)
            fetchThenAnswer(script, payload);
        else if (type == QLatin1String("LOAD"))
            answerLoad(script, payload);
        else if (type == QLatin1String("STOP"))
            sendFrom(kCastMediaNs, script.transportId,
                     mediaStatus(requestId.toInt(), payload.value(QLatin1String("mediaSessionId")).toInteger(),
                                 QStringLiteral("IDLE"), QStringLiteral("CANCELLED")));
    }

    void fetchThenAnswer(const FakeCastScript &script, const QJsonObject &load)
    {
        // The fetch belongs to the network manager and can outlive this connection, in which case
        // its answer is dropped.
        const QPointer<Connection> alive(this);
        // Keeps the script that was in force when the LOAD came. The answer's place in
        // script.loads is settled only when the fetch ends.
        auto *fetch = new MediaFetch(m_network, m_shared, [alive, script, load] {
            if (alive && alive->m_socket->state() == QAbstractSocket::ConnectedState)
                alive->answerLoad(script, load);
        });
        fetch->start(QUrl(load.value(QLatin1String("media")).toObject().value(QLatin1String("contentId")).toString()));
    }

    void answerLoad(const FakeCastScript &script, const QJsonObject &load)
    {
        FakeLoadAnswer answer = FakeLoadAnswer::silence;
        qint64 mediaSessionId = 0;
        {
            QMutexLocker lock(&m_shared->mutex);
            // The last entry repeats. With {loadFailed, playing} the first LOAD takes index 0, the
            // second index 1, and the third min(2, 1) = 1, so it plays again. An empty list means
            // silence.
            if (!script.loads.isEmpty())
                answer = script.loads.value(std::min<qsizetype>(m_shared->loadsSeen, script.loads.size() - 1));
            ++m_shared->loadsSeen;
            if (!m_shared->mediaSessionIdsStarted) {
                m_shared->mediaSessionIdsStarted = true;
                m_shared->nextMediaSessionId = script.firstMediaSessionId;
            }
            mediaSessionId = m_shared->nextMediaSessionId;
            // An id is used up only by answers that carry a media status. Starting from 1, a
            // failed LOAD followed by a playing one gives the playing one id 1, and the next gets
            // 2.
            if (answer != FakeLoadAnswer::loadFailed && answer != FakeLoadAnswer::loadCancelled
                && answer != FakeLoadAnswer::silence && answer != FakeLoadAnswer::closeBeforeStatus)
                ++m_shared->nextMediaSessionId;
        }
        const int requestId = load.value(QLatin1String("requestId")).toInt();
        const QJsonObject media = load.value(QLatin1String("media")).toObject();
        const double at = load.value(QLatin1String("currentTime")).toDouble();
        const QString from = script.transportId;
        switch (answer) {
        case FakeLoadAnswer::playing:
            sendFrom(kCastMediaNs, from, mediaStatus(requestId, mediaSessionId, QStringLiteral("PLAYING"), {}, media, at));
            break;
        case FakeLoadAnswer::buffering:
            sendFrom(kCastMediaNs, from, mediaStatus(requestId, mediaSessionId, QStringLiteral("BUFFERING"), {}, media, at));
            break;
        case FakeLoadAnswer::loadFailed:
        // Both refusals have the same shape and differ in their type; neither names a media
        // session.
        case FakeLoadAnswer::loadCancelled: {
            QJsonObject refusal = typed(answer == FakeLoadAnswer::loadFailed ? "LOAD_FAILED" : "LOAD_CANCELLED");
            refusal.insert(QStringLiteral("requestId"), requestId);
            refusal.insert(QStringLiteral("reason"), script.failReason);
            sendFrom(kCastMediaNs, from, refusal);
            break;
        }
        case FakeLoadAnswer::idleError:
            sendFrom(kCastMediaNs, from, mediaStatus(requestId, mediaSessionId, QStringLiteral("IDLE"), QStringLiteral("ERROR"), media));
            break;
        case FakeLoadAnswer::unsolicitedIdleThenPlaying:
            // Request id 0 marks a status nobody asked for. It carries the same session id as the
            // real answer after it, so a sender that does not compare request ids would take it
            // for a failed load.
            sendFrom(kCastMediaNs, from, mediaStatus(0, mediaSessionId, QStringLiteral("IDLE"), QStringLiteral("ERROR"), media));
            sendFrom(kCastMediaNs, from, mediaStatus(requestId, mediaSessionId, QStringLiteral("PLAYING"), {}, media, at));
            break;
        case FakeLoadAnswer::silence:
            break;
        case FakeLoadAnswer::closeBeforeStatus:
            // The sender sees the connection close with its LOAD still unanswered.
            end();
            break;
        }
    }

    // Lists the media application once launched, else the idle screen if the script shows one,
    // else no application.
    static QJsonObject receiverStatus(const FakeCastScript &script, bool launched, const QJsonValue &requestId)
    {
        QJsonArray applications;
        if (launched) {
            applications.append(QJsonObject{
                {QStringLiteral("appId"), kMediaAppId},
                {QStringLiteral("displayName"), QStringLiteral("Default Media Receiver")},
                {QStringLiteral("isIdleScreen"), false},
                {QStringLiteral("sessionId"), QStringLiteral("fake-session-1")},
                {QStringLiteral("statusText"), QStringLiteral("Ready To Cast")},
                {QStringLiteral("transportId"), script.transportId},
                {QStringLiteral("namespaces"), QJsonArray{QJsonObject{{QStringLiteral("name"), kCastMediaNs}}}},
            });
        } else if (script.showsIdleScreen) {
            // Has another appId and transportId and lists no namespaces, so a sender cannot use it
            // as the media application.
            applications.append(QJsonObject{
                {QStringLiteral("appId"), QStringLiteral("E8C28D3C")},
                {QStringLiteral("displayName"), QStringLiteral("Backdrop")},
                {QStringLiteral("isIdleScreen"), true},
                {QStringLiteral("sessionId"), QStringLiteral("idle-session")},
                {QStringLiteral("transportId"), QStringLiteral("idle-1")},
            });
        }
        QJsonObject status = typed("RECEIVER_STATUS");
        // A missing or non-numeric request id turns into 0.
        status.insert(QStringLiteral("requestId"), requestId.toInt());
        status.insert(QStringLiteral("status"),
                      QJsonObject{{QStringLiteral("applications"), applications},
                                  {QStringLiteral("volume"), QJsonObject{{QStringLiteral("level"), 1.0},
                                                                         {QStringLiteral("muted"), false}}}});
        return status;
    }

    static QJsonObject mediaStatus(int requestId, qint64 mediaSessionId, const QString &playerState,
                                   const QString &idleReason, const QJsonObject &media = {}, double at = 0)
    {
        QJsonObject entry{{QStringLiteral("mediaSessionId"), mediaSessionId},
                          {QStringLiteral("playbackRate"), 1},
                          {QStringLiteral("playerState"), playerState},
                          {QStringLiteral("currentTime"), at}};
        // Empty values leave their field out instead of sending it blank.
        if (!idleReason.isEmpty())
            entry.insert(QStringLiteral("idleReason"), idleReason);
        if (!media.isEmpty())
            entry.insert(QStringLiteral("media"), media);
        QJsonObject status = typed("MEDIA_STATUS");
        status.insert(QStringLiteral("requestId"), requestId);
        status.insert(QStringLiteral("status"), QJsonArray{entry});
        return status;
    }

    QSslSocket *m_socket;
    std::shared_ptr<FakeCastReceiver::Shared> m_shared;
    int m_id;
    QNetworkAccessManager *m_network;
    CastFrameReader m_reader;
    QString m_senderId;
    bool m_transportOpen = false;
};

} // namespace

// The TLS server and the owner of the connections. After the constructor it runs on the receiver's
// thread, and so do the connections it creates.
class FakeCastListener : public QSslServer
{
public:
    // The network manager is made as a child, so moveToThread() takes it along with the listener.
    explicit FakeCastListener(std::shared_ptr<FakeCastReceiver::Shared> shared)
        : m_shared(std::move(shared))
        , m_network(new QNetworkAccessManager(this))
    {
        const TestCa &ca = TestCa::shared();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(ca.serverCertificate());
        config.setPrivateKey(ca.serverKey());
        // The sender is not asked for a certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(config);
        // A TLS server queues a connection once its handshake is done, after newConnection.
        connect(this, &QTcpServer::pendingConnectionAvailable, this, &FakeCastListener::takeConnections);
    }

    template<typename F>
    void forEachConnection(F f)
    {
        // Connections delete themselves and leave null pointers behind, which are cleared out
        // here.
        m_connections.removeAll(nullptr);
        for (const QPointer<Connection> &connection : std::as_const(m_connections))
            if (connection)
                f(*connection);
    }

private:
    void takeConnections()
    {
        // One signal can stand for several waiting sockets, so the queue is emptied.
        while (QTcpSocket *socket = nextPendingConnection()) {
            int id = 0;
            {
                QMutexLocker lock(&m_shared->mutex);
                // Ids start at 1, so receivedBytes(1) is the first connection.
                id = ++m_shared->accepted;
                ++m_shared->open;
            }
            // The cast holds because QSslServer queues QSslSocket objects.
            m_connections.append(new Connection(static_cast<QSslSocket *>(socket), m_shared, id, m_network, this));
        }
    }

    std::shared_ptr<FakeCastReceiver::Shared> m_shared;
    QNetworkAccessManager *m_network;
    QList<QPointer<Connection>> m_connections;
};

FakeCastReceiver::FakeCastReceiver(FakeCastScript script, quint16 port) : m_shared(std::make_shared<Shared>())
{
    m_shared->script = std::move(script);
    TestCa::shared();
    m_thread.setObjectName(QStringLiteral("fake cast receiver"));
    // Made without a parent, since an object with a parent cannot change threads.
    m_listener = new FakeCastListener(m_shared);
    m_listener->moveToThread(&m_thread);
    // Has the listener, its sockets and its fetches deleted on the thread they live on, as that
    // thread ends.
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.start();
    bool listening = false;
    // listen() has to run on the listener's thread. Blocking keeps the captured local alive and
    // makes m_port ready before the constructor goes on.
    QMetaObject::invokeMethod(m_listener, [this, port, &listening] {
        listening = m_listener->listen(QHostAddress::LocalHost, port);
        // With port 0 the system picks a free one, so the real number is read back.
        m_port = m_listener->serverPort();
    }, Qt::BlockingQueuedConnection);
    if (!listening) {
        // The destructor does not run when a constructor throws, and a QThread must not be
        // destroyed while running, so the thread is stopped here.
        m_thread.quit();
        m_thread.wait();
        throw std::runtime_error("fake cast receiver could not listen on 127.0.0.1");
    }
}

FakeCastReceiver::~FakeCastReceiver()
{
    // Waits for the thread to end, since m_thread is destroyed right after this body.
    m_thread.quit();
    m_thread.wait();
}

CastTarget FakeCastReceiver::target(const QString &name) const
{
    return CastTarget{QStringLiteral("%1._googlecast._tcp.local").arg(name), name, QStringLiteral("127.0.0.1"), m_port};
}

FakeCastScript FakeCastReceiver::script() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->script;
}

// Replaces the script only; the launched state, the LOAD count and the logs carry on.
void FakeCastReceiver::setScript(const FakeCastScript &script)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->script = script;
}

void FakeCastReceiver::setLogFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    // Appends to an existing file. It is opened before the lock is taken, so a failure throws and
    // leaves the current log file in use.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw std::runtime_error("fake cast receiver could not open its log file");
    QMutexLocker lock(&m_shared->mutex);
    m_shared->logFile = std::move(file);
}

QList<QJsonObject> FakeCastReceiver::log() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->log;
}

QList<QJsonObject> FakeCastReceiver::entries(const QString &type) const
{
    QList<QJsonObject> out;
    // Runs over a copy from log(), so the mutex is not held during the search. Payloads logged as
    // text have no type and match only an empty one.
    for (const QJsonObject &entry : log())
        if (entry.value(QLatin1String("payload")).toObject().value(QLatin1String("type")).toString() == type)
            out.append(entry);
    return out;
}

QList<QJsonObject> FakeCastReceiver::received(const QString &type) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &entry : entries(type))
        out.append(entry.value(QLatin1String("payload")).toObject());
    return out;
}

QByteArray FakeCastReceiver::receivedBytes(int connection) const
{
    QMutexLocker lock(&m_shared->mutex);
    // An unknown connection id gives an empty array.
    return m_shared->wire.value(connection);
}

QList<FakeFetch> FakeCastReceiver::fetches() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->fetches;
}

int FakeCastReceiver::openConnections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->open;
}

int FakeCastReceiver::connectionsAccepted() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->accepted;
}

void FakeCastReceiver::sendPing()
{
    send(kCastHeartbeatNs, kPlatformId, typed("PING"));
}

// Sends to the connections open now and returns once the frames are handed to their sockets, not
// once they arrive. Calling it on the receiver's own thread would deadlock, as with the other
// blocking calls here.
void FakeCastReceiver::send(const QString &nameSpace, const QString &source, const QJsonObject &payload)
{
    QMetaObject::invokeMethod(m_listener, [this, nameSpace, source, payload] {
        m_listener->forEachConnection([&](Connection &c) { c.sendFrom(nameSpace, source, payload); });
    }, Qt::BlockingQueuedConnection);
}

// Adds no framing, so a test can send part of a frame or bytes that are no frame at all.
void FakeCastReceiver::sendRaw(const QByteArray &bytes)
{
    QMetaObject::invokeMethod(m_listener, [this, bytes] {
        m_listener->forEachConnection([&](Connection &c) { c.sendRaw(bytes); });
    }, Qt::BlockingQueuedConnection);
}

void FakeCastReceiver::closeConnections()
{
    // Starts the closing and does not wait for it: openConnections() falls as each socket reports
    // its disconnect, which can be after this returns.
    QMetaObject::invokeMethod(m_listener, [this] {
        m_listener->forEachConnection([](Connection &c) { c.end(); });
    }, Qt::BlockingQueuedConnection);
}

} // namespace zv::test
