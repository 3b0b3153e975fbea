#include "data/sources/mdns_browser.h"

#include "support/run_task.h"

#include <QMap>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Set by mdns_namespace.sh inside the network namespace it made, where python3-zeroconf
// publishes the two receivers below on loopback.
const char *const kInNamespace = "ZV_MDNS_NAMESPACE";

TEST(MdnsBrowserInNamespace, BrowsingTheNetworkListsEveryPublishedReceiver)
{
    if (qEnvironmentVariable(kInNamespace) != QLatin1String("1"))
        GTEST_SKIP() << "runs inside tests/data/sources/mdns_namespace.sh (ctest mdns_namespace)";

    const std::unique_ptr<DnsSdBrowser> browser = makeMdnsBrowser(QStringLiteral("_googlecast._tcp"));
    QMap<QString, DnsSdService> resolved;
    QObject::connect(browser.get(), &DnsSdBrowser::serviceFound, browser.get(),
                     [&](const DnsSdService &service) { browser->resolve(service); });
    QObject::connect(browser.get(), &DnsSdBrowser::serviceResolved, browser.get(),
                     [&](const DnsSdService &service) { resolved.insert(service.instanceName, service); });
    browser->initialise();
    browser->startBrowsing();
    ASSERT_TRUE(test::waitUntil([&] { return resolved.size() == 2; }, std::chrono::seconds(30))) << resolved.size();
    browser->stopBrowsing();

    const DnsSdService living = resolved.value(QStringLiteral("Living Room"));
    EXPECT_EQ(living.port, 8009);
    EXPECT_EQ(living.hostAddresses, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(living.txt.value(QStringLiteral("fn")), QStringLiteral("Living Room"));
    const DnsSdService kitchen = resolved.value(QStringLiteral("Kitchen-TV"));
    EXPECT_EQ(kitchen.port, 8010);
    EXPECT_EQ(kitchen.hostAddresses, QStringList{QStringLiteral("127.0.0.2")});
    EXPECT_EQ(kitchen.txt, (QMap<QString, QString>{{QStringLiteral("fn"), QString()}, {QStringLiteral("md"), QStringLiteral("Chromecast Ultra")}}));
}

} // namespace
} // namespace zv
