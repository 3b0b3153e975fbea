/*
 * Checks how ScreenAwake asks the desktop to keep the screen on and hands each granted cookie
 * back. Each test runs on a private bus where StandInScreenSaver records the calls it gets and
 * grants, delays or refuses an Inhibit according to its answer field. The tests set that field
 * first, drive hold, release or destruction, then wait for a running total of calls and compare
 * the recorded list. Cookies and call counts carry on through a whole test, so an added or removed
 * step shifts the numbers expected after it.
 */
#include "core/shell/screen_awake.h"

#include "support/env_override.h"
#include "support/private_bus.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

using namespace zv;

namespace {

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

struct SaverCall
{
    QString method;
    QVariantList arguments;
    bool operator==(const SaverCall &) const = default;
};

// Lets gtest print readable call lists when a comparison fails; a release of cookie 41 shows as
// "UnInhibit(41;)".
std::ostream &operator<<(std::ostream &os, const SaverCall &call)
{
    os << call.method.toStdString() << "(";
    for (const QVariant &argument : call.arguments)
        os << argument.toString().toStdString() << ";";
    return os << ")";
}

SaverCall inhibit(const char *reason)
{
    // The order matters, since arguments are compared by position: application name first, then
    // the reason.
    return {QStringLiteral("Inhibit"), {QStringLiteral("ZelvoView Pro"), QString::fromUtf8(reason)}};
}

SaverCall unInhibit(uint cookie)
{
    // The cookie is wrapped as an unsigned integer, the "u" type that the introspection data
    // declares for UnInhibit.
    return {QStringLiteral("UnInhibit"), {QVariant::fromValue(cookie)}};
}

// The desktop's screen-saver service: hands out cookies from 41 on, or answers later, or
// refuses, and records every call it gets.
class StandInScreenSaver : public QDBusVirtualObject
{
public:
    enum class Answer { Cookie, Later, Refuse };

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Calls to other interfaces are left unhandled and are not recorded, so they cannot
        // disturb the counts the tests wait for.
        if (message.interface() != kScreenSaver)
            return false;
        QMutexLocker lock(&m_mutex);
        // Recorded before the answer is chosen, so refused and delayed requests count as calls
        // too.
        m_calls.append({message.member(), message.arguments()});
        if (message.member() == QLatin1String("UnInhibit"))
            return connection.send(message.createReply());
        if (message.member() != QLatin1String("Inhibit"))
            return false;
        switch (answer) {
        case Answer::Cookie:
            // The counter is raised before use: it starts at 40, so the first grant is 41. A
            // refusal leaves it alone.
            return connection.send(message.createReply(QVariant::fromValue(++m_lastCookie)));
        case Answer::Later:
            // Keeps the whole message, because a later reply has to be created from the request it
            // answers. Returning true marks it as handled although nothing has been sent yet.
            m_waiting.append(message);
            return true;
        case Answer::Refuse:
            return connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                            QStringLiteral("not now")));
        }
        return false;
    }

    QString introspect(const QString &) const override
    {
        return QStringLiteral(R"(<interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="u" direction="out"/></method>
  <method name="UnInhibit"><arg type="u" direction="in"/></method>
</interface>)");
    }

    // Grants every request kept by Answer::Later, in order of arrival, over the connection that
    // serves the bus name. Clearing the list afterwards keeps a request from being answered twice
    // and brings waiting() back to 0 for the next step.
    void answerWaiting(const QDBusConnection &connection)
    {
        QMutexLocker lock(&m_mutex);
        for (const QDBusMessage &message : std::as_const(m_waiting))
            connection.send(message.createReply(QVariant::fromValue(++m_lastCookie)));
        m_waiting.clear();
    }

    QList<SaverCall> calls() const
    {
        QMutexLocker lock(&m_mutex);
        // Returns a copy taken under the lock, so a test can compare it while further calls come
        // in.
        return m_calls;
    }

    qsizetype waiting() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waiting.size();
    }

    Answer answer = Answer::Cookie;

private:
    mutable QMutex m_mutex;
    QList<SaverCall> m_calls;
    QList<QDBusMessage> m_waiting;
    uint m_lastCookie = 40;
};

// A private bus with the stand-in service on it, served by a connection of this process.
class ScreenAwakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_bus.address().isEmpty()) << "could not start dbus-daemon";
        m_service = QDBusConnection::connectToBus(m_bus.address(), m_serviceName);
        ASSERT_TRUE(m_service.isConnected());
        ASSERT_TRUE(m_service.registerVirtualObject(kScreenSaverPath, &m_saver, QDBusConnection::SingleNode));
        ASSERT_TRUE(m_service.registerService(kScreenSaver));
    }

    void TearDown() override
    {
        m_service.unregisterObject(kScreenSaverPath);
        QDBusConnection::disconnectFromBus(m_serviceName);
    }

    bool callsBecome(qsizetype count)
    {
        // The wait ends at count or more, and the second check then demands exactly count, so a
        // surplus call fails at once instead of timing out. A surplus call that arrives later goes
        // unseen, which is why tests spin first where an unwanted call might follow.
        return test::waitUntil([&] { return m_saver.calls().size() >= count; }, std::chrono::seconds(5))
            && m_saver.calls().size() == count;
    }

    test::PrivateBus m_bus;
    StandInScreenSaver m_saver;
    QString m_serviceName = QStringLiteral("zv-test-screen-saver");
    // QDBusConnection has no default constructor, so this unconnected one holds the place until
    // SetUp assigns the real connection.
    QDBusConnection m_service{QString()};
};

} // namespace

TEST_F(ScreenAwakeTest, HoldsOnceWithItsReasonAndHandsBackTheCookieEvenWhenReleasedBeforeTheAnswer)
{
    ScreenAwake awake(m_bus.address());
    awake.hold(QStringLiteral("Playing Dune"));
    // A second hold while one is in force sends nothing, and its new reason is dropped: the list
    // below holds only "Playing Dune".
    awake.hold(QStringLiteral("Playing Dune again"));
    EXPECT_TRUE(awake.held());
    ASSERT_TRUE(callsBecome(1));
    test::spin(50); // the cookie arrives
    awake.hold(QStringLiteral("Playing Dune once more"));
    awake.release();
    EXPECT_FALSE(awake.held());
    ASSERT_TRUE(callsBecome(2));
    EXPECT_EQ(m_saver.calls(), (QList<SaverCall>{inhibit("Playing Dune"), unInhibit(41)}));

    // Released while the service is still answering: the cookie is handed back once it comes.
    m_saver.answer = StandInScreenSaver::Answer::Later;
    awake.hold(QStringLiteral("Playing Dark"));
    // Makes sure the request has reached the service before the release, so that the release falls
    // between question and answer.
    ASSERT_TRUE(test::waitUntil([&] { return m_saver.waiting() == 1; }));
    awake.release();
    test::spin(50);
    ASSERT_TRUE(callsBecome(3)) << "released a cookie it did not have yet";
    m_saver.answerWaiting(m_service);
    ASSERT_TRUE(callsBecome(4));
    // Index 3 is the fourth call. The delayed request got the second cookie, 42.
    EXPECT_EQ(m_saver.calls().at(3), unInhibit(42));

    // Released and held again before the answer: the answer is kept, and only one Inhibit asked.
    awake.hold(QStringLiteral("Playing Lupin"));
    ASSERT_TRUE(test::waitUntil([&] { return m_saver.waiting() == 1; }));
    awake.release();
    awake.hold(QStringLiteral("Playing Lupin"));
    m_saver.answerWaiting(m_service);
    // Gives a wrong UnInhibit time to arrive; without the pause the count of 5 would already be
    // met and the check would pass too early.
    test::spin(50);
    ASSERT_TRUE(callsBecome(5)) << "kept holding but released";
    awake.release();
    ASSERT_TRUE(callsBecome(6));
    EXPECT_EQ(m_saver.calls().at(5), unInhibit(43));

    // Destroyed while the service answers, and destroyed holding: both hand their cookie back.
    {
        ScreenAwake asking(m_bus.address());
        asking.hold(QStringLiteral("Playing Elite"));
        ASSERT_TRUE(test::waitUntil([&] { return m_saver.waiting() == 1; }));
    }
    // The asking object is gone by now, so the handling of the reply has to outlive it for cookie
    // 44 to be returned.
    m_saver.answerWaiting(m_service);
    ASSERT_TRUE(callsBecome(8));
    EXPECT_EQ(m_saver.calls().at(7), unInhibit(44));
    m_saver.answer = StandInScreenSaver::Answer::Cookie;
    {
        // Without an address of its own it holds on the session bus that the environment names.
        const test::EnvOverride session("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        ScreenAwake holding;
        holding.hold(QStringLiteral("Playing Elite"));
        ASSERT_TRUE(callsBecome(9));
        // Lets the cookie arrive before the scope ends, so this covers destruction with a cookie
        // in hand. The override is declared before the holder and therefore outlasts it.
        test::spin(50);
    }
    ASSERT_TRUE(callsBecome(10));
    EXPECT_EQ(m_saver.calls().at(9), unInhibit(45));
}

TEST_F(ScreenAwakeTest, WithoutABusOrAServiceOrWhenRefusedNothingIsHeldAndALaterHoldAsksAgain)
{
    {
        ScreenAwake noBus(QStringLiteral("unix:path=/nonexistent/zv-no-bus"));
        noBus.hold(QStringLiteral("Playing Dune"));
        // held() reports what the caller wants, not what the desktop granted: it is true even
        // though no bus could be reached.
        EXPECT_TRUE(noBus.held());
        noBus.release();
        EXPECT_FALSE(noBus.held());
    }
    {
        test::PrivateBus empty;
        ASSERT_FALSE(empty.address().isEmpty());
        // Here the bus works but nobody owns the screen-saver name. Nothing is asserted after the
        // hold; the block only runs the failed request and the release through.
        ScreenAwake noService(empty.address());
        noService.hold(QStringLiteral("Playing Dune"));
        test::spin(100);
        noService.release();
        test::spin(50);
    }

    m_saver.answer = StandInScreenSaver::Answer::Refuse;
    ScreenAwake awake(m_bus.address());
    awake.hold(QStringLiteral("Playing Dune"));
    ASSERT_TRUE(callsBecome(1));
    // The refusal has to arrive before the release, or this would test a release during a pending
    // request instead.
    test::spin(50);
    awake.release();
    test::spin(50);
    EXPECT_EQ(m_saver.calls(), QList<SaverCall>{inhibit("Playing Dune")}) << "released a refused hold";

    m_saver.answer = StandInScreenSaver::Answer::Cookie;
    awake.hold(QStringLiteral("Playing Dark"));
    ASSERT_TRUE(callsBecome(2));
    test::spin(50);
    awake.release();
    ASSERT_TRUE(callsBecome(3));
    // The refused request used up no cookie, so the first one granted is still 41.
    EXPECT_EQ(m_saver.calls(), (QList<SaverCall>{inhibit("Playing Dune"), inhibit("Playing Dark"), unInhibit(41)}));
}
