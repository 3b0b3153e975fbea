// The device-name prompt and the account page against the service stand-in; the QR code read
// back by zbarimg.

#include "features/settings/account_device.h"

#include "../../state/app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "core/secure/secure_store.h"
#include "core/prefs/preferences_store.h"
#include "core/shell/my_device_name.h"
#include "data/device/device_id_gen.h"
#include "data/repositories/zelvonet_repository.h"
#include "support/maker_service_standin.h"
#include "widgets/qr_code_item.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zv::test {
namespace {

// Where the device name points once a test's own store is gone, so a later test that sets
// the name writes nowhere stale.
PreferencesStore &parkedAccountPrefs()
{
    // Order matters: statics go in reverse order of construction, so the store is destroyed before
    // the directory that holds its file. Both last until the process ends, so the returned
    // reference outlives each test.
    static QTemporaryDir dir;
    static PreferencesStore prefs(dir.filePath(QStringLiteral("parked.json")));
    return prefs;
}

class AccountDeviceTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
        // Has to follow the base SetUp, because the preferences pointer is dereferenced here.
        MyDeviceName::load(*m_prefs);
    }
    void TearDown() override
    {
        MyDeviceName::load(parkedAccountPrefs());
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    template<typename T>
    std::unique_ptr<T> made()
    {
        // The caller owns the result. Held in a local of the test body, it is destroyed before
        // TearDown takes the scope down.
        auto out = std::make_unique<T>();
        out->attach(c());
        return out;
    }
    // Saves `text` and returns the key of the notice that followed. An empty result means no
    // notice came during the wait, so comparing it with an expected key fails.
    QString savedWith(DeviceNamePrompt &prompt, const QString &text)
    {
        QString said;
        // Connected before the save, so a notice emitted during the call itself is caught too.
        const auto connection = QObject::connect(&prompt, &DeviceNamePrompt::notice, [&](const QString &key) { said = key; });
        prompt.save(text);
        waitUntil([&] { return !said.isEmpty(); });
        // The lambda writes to a local of this call; left connected, a later notice from the same
        // prompt would write to a dead variable.
        QObject::disconnect(connection);
        return said;
    }

    MakerServiceStandIn m_service;
};

TEST(AccountWebsite, LinkedOnlyWithAnIdAndATrustedService)
{
    // The key holds characters with a meaning of their own in a query: a bare & would end the
    // value early, so it has to appear as %26.
    const LinkInfo pair{QStringLiteral("A1B2C3D4E5F6"), QStringLiteral("k+/=&y")};
    EXPECT_EQ(accountWebsiteAddress(QUrl(QStringLiteral("https://zelvo.example/api")), pair),
              QStringLiteral("https://zelvo.example/account/?device_id=A1B2C3D4E5F6&key=k%2B%2F%3D%26y"));
    // Without an id the key is left out as well.
    EXPECT_EQ(accountWebsiteAddress(QUrl(QStringLiteral("https://zelvo.example")), LinkInfo{{}, QStringLiteral("k")}),
              QStringLiteral("https://zelvo.example/account/"));
    EXPECT_EQ(accountWebsiteAddress(QUrl(QStringLiteral("http://zelvo.example")), pair),
              QStringLiteral("http://zelvo.example/account/"))
        << "the key never travels in the clear";
    // Loopback is the exception to the plain http rule above.
    EXPECT_TRUE(accountWebsiteAddress(QUrl(QStringLiteral("http://127.0.0.1:8080")), pair).contains(QStringLiteral("key=")));
    // The last four characters stay readable: eight give four dots and "efgh", while a key of
    // three is hidden whole, one dot for each character.
    EXPECT_EQ(maskedDeviceKey(QStringLiteral("abcdefgh")), QStringLiteral("••••efgh"));
    EXPECT_EQ(maskedDeviceKey(QStringLiteral("abc")), QStringLiteral("•••"));
    EXPECT_TRUE(LinkDeviceController::isWide(820));
    EXPECT_FALSE(LinkDeviceController::isWide(819));
}

// What zbarimg reads from the QR code of `text`; empty when it read nothing.
QString readBackQr(const QString &zbar, const QString &text)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    if (!qrCodeImage(text, 6).save(file))
        return {};
    QProcess read;
    // With --raw the tool prints the data without the symbology name in front; the line end it
    // adds is trimmed below.
    read.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!read.waitForFinished(20000))
        return {};
    return QString::fromUtf8(read.readAllStandardOutput()).trimmed();
}

TEST_F(AccountDeviceTest, TheQrCodeReadsBackAsTheServicesAccountAddress)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // The stand-in is plain http on loopback, the one http host the key may go to.
    const QString base = m_service.base().toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
    ASSERT_TRUE(base.startsWith(QLatin1String("http://127.0.0.1:")));
    const std::optional<QString> id = settledValue(rawDeviceIdProvider);
    ASSERT_TRUE(id && !id->isEmpty());
    // Issued before the page is made, so the page loads a known key whose characters all need
    // escaping between "ab" and "cd".
    m_service.issueKey(*id, QStringLiteral("ab+/=&cd"));

    auto page = made<LinkDeviceController>();
    ASSERT_TRUE(waitUntil([&] { return page->status() == QLatin1String("loaded"); }));
    EXPECT_EQ(readBackQr(zbar, page->websiteAddress()),
              base + QStringLiteral("/account/?device_id=") + *id + QStringLiteral("&key=ab%2B%2F%3D%26cd"));
    EXPECT_EQ(readBackQr(zbar, accountWebsiteAddress(m_service.base(), LinkInfo{QString(), QStringLiteral("ab+/=&cd")})),
              base + QStringLiteral("/account/"));
}

TEST_F(AccountDeviceTest, RenamingSavesAndClears)
{
    auto prompt = made<DeviceNamePrompt>();
    EXPECT_EQ(savedWith(*prompt, QStringLiteral("Office")), QStringLiteral("name_this_device_saved"));
    EXPECT_EQ(prompt->rowText(), QStringLiteral("Office"));
    EXPECT_EQ(savedWith(*prompt, QStringLiteral("Office")), QStringLiteral("name_this_device_saved")) << "unchanged still asks";
    // The second save of "Office" reached the service too, hence two calls rather than one.
    EXPECT_EQ(m_service.callCount(QStringLiteral("device-rename")), 2);

    EXPECT_EQ(savedWith(*prompt, QString()), QStringLiteral("name_this_device_cleared"));
    EXPECT_EQ(prompt->name(), QString());
    // The row falls back to a hint while the name itself stays empty.
    EXPECT_EQ(prompt->rowText(), QStringLiteral("Not set — other rooms see the model name"));
}

TEST_F(AccountDeviceTest, AFailedRenameKeepsTheStoredNameAndSaysItFailed)
{
    const QString keyKey = ZelvonetRepository::kDeviceKeyKey;
    struct Case
    {
        const char *name;
        // Takes the owning pointer by reference so that a case can destroy the service altogether.
        std::function<void(std::unique_ptr<MakerServiceStandIn> &, SecureStore &)> spoil;
        bool renameAsked;
    };
    const Case cases[] = {
        {"an HTTP error", [](auto &service, SecureStore &) { service->setFault(QStringLiteral("device-rename"), ServiceFault{500}); }, true},
        {"a dead server", [](auto &service, SecureStore &) { service.reset(); }, true},
        {"ok false",
         [](auto &service, SecureStore &) {
             // The request itself succeeds here; the refusal is only in the body.
             service->setAnswer(QStringLiteral("device-rename"), QJsonObject{{QStringLiteral("ok"), false}});
         },
         true},
        {"an answer that is not JSON",
         [](auto &service, SecureStore &) { service->setFault(QStringLiteral("device-rename"), ServiceFault{0, 0, true}); }, true},
        {"no key issued",
         [&](auto &service, SecureStore &secure) {
             // With the stored key gone the device has to register again, and the empty key it
             // gets leaves nothing to rename with, so no rename is sent.
             runTask(secure.remove(keyKey));
             service->setAnswerText(QStringLiteral("register"), R"({"device_key":""})");
         },
         false},
        {"a failed registration",
         [&](auto &service, SecureStore &secure) {
             runTask(secure.remove(keyKey));
             service->setFault(QStringLiteral("register"), ServiceFault{503});
         },
         false},
    };
    // Made outside the loop, where `c` is the current case and hides the fixture's c().
    auto prompt = made<DeviceNamePrompt>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A service of its own per case: its own origin, so the device registers with it first.
        auto service = std::make_unique<MakerServiceStandIn>();
        setMakerServiceBase(service->base());
        // Gives each case a registered device and a known name to fall back on.
        ASSERT_EQ(savedWith(*prompt, QStringLiteral("Den")), QStringLiteral("name_this_device_saved"));
        // Counted after the good save, so only the failing attempt can raise it: from 1 to 2 when
        // the rename is sent, still 1 when registration stops it.
        const int renames = service->callCount(QStringLiteral("device-rename"));

        c.spoil(service, *m_secure);
        EXPECT_EQ(savedWith(*prompt, QStringLiteral("Attic")), QStringLiteral("name_this_device_failed"));
        EXPECT_EQ(prompt->name(), QStringLiteral("Den"));
        EXPECT_EQ(MyDeviceName::value(), QStringLiteral("Den"));
        // The dead server case has no service left to count calls on.
        if (service) {
            EXPECT_EQ(service->callCount(QStringLiteral("device-rename")) > renames, c.renameAsked);
        }
    }
    // The last case's service went with its loop pass, so the address returns to the fixture's
    // own.
    setMakerServiceBase(m_service.base());
}

TEST_F(AccountDeviceTest, ThePageShowsThePairWithTheKeyMaskedUntilRevealed)
{
    auto page = made<LinkDeviceController>();
    ASSERT_TRUE(waitUntil([&] { return page->status() == QLatin1String("loaded"); }));
    const LinkInfo pair = *settledValue(linkInfoProvider);
    ASSERT_FALSE(pair.deviceKey.isEmpty());
    EXPECT_EQ(page->deviceIdText(), DeviceIdGen::formatMac(pair.deviceId));
    EXPECT_EQ(page->deviceKeyText(), maskedDeviceKey(pair.deviceKey));
    // Everything but the last four characters must be absent: for a key of eight, the first four.
    EXPECT_FALSE(page->deviceKeyText().contains(pair.deviceKey.left(pair.deviceKey.size() - 4)));
    page->revealKey();
    EXPECT_EQ(page->deviceKeyText(), pair.deviceKey);
    EXPECT_EQ(page->websiteAddress(), accountWebsiteAddress(m_service.base(), pair));
    EXPECT_TRUE(page->websiteAddress().contains(QStringLiteral("device_id=") + pair.deviceId));
    EXPECT_EQ(page->bareAddress(), m_service.base().toString(QUrl::RemovePath | QUrl::StripTrailingSlash) + QStringLiteral("/account/"));

    QStringList copied;
    QObject::connect(page.get(), &LinkDeviceController::copied, [&](const QString &what) { copied.append(what); });
    page->copyDeviceKey();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pair.deviceKey);
    page->copyDeviceId();
    // The id is copied in the formatted form the page shows, not as stored in the pair.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), DeviceIdGen::formatMac(pair.deviceId));
    EXPECT_EQ(copied, (QStringList{QStringLiteral("device_key"), QStringLiteral("device_id")}));
}

TEST_F(AccountDeviceTest, AnUnreachableServiceOffersRetry)
{
    // Set before the page is made, so its first load already fails.
    m_service.setFault(QStringLiteral("register"), ServiceFault{500});
    auto page = made<LinkDeviceController>();
    ASSERT_TRUE(waitUntil([&] { return page->status() == QLatin1String("failed"); }));
    m_service.clearFault(QStringLiteral("register"));
    // The same page object recovers; it need not be made again.
    page->retry();
    ASSERT_TRUE(waitUntil([&] { return page->status() == QLatin1String("loaded"); }));
    EXPECT_TRUE(page->hasKey());
}

} // namespace
} // namespace zv::test
