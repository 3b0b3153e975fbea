#include "runner/keep_awake.h"

#include "support/private_bus.h"
#include "support/run_task.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace zv;
using namespace zv::host;

namespace {

struct Inhibitor
{
    QString what, who, why, mode;
    bool operator==(const Inhibitor &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Inhibitor &i)
{
    return os << i.what.toStdString() << "/" << i.who.toStdString() << "/" << i.why.toStdString() << "/"
              << i.mode.toStdString();
}

const Inhibitor kOurs{QStringLiteral("sleep:idle"), QStringLiteral("ZelvoView Pro"),
                      QStringLiteral("ZelvoView Pro is recording"), QStringLiteral("block")};

QString pythonWithDbusmock()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// A bus daemon of our own standing in for the system bus, and on it, when started,
// python3-dbusmock's logind: it hands out a real pipe per Inhibit and forgets the inhibitor
// when our end of the pipe is closed, as logind does.
class PrivateSystemBus
{
    // Declared first: it is started before `address` is read from it.
    test::PrivateBus m_daemon;

public:
    PrivateSystemBus()
        : address(m_daemon.address())
        , m_watcherName(QStringLiteral("zv-test-system-bus-%1").arg(++s_instances))
    {
    }

    ~PrivateSystemBus()
    {
        QDBusConnection::disconnectFromBus(m_watcherName);
        test::stopProcess(m_logind);
    }

    bool startLogind()
    {
        const QString python = pythonWithDbusmock();
        if (python.isEmpty() || address.isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        m_logind.setProcessEnvironment(env);
        m_logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_logind.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                QStringLiteral("--template"), QStringLiteral("logind")});
        return test::waitUntil([this] {
            return watcher().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value();
        }, std::chrono::seconds(15));
    }

    std::optional<std::vector<Inhibitor>> inhibitors()
    {
        const QDBusMessage reply = watcher().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        std::vector<Inhibitor> list;
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            Inhibitor i;
            uint uid = 0, pid = 0;
            arg.beginStructure();
            arg >> i.what >> i.who >> i.why >> i.mode >> uid >> pid;
            arg.endStructure();
            list.push_back(i);
        }
        arg.endArray();
        return list;
    }

    // Inhibit calls logind received since the last clearCalls.
    int inhibitCalls()
    {
        const QDBusMessage reply = watcher().call(mockCall(QStringLiteral("GetCalls")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return -1;
        int count = 0;
        const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            qulonglong when = 0;
            QString method;
            QVariantList args;
            arg.beginStructure();
            arg >> when >> method >> args;
            arg.endStructure();
            count += method == QLatin1String("Inhibit");
        }
        arg.endArray();
        return count;
    }

    void clearCalls() { watcher().call(mockCall(QStringLiteral("ClearCalls"))); }

    bool inhibitorsBecome(size_t count)
    {
        return test::waitUntil([&] {
            const auto list = inhibitors();
            return list && list->size() == count;
        }, std::chrono::seconds(5));
    }

    QString address;

private:
    static inline int s_instances = 0;

    static QDBusMessage mockCall(const QString &method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                              QStringLiteral("org.freedesktop.DBus.Mock"), method);
    }

    QDBusConnection watcher() { return QDBusConnection::connectToBus(address, m_watcherName); }

    QString m_watcherName;
    QProcess m_logind;
};

class KeepAwakeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_bus = std::make_unique<PrivateSystemBus>();
        s_logindStarted = s_bus->startLogind();
    }
    static void TearDownTestSuite() { s_bus.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_logindStarted) << "could not start dbus-daemon with python3-dbusmock's logind";
        // Every test starts with logind holding nothing.
        ASSERT_TRUE(s_bus->inhibitorsBecome(0));
        s_bus->clearCalls();
    }

    static inline std::unique_ptr<PrivateSystemBus> s_bus;
    static inline bool s_logindStarted = false;
};

TEST_F(KeepAwakeTest, TwiceHoldsOneInhibitorAndOffLeavesNone)
{
    KeepAwake keepAwake(s_bus->address);
    EXPECT_TRUE(test::runTask(keepAwake.setKeepSystemAwake(true)));
    EXPECT_TRUE(test::runTask(keepAwake.setKeepSystemAwake(true)));
    EXPECT_TRUE(keepAwake.isHeld());
    EXPECT_EQ(s_bus->inhibitors(), std::vector<Inhibitor>{kOurs});
    EXPECT_EQ(s_bus->inhibitCalls(), 1) << "the second request asked logind again";

    EXPECT_TRUE(test::runTask(keepAwake.setKeepSystemAwake(false)));
    EXPECT_FALSE(keepAwake.isHeld());
    EXPECT_TRUE(s_bus->inhibitorsBecome(0)) << "closing the descriptor did not end the inhibitor";
}

TEST_F(KeepAwakeTest, OverlappingRequestsHoldOneInhibitor)
{
    KeepAwake keepAwake(s_bus->address);
    auto first = keepAwake.setKeepSystemAwake(true);
    auto second = keepAwake.setKeepSystemAwake(true);
    EXPECT_TRUE(test::runTask(std::move(first)));
    EXPECT_TRUE(test::runTask(std::move(second)));
    EXPECT_EQ(s_bus->inhibitors(), std::vector<Inhibitor>{kOurs});
    EXPECT_EQ(s_bus->inhibitCalls(), 1) << "overlapping requests asked logind twice";
}

TEST_F(KeepAwakeTest, OffWhileTheInhibitorIsAskedForLeavesNone)
{
    KeepAwake keepAwake(s_bus->address);
    auto on = keepAwake.setKeepSystemAwake(true);
    auto off = keepAwake.setKeepSystemAwake(false);
    EXPECT_TRUE(test::runTask(std::move(off)));
    EXPECT_TRUE(test::runTask(std::move(on)));
    EXPECT_FALSE(keepAwake.isHeld());
    EXPECT_TRUE(s_bus->inhibitorsBecome(0));
}

TEST_F(KeepAwakeTest, ReleaseAndDestructionEndTheInhibitor)
{
    {
        KeepAwake keepAwake(s_bus->address);
        ASSERT_TRUE(test::runTask(keepAwake.setKeepSystemAwake(true)));
        ASSERT_TRUE(s_bus->inhibitorsBecome(1));
        keepAwake.release();
        EXPECT_TRUE(s_bus->inhibitorsBecome(0));
        ASSERT_TRUE(test::runTask(keepAwake.setKeepSystemAwake(true)));
        ASSERT_TRUE(s_bus->inhibitorsBecome(1));
    }
    EXPECT_TRUE(s_bus->inhibitorsBecome(0));
}

TEST(KeepAwakeNotAvailable, WithoutLogindFailsHoldsNothingAndMayTryAgain)
{
    {
        KeepAwake noBus(QStringLiteral("unix:path=/nonexistent/zv-no-bus"));
        EXPECT_FALSE(test::runTask(noBus.setKeepSystemAwake(true)));
        EXPECT_FALSE(noBus.isHeld());
        EXPECT_TRUE(test::runTask(noBus.setKeepSystemAwake(false)));
    }

    PrivateSystemBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    KeepAwake keepAwake(bus.address);
    EXPECT_FALSE(test::runTask(keepAwake.setKeepSystemAwake(true)));
    EXPECT_FALSE(keepAwake.isHeld());

    // Once logind answers, the next request succeeds.
    ASSERT_TRUE(bus.startLogind());
    EXPECT_TRUE(test::runTask(keepAwake.setKeepSystemAwake(true)));
    EXPECT_EQ(bus.inhibitors(), std::vector<Inhibitor>{kOurs});
}

} // namespace
