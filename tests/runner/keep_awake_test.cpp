#include "runner/keep_awake.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_recorder.h"
#include "runner/fullscreen_queue.h"
#include "runner/fullscreen_window.h"
#include "runner/quit_control.h"
#include "runner/window_channel.h"
#include "support/private_bus.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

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

class StillWindow : public host::FullscreenWindow
{
public:
    bool isFullscreen() const override { return false; }
    bool isMinimized() const override { return false; }
    void restoreFromMinimized() override {}
    void requestFullscreen(bool) override {}
};

// The whole way from the recorder to logind: the recorder asks the desktop window, whose call
// reaches the host's window channel, whose keep-awake holds logind's inhibitor.
TEST_F(KeepAwakeTest, TheRecorderHoldsOneInhibitorWhileAnythingCaptures)
{
    StillWindow window;
    FakeClock hostClock;
    FullscreenQueue fullscreen(window, hostClock);
    KeepAwake keepAwake(s_bus->address);
    QuitControl quit;
    WindowChannel channel(fullscreen, keepAwake, quit);

    const test::TestMedia::ConstantRateTs ts = test::TestMedia::constantRateTs(1'000'000, 20);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    test::StandInServer server;
    for (const QString &path : {QStringLiteral("/live/1.ts"), QStringLiteral("/live/2.ts")}) {
        test::StandInChannel live;
        live.file = ts.file;
        live.pacedBytesPerSecond = ts.bytesPerSecond;
        test::serveLive(server, path, live);
    }
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("preferences.json")));
    SecureStore secure(std::make_unique<MemorySecureBackend>());
    FakeClock clock;
    PcRecorderSetup setup;
    setup.limits.connectTimeout = setup.limits.readTimeout = std::chrono::hours(1);
    setup.folder = [&dir] { return std::optional<QString>(dir.filePath(QStringLiteral("ZelvoView"))); };
    PcRecorder recorder(prefs, secure, clock, PcRecorder::defaultKeepAwake(), setup);

    QList<qint64> ids;
    for (const auto &[path, playlist] : {std::pair{"/live/1.ts", "pl-1"}, std::pair{"/live/2.ts", "pl-2"}}) {
        const auto row = test::runTask(recorder.recordNow({{QStringLiteral("url"), server.url(QString::fromLatin1(path)).toString()},
                                                           {QStringLiteral("playlistId"), QString::fromLatin1(playlist)},
                                                           {QStringLiteral("title"), QString::fromLatin1(playlist)}}));
        ASSERT_TRUE(row);
        ids.append(row->value(QStringLiteral("id")).toLongLong());
    }
    ASSERT_TRUE(s_bus->inhibitorsBecome(1));
    EXPECT_EQ(s_bus->inhibitors(), std::vector<Inhibitor>{kOurs});

    EXPECT_TRUE(test::runTask(recorder.stopNow(ids.first())));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.runningCount() == 1; }));
    test::spin(100);
    EXPECT_EQ(s_bus->inhibitors(), std::vector<Inhibitor>{kOurs}) << "one capture still records";

    test::runTask(recorder.dispose());
    EXPECT_TRUE(s_bus->inhibitorsBecome(0));
    EXPECT_EQ(s_bus->inhibitCalls(), 1);
}

} // namespace
