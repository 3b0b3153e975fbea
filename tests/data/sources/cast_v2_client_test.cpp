#include "data/sources/cast_v2_client.h"

#include "core/async/clock.h"
#include "support/fake_cast_receiver.h"
#include "support/run_task.h"
#include "support/silent_listener.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::FakeCastReceiver;
using test::FakeCastScript;

const QString kConnectionNs = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
const QString kHeartbeatNs = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
const QString kReceiverNs = QStringLiteral("urn:x-cast:com.google.cast.receiver");
const QString kMediaNs = QStringLiteral("urn:x-cast:com.google.cast.media");

QJsonObject typed(const char *type)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}};
}

QJsonObject launch()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("LAUNCH")}, {QStringLiteral("appId"), QStringLiteral("CC1AD845")}};
}

QString typeOf(const QJsonObject &entry)
{
    return entry.value(QLatin1String("payload")).toObject().value(QLatin1String("type")).toString();
}

// "TYPE>destination" for each logged message, to read an order at a glance.
QStringList trail(const QList<QJsonObject> &log)
{
    QStringList out;
    for (const QJsonObject &entry : log)
        out.append(typeOf(entry) + u'>' + entry.value(QLatin1String("destination")).toString());
    return out;
}

QByteArray frameOf(const QByteArray &body)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    return frame + body;
}

class CastV2ClientTest : public ::testing::Test
{
protected:
    void start(FakeCastScript script = {})
    {
        m_fake = std::make_unique<FakeCastReceiver>(std::move(script));
        m_session = test::runTask(startCastV2SessionWith(m_fake->target(), CastV2Options{&m_clock}));
        QObject::connect(m_session.get(), &CastSession::message, m_session.get(),
                         [this](const QJsonObject &payload) { m_messages.append(payload); });
        // The answer to the session's own status request may come before anyone listens.
        ASSERT_TRUE(test::waitUntil([this] { return fakeGot(QStringLiteral("GET_STATUS")); }));
        sync();
    }

    // Asks the platform's status and waits for the answer: whatever the receiver sent before
    // it has been read.
    void sync()
    {
        const int id = m_nextSync++;
        m_session->send(kReceiverNs, QJsonObject{{QStringLiteral("type"), QStringLiteral("GET_STATUS")}, {QStringLiteral("requestId"), id}});
        ASSERT_TRUE(test::waitUntil([&] {
            return std::any_of(m_messages.cbegin(), m_messages.cend(), [&](const QJsonObject &payload) {
                return payload.value(QLatin1String("type")).toString() == QLatin1String("RECEIVER_STATUS")
                       && payload.value(QLatin1String("requestId")).toInt() == id;
            });
        }));
    }

    int heard(const QString &type) const
    {
        int n = 0;
        for (const QJsonObject &payload : m_messages)
            n += payload.value(QLatin1String("type")).toString() == type;
        return n;
    }

    bool fakeGot(const QString &type, int times = 1) const { return m_fake->received(type).size() >= times; }

    bool closed() const { return m_session->state() == CastSessionState::closed; }

    FakeClock m_clock;
    std::unique_ptr<FakeCastReceiver> m_fake;
    std::unique_ptr<CastSession> m_session;
    QList<QJsonObject> m_messages;
    int m_nextSync = 900;
};

TEST_F(CastV2ClientTest, ConnectedOnlyOnceTheLaunchedApplicationsTransportIsConnected)
{
    start();
    // The idle screen runs with a transport of its own; it is not what this session launched.
    EXPECT_EQ(m_session->state(), CastSessionState::connecting);
    EXPECT_TRUE(m_fake->entries(QStringLiteral("CONNECT")).size() == 1);

    QList<CastSessionState> states;
    QObject::connect(m_session.get(), &CastSession::stateChanged, m_session.get(), [&](CastSessionState state) {
        states.append(state);
        // Whatever is sent on being told "connected" goes after the transport's CONNECT.
        m_session->send(kMediaNs, QJsonObject{{QStringLiteral("type"), QStringLiteral("LOAD")}, {QStringLiteral("requestId"), 1}});
    });
    m_session->send(kReceiverNs, launch());
    ASSERT_TRUE(test::waitUntil([&] { return heard("MEDIA_STATUS") > 0; }));

    EXPECT_EQ(states, QList<CastSessionState>{CastSessionState::connected});
    EXPECT_EQ(trail(m_fake->log()), (QStringList{"CONNECT>receiver-0", "GET_STATUS>receiver-0", "GET_STATUS>receiver-0", "LAUNCH>receiver-0",
                                                 "CONNECT>fake-1", "LOAD>fake-1"}));
    for (const QJsonObject &entry : m_fake->log()) {
        EXPECT_EQ(entry.value(QLatin1String("source")).toString(), QStringLiteral("sender-0"));
        EXPECT_EQ(entry.value(QLatin1String("connection")).toInt(), 1);
    }
    // The platform's namespace stays addressed to the platform once the transport is known.
    sync();
    EXPECT_EQ(trail(m_fake->log()).last(), QStringLiteral("GET_STATUS>receiver-0"));
}

TEST_F(CastV2ClientTest, AReceiverThatNeverLaunchesLeavesTheSessionConnecting)
{
    FakeCastScript script;
    script.launches = false;
    start(script);
    m_session->send(kReceiverNs, launch());
    sync();
    EXPECT_EQ(m_session->state(), CastSessionState::connecting);
    EXPECT_TRUE(m_fake->entries(QStringLiteral("CONNECT")).size() == 1);
}

TEST_F(CastV2ClientTest, APingFromTheReceiverIsAnsweredAndNotPassedOn)
{
    start();
    m_fake->sendPing();
    ASSERT_TRUE(test::waitUntil([&] { return fakeGot(QStringLiteral("PONG")); }));
    const QJsonObject pong = m_fake->entries(QStringLiteral("PONG")).first();
    EXPECT_EQ(pong.value(QLatin1String("namespace")).toString(), kHeartbeatNs);
    EXPECT_EQ(pong.value(QLatin1String("destination")).toString(), QStringLiteral("receiver-0"));
    EXPECT_EQ(heard("PING"), 0);
    EXPECT_FALSE(closed());
}

TEST_F(CastV2ClientTest, PingsEveryFiveSecondsAndClosesAfterFifteenWithoutAWord)
{
    FakeCastScript script;
    script.answersPings = false;
    start(script);

    m_clock.advanceMs(5000);
    ASSERT_TRUE(test::waitUntil([&] { return fakeGot(QStringLiteral("PING")); }));
    m_clock.advanceMs(5000);
    ASSERT_TRUE(test::waitUntil([&] { return fakeGot(QStringLiteral("PING"), 2); }));
    EXPECT_EQ(m_fake->entries(QStringLiteral("PING")).first().value(QLatin1String("destination")).toString(),
              QStringLiteral("receiver-0"));

    // Any message counts as a sign of life: the receiver's own ping at 10 s moves the limit.
    m_fake->sendPing();
    ASSERT_TRUE(test::waitUntil([&] { return fakeGot(QStringLiteral("PONG")); }));
    m_clock.advanceMs(14'999);
    EXPECT_FALSE(closed());
    m_clock.advanceMs(1);
    EXPECT_TRUE(test::waitUntil([&] { return closed(); }));
}

TEST_F(CastV2ClientTest, BrokenFramesAndEndsFromTheReceiverCloseTheSession)
{
    const struct
    {
        const char *what;
        std::function<void(FakeCastReceiver &)> act;
    } cases[] = {
        // Judged on the length alone: the 65,537 bytes never come.
        {"a length of 65,537", [](FakeCastReceiver &fake) { fake.sendRaw(QByteArray::fromHex("00010001")); }},
        // Field 1's varint goes on past the end of the message.
        {"a truncated varint", [](FakeCastReceiver &fake) { fake.sendRaw(frameOf(QByteArray::fromHex("0880"))); }},
        {"a CLOSE from the platform",
         [](FakeCastReceiver &fake) { fake.send(kConnectionNs, QStringLiteral("receiver-0"), typed("CLOSE")); }},
        {"the connection ending", [](FakeCastReceiver &fake) { fake.closeConnections(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        start();
        QList<CastSessionState> states;
        QObject::connect(m_session.get(), &CastSession::stateChanged, m_session.get(),
                         [&](CastSessionState state) { states.append(state); });
        c.act(*m_fake);
        EXPECT_TRUE(test::waitUntil([&] { return closed(); }));
        EXPECT_EQ(states, QList<CastSessionState>{CastSessionState::closed});
        EXPECT_EQ(heard("CLOSE"), 0);
        // A closed session sends nothing more.
        const auto logged = m_fake->log().size();
        m_session->send(kReceiverNs, launch());
        m_session.reset();
        test::spin(20);
        EXPECT_EQ(m_fake->log().size(), logged);
    }
}

TEST_F(CastV2ClientTest, CloseSaysGoodbyeToTransportAndPlatformEvenWhenTheSessionGoesAtOnce)
{
    start();
    m_session->send(kReceiverNs, launch());
    ASSERT_TRUE(test::waitUntil([&] { return m_session->state() == CastSessionState::connected; }));

    int closes = 0;
    QObject::connect(m_session.get(), &CastSession::stateChanged, m_session.get(),
                     [&](CastSessionState state) { closes += state == CastSessionState::closed; });
    m_session->send(kMediaNs, QJsonObject{{QStringLiteral("type"), QStringLiteral("STOP")}, {QStringLiteral("mediaSessionId"), 1}});
    m_session->close();
    m_session->close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(m_session->state(), CastSessionState::closed);
    m_session.reset();

    ASSERT_TRUE(test::waitUntil([&] { return m_fake->openConnections() == 0; }));
    EXPECT_EQ(trail(m_fake->log()).mid(5), (QStringList{"STOP>fake-1", "CLOSE>fake-1", "CLOSE>receiver-0"}));
}

TEST_F(CastV2ClientTest, StartingFailsWhenTheReceiverCannotBeReached)
{
    QTcpServer plain; // answers TLS with silence, then a close
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&] { plain.nextPendingConnection()->close(); });
    quint16 nobody = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        nobody = gone.serverPort();
    }
    for (const quint16 port : {nobody, plain.serverPort()}) {
        SCOPED_TRACE(port);
        const CastTarget target{QStringLiteral("x"), QStringLiteral("TV"), QStringLiteral("127.0.0.1"), port};
        EXPECT_THROW(test::runTask(startCastV2SessionWith(target, CastV2Options{&m_clock})), CastSessionError);
    }
}

TEST_F(CastV2ClientTest, StartingGivesUpAtTheConnectLimit)
{
    test::SilentListener silent;
    const CastTarget target{QStringLiteral("x"), QStringLiteral("TV"), QStringLiteral("127.0.0.1"), silent.port()};
    auto starting = startCastV2SessionWith(target, CastV2Options{&m_clock, std::chrono::milliseconds(3000)});
    m_clock.advanceMs(2999);
    EXPECT_FALSE(starting.isReady());
    m_clock.advanceMs(1);
    EXPECT_THROW(test::runTask(std::move(starting)), CastSessionError);
}

} // namespace
} // namespace zv
