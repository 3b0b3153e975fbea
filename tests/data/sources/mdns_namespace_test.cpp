/*
 * Browses with the system's own sockets against publishers on loopback, and also checks the two
 * unusual starts: port 5353 held by another socket, and no interface up. The first two tests share
 * one path, in which browseBoth connects its handlers, starts the browser and waits, and
 * expectBoth checks the collected services. They skip unless the environment marks the prepared
 * namespace. The last test launches this same program again under unshare and judges the child by
 * its exit code and output.
 */
#include "data/sources/mdns_browser.h"

#include "support/run_task.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Set by mdns_namespace.sh inside the network namespace it made, where python3-zeroconf
// publishes the two receivers below on loopback.
const char *const kInNamespace = "ZV_MDNS_NAMESPACE";

// Browses with the real multicast destination until both published receivers resolved.
QMap<QString, DnsSdService> browseBoth()
{
    const std::unique_ptr<DnsSdBrowser> browser = makeMdnsBrowser(QStringLiteral("_googlecast._tcp"));
    QMap<QString, DnsSdService> resolved;
    // Both handlers are connected before initialise and startBrowsing, so nothing found early is
    // lost. Finding a service does not resolve it here: this handler asks for that, and the second
    // one receives the result.
    QObject::connect(browser.get(), &DnsSdBrowser::serviceFound, browser.get(),
                     [&](const DnsSdService &service) { browser->resolve(service); });
    // Keyed by instance name, so a receiver resolved twice replaces its entry and the size counts
    // distinct receivers.
    QObject::connect(browser.get(), &DnsSdBrowser::serviceResolved, browser.get(),
                     [&](const DnsSdService &service) { resolved.insert(service.instanceName, service); });
    browser->initialise();
    browser->startBrowsing();
    // EXPECT rather than ASSERT, because ASSERT needs a void function. After a time-out the
    // partial map is still returned, and expectBoth then shows which receiver is absent.
    EXPECT_TRUE(test::waitUntil([&] { return resolved.size() == 2; }, std::chrono::seconds(30))) << resolved.size();
    browser->stopBrowsing();
    return resolved;
}

void expectBoth(const QMap<QString, DnsSdService> &resolved)
{
    // A name that is not in the map gives a default service, so the checks below fail instead of
    // crashing.
    const DnsSdService living = resolved.value(QStringLiteral("Living Room"));
    EXPECT_EQ(living.port, 8009);
    EXPECT_EQ(living.hostAddresses, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(living.txt.value(QStringLiteral("fn")), QStringLiteral("Living Room"));
    const DnsSdService kitchen = resolved.value(QStringLiteral("Kitchen-TV"));
    EXPECT_EQ(kitchen.port, 8010);
    EXPECT_EQ(kitchen.hostAddresses, QStringList{QStringLiteral("127.0.0.2")});
    // The whole map is compared, so an extra attribute fails too. The key fn has to be present
    // with an empty value.
    EXPECT_EQ(kitchen.txt, (QMap<QString, QString>{{QStringLiteral("fn"), QString()}, {QStringLiteral("md"), QStringLiteral("Chromecast Ultra")}}));
}

bool inNamespace()
{
    return qEnvironmentVariable(kInNamespace) == QLatin1String("1");
}

TEST(MdnsBrowserInNamespace, BrowsingTheNetworkListsEveryPublishedReceiver)
{
    if (!inNamespace())
        GTEST_SKIP() << "runs inside tests/data/sources/mdns_namespace.sh (ctest mdns_namespace)";
    expectBoth(browseBoth());
}

// Another program holds port 5353 so that ours cannot share it (SO_REUSEPORT alone, which the
// publisher shares but a plain shared bind does not): the questions go out from an ephemeral
// port and the answers come back by unicast.
TEST(MdnsBrowserInNamespace, WithThePortTakenTheAnswersComeByUnicast)
{
    if (!inNamespace())
        GTEST_SKIP() << "runs inside tests/data/sources/mdns_namespace.sh (ctest mdns_namespace)";
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(holder, 0);
    const int on = 1;
    ASSERT_EQ(::setsockopt(holder, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(5353);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0) << std::strerror(errno);
    QUdpSocket shared;
    // Proves the premise before browsing: if this shared bind worked, the browser could have the
    // port as well and the unicast path would go untested.
    ASSERT_FALSE(shared.bind(QHostAddress::AnyIPv4, 5353, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        << "a shared bind got the port after all";

    expectBoth(browseBoth());
    ::close(holder);
}

// Set where the test program runs again in a network namespace with nothing up.
const char *const kNoNetwork = "ZV_MDNS_NO_NETWORK";

TEST(MdnsBrowserWithoutNetwork, WithNoInterfaceUpInitialisingFails)
{
    // The outer run lacks the variable and starts the child with it set; the child skips this
    // block, so the recursion ends after one step.
    if (qEnvironmentVariable(kNoNetwork) != QLatin1String("1")) {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kNoNetwork), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QCoreApplication::applicationFilePath(),
                                               QStringLiteral("--gtest_filter=MdnsBrowserWithoutNetwork.*")});
        if (!run.waitForStarted())
            GTEST_SKIP() << "no unshare here";
        ASSERT_TRUE(run.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        if (output.contains(QStringLiteral("unshare:")))
            GTEST_SKIP() << "a network namespace of our own is refused here: " << output.toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough, since a run that skipped its test or matched none
        // also exits with 0.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
        return;
    }
    const std::unique_ptr<DnsSdBrowser> browser = makeMdnsBrowser(QStringLiteral("_googlecast._tcp"));
    EXPECT_THROW(browser->initialise(), DnsSdError);
    EXPECT_THROW(browser->startBrowsing(), DnsSdError);
    // Stopping after a failed start must be harmless: an exception here would fail the test.
    browser->stopBrowsing();
}

} // namespace
} // namespace zv
