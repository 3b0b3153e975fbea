#pragma once

#include "data/sources/cast_target.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThread>

#include <memory>

namespace zv::test {

// How the fake answers one LOAD that reached its application's transport.
enum class FakeLoadAnswer {
    playing,                 // MEDIA_STATUS PLAYING answering the LOAD, with a new media session id
    buffering,               // MEDIA_STATUS BUFFERING answering it, then nothing more
    loadFailed,              // LOAD_FAILED with the script's reason
    loadCancelled,           // LOAD_CANCELLED with the script's reason
    idleError,               // MEDIA_STATUS IDLE with idleReason ERROR answering it
    unsolicitedIdleThenPlaying, // IDLE/ERROR with requestId 0, then PLAYING answering it
    silence,                 // no answer at all
    closeBeforeStatus,       // ends the connection without a word
};

struct FakeCastScript
{
    // Whether a LAUNCH of the default media receiver ("CC1AD845") starts it; a receiver that
    // does not never lets a session reach the connected state.
    bool launches = true;
    QString transportId = QStringLiteral("fake-1");
    // The answers to the LOADs in turn; the last one repeats.
    QList<FakeLoadAnswer> loads{FakeLoadAnswer::playing};
    QString failReason = QStringLiteral("bad");
    // Media session ids are numbered from here, one per LOAD answered with a status.
    qint64 firstMediaSessionId = 1;
    bool answersPings = true;
    // Every receiver status names the idle screen's application (with a transport of its own)
    // until the media receiver is launched, as real receivers do.
    bool showsIdleScreen = true;
    // Whether a LOAD's media is fetched as a receiver would before the answer goes: the
    // contentId, the media playlist a master names, then its first two segments.
    bool fetchesMedia = false;
};

// One HTTP fetch the fake made for a LOAD; status 0 when no answer came.
struct FakeFetch
{
    QString url;
    int status = 0;
    qint64 bytes = 0;
};

// A Cast v2 receiver on 127.0.0.1 (TLS with TestCa's certificate, frames through our codec)
// for tests of the client, the cast service and the whole program. It logs every message it
// receives as {"namespace", "source", "destination", "payload", "connection"} (payload: the
// JSON object, or the text when it is not one), in a list and optionally a JSON-lines file,
// where every fetch of `fetchesMedia` goes too, as {"fetch": url, "status", "bytes"}.
// It answers CONNECT, GET_STATUS, LAUNCH, PING, LOAD (by the script) and STOP (IDLE) as a
// receiver would, and only on the application's transport once a sender has connected to it.
//
// Threads: the receiver runs on its own thread, so a test blocked on the UI loop or a fake
// clock cannot starve it. Every public function may be called from any thread; commands
// (sendPing, send, sendRaw, closeConnections) have reached the sockets when they return.
class FakeCastReceiver
{
public:
    // Port 0 takes an ephemeral one.
    explicit FakeCastReceiver(FakeCastScript script = {}, quint16 port = 0);
    ~FakeCastReceiver();
    FakeCastReceiver(const FakeCastReceiver &) = delete;
    FakeCastReceiver &operator=(const FakeCastReceiver &) = delete;

    quint16 port() const { return m_port; }
    CastTarget target(const QString &name = QStringLiteral("Living Room")) const;

    FakeCastScript script() const;
    void setScript(const FakeCastScript &script);
    // Appends every logged message to `path` as one JSON line, flushed at once.
    void setLogFile(const QString &path);

    QList<QJsonObject> log() const;
    // The payloads received with this `type`, oldest first.
    QList<QJsonObject> received(const QString &type) const;
    // The log entries whose payload has this `type`, oldest first.
    QList<QJsonObject> entries(const QString &type) const;
    // Every byte one connection (numbered from 1 as in the log) sent, as it came off TLS.
    QByteArray receivedBytes(int connection = 1) const;
    // What `fetchesMedia` fetched, oldest first.
    QList<FakeFetch> fetches() const;
    int openConnections() const;
    int connectionsAccepted() const;

    // A heartbeat PING from the platform to every open connection.
    void sendPing();
    // `payload` from `source` to every open connection's sender.
    void send(const QString &nameSpace, const QString &source, const QJsonObject &payload);
    // Bytes as they stand, for broken frames.
    void sendRaw(const QByteArray &bytes);
    // Ends every open connection (a TLS close, then FIN).
    void closeConnections();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    class FakeCastListener *m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace zv::test
