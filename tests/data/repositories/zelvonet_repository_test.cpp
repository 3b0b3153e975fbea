// The maker's service client against its loopback stand-in: registration, heartbeat and its
// commands, playlist status, play reports, trending titles, the pooled guide and the device's
// own record.

#include "data/repositories/zelvonet_repository.h"

#include "core/app_info.h"
#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "core/shell/beta_flag.h"
#include "core/shell/device_tier.h"
#include "core/shell/my_device_name.h"
#include "core/shell/remote_close.h"
#include "data/device/device_repository.h"
#include "data/sources/delivery_probe.h"
#include "data/sources/zelvonet_api.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"
#include "support/test_ca.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Two characters repeated 32 times make 64, the length the registration test expects of
// hardware_id.
const QString kHardware = QStringLiteral("5e").repeated(32);

// Every message of the "zv.service" category while it is alive.
class ServiceLog
{
public:
    // The message handler is one per process and the lines are shared by all instances, so the
    // list is emptied at the start and no two of these may be alive at once.
    ServiceLog()
    {
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
        // Qt returns the handler that was installed before. It is kept so that the destructor can
        // put it back.
        m_previous = qInstallMessageHandler(&ServiceLog::handle);
    }
    ~ServiceLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const
    {
        // Messages may arrive from other threads, so the list is copied while the lock is held and
        // the caller works on its own copy.
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }

private:
    // Qt takes a plain function pointer, which is why this is static and the data it fills is
    // static too. While it is installed, messages of other categories are dropped and not handed
    // on to the previous handler.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &text)
    {
        QMutexLocker locker(&s_mutex);
        // The category can be null, so it is tested before it is compared.
        if (context.category && QLatin1String(context.category) == QLatin1String("zv.service"))
            s_lines.append(text);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

class ZelvonetServiceTest : public ServiceDeviceTest
{
protected:
    void SetUp() override
    {
        ServiceDeviceTest::SetUp();
        // DeviceTier keeps its state for the whole process, so the first test to get here
        // initialises it and later ones skip this. The model reader is set just for that moment
        // and reset afterwards, leaving "Test-Box" as the model the heartbeat tests compare with.
        if (!DeviceTier::ready()) {
            DeviceTier::setMachineModelReader([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("Test-Box"); });
            runTask(DeviceTier::init(m_clock));
            DeviceTier::setMachineModelReader({});
        }
    }
    ZelvonetRepository &repo() { return m_repo; }
    QString deviceId() { return runTask(m_devices->getOrCreateRawId()); }
    std::optional<QString> stored(const QString &key) { return runTask(m_secure.read(key)); }
    // Registers and answers the key the stand-in issued.
    QString registered() { return runTask(m_repo.ensureRegistered()).deviceKey; }

    // Declared ahead of the members that work on it. Members are built in this order and destroyed
    // in reverse, so the keychain is there before the device repository and the service client and
    // outlives them both.
    SecureStore m_secure{std::make_unique<MemorySecureBackend>()};
    // The hardware reader returns a constant, so the tests do not depend on the machine they run
    // on.
    std::shared_ptr<DeviceRepository> m_devices =
        std::make_shared<DeviceRepository>(m_secure, [] { return std::optional<QString>(kHardware); });
    std::shared_ptr<ZelvonetApi> m_api = std::make_shared<ZelvonetApi>(m_clock);
    ZelvonetRepository m_repo{m_api, m_devices, nullptr, &m_secure};
};

TEST_F(ZelvonetServiceTest, ThreeCallsOnAnUnregisteredDeviceShareOneRegistration)
{
    // A QCoro task starts running as soon as it is created, so all three calls are under way
    // before the first one is awaited. Each finds no stored key, and they have to meet on one
    // registration instead of sending three.
    auto beating = repo().heartbeat({});
    auto asking = repo().playlistStatus();
    auto reporting = repo().reportPlay(QStringLiteral("A Film"));
    runTask(std::move(beating));
    runTask(std::move(asking));
    runTask(std::move(reporting));

    const QList<ServiceCall> registrations = m_service.calls(QStringLiteral("register"));
    ASSERT_EQ(registrations.size(), 1);
    ASSERT_EQ(m_service.issuedKeys().size(), 1);
    const QString key = m_service.issuedKeys().first();
    const QJsonObject body = registrations.first().json();
    EXPECT_EQ(body.value(QLatin1String("device_id")).toString(), deviceId());
    EXPECT_EQ(body.value(QLatin1String("platform")).toString(), QStringLiteral("linux"));
    EXPECT_EQ(body.value(QLatin1String("app_version")).toString(), AppInfo::version());
    EXPECT_EQ(body.value(QLatin1String("hardware_id")).toString().size(), 64);
    QStringList order{QStringLiteral("device_id"), QStringLiteral("platform"), QStringLiteral("app_version"),
                      QStringLiteral("hardware_id")};
    // Whether the connection type is known depends on the machine, so the field is expected only
    // when the client itself can name one.
    if (ZelvonetRepository::connType())
        order.append(QStringLiteral("conn"));
    EXPECT_EQ(registrations.first().fieldOrder(), order) << "the registration carries no key";

    // Status 200 shows that the service accepted the key, so all three calls waited for the
    // registration and used its result.
    for (const char *path : {"heartbeat", "playlist-status", "report-play"}) {
        const QList<ServiceCall> calls = m_service.calls(QLatin1String(path));
        ASSERT_EQ(calls.size(), 1) << path;
        EXPECT_EQ(calls.first().status, 200) << path;
        EXPECT_EQ(calls.first().json().value(QLatin1String("device_key")).toString(), key) << path;
        EXPECT_EQ(calls.first().fieldOrder().mid(0, 2), (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key")}));
    }
    // The key is stored together with the origin that issued it. The origin is what later keeps
    // the key from being sent elsewhere.
    EXPECT_EQ(stored(ZelvonetRepository::kDeviceKeyKey), key);
    EXPECT_EQ(stored(ZelvonetRepository::kDeviceKeyOriginKey), ZelvonetApi::originOf(m_service.base()));
    EXPECT_EQ(registered(), key) << "a stored key makes no request";
    EXPECT_EQ(m_service.callCount(QStringLiteral("register")), 1);
}

// Besides a failed request there are answers that arrive but hold no usable key. Those store
// nothing and raise nothing, while the server error is passed on as an exception.
TEST_F(ZelvonetServiceTest, RegistrationAnswersDecideWhatIsStored)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> answer; // none: the stand-in issues a key
        ServiceFault fault;
        bool keyStored;
        bool throws;
    };
    const Case cases[] = {
        {"issued", std::nullopt, {}, true, false},
        {"empty key", R"({"device_key":""})", {}, false, false},
        {"null key", R"({"device_key":null})", {}, false, false},
        {"no key", R"({"ok":true})", {}, false, false},
        {"a list", R"([{"device_key":"k"}])", {}, false, false},
        {"not json", std::nullopt, ServiceFault{0, 0, true}, false, false},
        {"server error", std::nullopt, ServiceFault{500}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts with an empty keychain, so a key stored by an earlier row cannot stand
        // in for a registration.
        SecureStore secure(std::make_unique<MemorySecureBackend>());
        auto devices = std::make_shared<DeviceRepository>(secure, [] { return std::optional<QString>(kHardware); });
        ZelvonetRepository repository(m_api, devices, nullptr, &secure);
        m_service.clearCalls();
        if (c.answer)
            m_service.setAnswerText(QStringLiteral("register"), *c.answer);
        // Set in every row. For rows without a fault this is the default one, which lets the
        // request through.
        m_service.setFault(QStringLiteral("register"), c.fault);

        if (c.throws) {
            EXPECT_ANY_THROW(runTask(repository.ensureRegistered()));
        } else {
            // The device id is known locally, so it is returned even when the service gave no key.
            // Callers have to look at deviceKey to tell whether they are registered.
            const LinkInfo link = runTask(repository.ensureRegistered());
            EXPECT_EQ(link.deviceId, runTask(devices->getOrCreateRawId()));
            EXPECT_EQ(!link.deviceKey.isEmpty(), c.keyStored);
        }
        EXPECT_EQ(runTask(secure.read(ZelvonetRepository::kDeviceKeyKey)).has_value(), c.keyStored);
        // ensureRegistered may throw, the heartbeat may not: it swallows the failed registration
        // and answers false.
        EXPECT_FALSE(runTask(repository.heartbeat({}))) << "never throws";
        // Without a stored key the next call registers again, and sends nothing else.
        EXPECT_EQ(m_service.callCount(QStringLiteral("register")), c.keyStored ? 1 : 2);
        EXPECT_EQ(m_service.callCount(QStringLiteral("heartbeat")), c.keyStored ? 1 : 0);
        // Both are removed so that the next row meets a service that issues keys again.
        m_service.clearAnswer(QStringLiteral("register"));
        m_service.clearFault(QStringLiteral("register"));
    }
}

// The two values follow different rules. The beta switch is turned on by the JSON value true
// alone, and 1 or "true" turn it off. The device name changes only when the answer holds a text
// that is not blank.
TEST_F(ZelvonetServiceTest, TheBetaSwitchAndTheDeviceNameFollowTheAnswers)
{
    MyDeviceName::set(QStringLiteral("Kitchen"));
    struct Case
    {
        const char *answer;
        bool beta;
        const char *name;
    };
    // The rows build on each other. "Den" from the first survives null, blanks and a missing name,
    // until " Loft " replaces it, trimmed to "Loft".
    for (const Case &c : {Case{R"({"beta":true,"device_name":"Den"})", true, "Den"},
                          Case{R"({"beta":1,"device_name":null})", false, "Den"},
                          Case{R"({"beta":true,"device_name":"  "})", true, "Den"},
                          Case{R"({"beta":"true"})", false, "Den"}, Case{R"({"device_name":" Loft "})", false, "Loft"}}) {
        SCOPED_TRACE(c.answer);
        m_service.setAnswerText(QStringLiteral("heartbeat"), c.answer);
        runTask(repo().heartbeat({}));
        EXPECT_EQ(BetaFlag::enabled(), c.beta);
        EXPECT_EQ(MyDeviceName::value(), QLatin1String(c.name));
    }
    // The name is written to the preferences as well as kept in memory.
    EXPECT_EQ(m_prefs->getString(QStringLiteral("my_device_name")), QStringLiteral("Loft"));

    // The registration answer carries them too.
    SecureStore secure(std::make_unique<MemorySecureBackend>());
    // A second client with an empty keychain, because the fixture's own client holds a key by now
    // and would not register again.
    ZelvonetRepository fresh(m_api, std::make_shared<DeviceRepository>(secure), nullptr, &secure);
    m_service.setAnswerText(QStringLiteral("register"), R"({"device_key":"k2","beta":true,"device_name":"Attic"})");
    runTask(fresh.ensureRegistered());
    EXPECT_TRUE(BetaFlag::enabled());
    EXPECT_EQ(MyDeviceName::value(), QStringLiteral("Attic"));
}

TEST_F(ZelvonetServiceTest, AConfirmedDeletionMakesTheNextCallRegisterAfresh)
{
    const QString first = registered();
    const QString id = deviceId();

    // Not confirmed, in whatever way: the key stays.
    for (const ServiceFault &fault : {ServiceFault{500}, ServiceFault{0, 0, true}}) {
        // A server error and an answer that is not JSON both leave it open whether anything was
        // deleted. Dropping the key then would cut the device off from data that may still exist.
        m_service.setFault(QStringLiteral("delete-device"), fault);
        EXPECT_FALSE(runTask(repo().deleteAllData()));
        m_service.clearFault(QStringLiteral("delete-device"));
    }
    // Here the request succeeds but the confirmation is the number 1. Only the JSON value true
    // counts as confirmed.
    m_service.setAnswerText(QStringLiteral("delete-device"), R"({"ok":1})");
    EXPECT_FALSE(runTask(repo().deleteAllData()));
    m_service.clearAnswer(QStringLiteral("delete-device"));
    EXPECT_EQ(stored(ZelvonetRepository::kDeviceKeyKey), first);
    EXPECT_EQ(m_service.keyOf(id), first);

    EXPECT_TRUE(runTask(repo().deleteAllData()));
    // The local key goes once the deletion is confirmed, which is what forces the registration
    // below.
    EXPECT_EQ(stored(ZelvonetRepository::kDeviceKeyKey), std::nullopt);
    EXPECT_EQ(m_service.calls(QStringLiteral("delete-device")).last().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key")}));

    m_service.clearCalls();
    // False merely says that no speed test was asked for. That the heartbeat went through is seen
    // from the calls.
    EXPECT_FALSE(runTask(repo().heartbeat({})));
    const QList<ServiceCall> calls = m_service.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].path, QStringLiteral("/api/register.php")) << "registers before it beats";
    EXPECT_EQ(calls[0].json().value(QLatin1String("device_id")).toString(), id) << "the device id stays";
    const QString second = m_service.keyOf(id);
    // The service issues a new key for the same device id, so the deleted key is not revived.
    EXPECT_NE(second, first);
    EXPECT_EQ(calls[1].json().value(QLatin1String("device_key")).toString(), second);
    EXPECT_EQ(calls[1].status, 200);
}

// The stored key is bound to the origin it came from. When the service address changes, the client
// treats itself as unregistered, gets a new key from the new address, and the old key stays out of
// every request sent there.
TEST_F(ZelvonetServiceTest, AKeyNeverGoesToAnotherServiceThanTheOneThatIssuedIt)
{
    const QString first = registered();
    runTask(repo().heartbeat({}));

    MakerServiceStandIn other;
    setMakerServiceBase(other.base());
    EXPECT_FALSE(runTask(repo().heartbeat({})));
    runTask(repo().reportPlay(QStringLiteral("Film")));
    // The caller passes the old key explicitly. It no longer matches the stored one, so the result
    // is empty and no request is made.
    const auto pooled = runTask(repo().pooledEpg(deviceId(), first, QJsonArray{QJsonObject{{QStringLiteral("sid"), QStringLiteral("1")}}}, 48));
    EXPECT_TRUE(pooled.isEmpty()) << "the old pair is not sent";

    ASSERT_EQ(other.callCount(QStringLiteral("register")), 1);
    EXPECT_EQ(other.calls().first().path, QStringLiteral("/api/register.php"));
    // Both body and query are searched, because the guide request carries the device pair in its
    // query and the others carry it in the body.
    for (const ServiceCall &call : other.calls()) {
        EXPECT_FALSE(call.body.contains(first.toUtf8())) << qPrintable(call.path);
        EXPECT_FALSE(call.queryValue(QStringLiteral("device_key")) == first);
    }
    EXPECT_EQ(other.callCount(QStringLiteral("heartbeat")), 1);
    EXPECT_EQ(other.calls(QStringLiteral("heartbeat")).first().status, 200);
    EXPECT_EQ(m_service.callCount(QStringLiteral("heartbeat")), 1) << "nothing more went to the first service";
    // The origin is replaced along with the key, so the pair stays consistent.
    EXPECT_EQ(stored(ZelvonetRepository::kDeviceKeyOriginKey), ZelvonetApi::originOf(other.base()));

    // A redirect is never followed, to another origin least of all.
    other.server().route("POST", QStringLiteral("/api/heartbeat.php"),
                         StandInReply::redirect(307, m_service.base().resolved(QUrl(QStringLiteral("/api/heartbeat.php"))).toEncoded()));
    // A 307 keeps the method and the body, so following it would carry the device pair to the
    // other address. The count below shows that nothing arrived there.
    EXPECT_FALSE(runTask(repo().heartbeat({})));
    EXPECT_EQ(m_service.callCount(QStringLiteral("heartbeat")), 1);
}

// HTTPS is accepted for any host, plain HTTP for loopback alone. "127.0.0.1.example" merely begins
// like a loopback address and is refused, as are another scheme on loopback and an address without
// a host.
TEST_F(ZelvonetServiceTest, OnlySecureOrLoopbackBasesAreUsed)
{
    struct Case
    {
        const char *base;
        bool allowed;
    };
    for (const Case &c : {Case{"https://service.example", true}, Case{"http://127.0.0.1:8080", true}, Case{"http://localhost:1", true},
                          Case{"http://[::1]:9", true}, Case{"http://service.example", false}, Case{"http://127.0.0.1.example", false},
                          Case{"ftp://127.0.0.1", false}, Case{"https://", false}})
        EXPECT_EQ(ZelvonetApi::baseAllowed(QUrl(QLatin1String(c.base))), c.allowed) << c.base;
    // Origins are compared as texts, so they are brought to one form: lower-case host, the default
    // port written out and the path dropped.
    EXPECT_EQ(ZelvonetApi::originOf(QUrl(QStringLiteral("https://Service.Example/base/"))), QStringLiteral("https://service.example:443"));
}

TEST_F(ZelvonetServiceTest, AnHttpsServiceMustShowATrustedCertificate)
{
    MakerServiceStandIn secured(StandInServer::Transport::Tls);
    QUrl base = secured.base();
    base.setScheme(QStringLiteral("https"));
    setMakerServiceBase(base);
    // The handshake fails before any request is sent, which the count of zero confirms.
    EXPECT_ANY_THROW(runTask(repo().ensureRegistered())) << "the stand-in's own CA is not trusted";
    EXPECT_EQ(secured.callCount(QStringLiteral("register")), 0);

    HttpClientOptions trusting;
    trusting.extraCaCertificates = {TestCa::shared().caCertificate()};
    // A separate API object is needed, since the certificates it accepts are given when it is
    // built. The fixture's object keeps refusing this service.
    auto api = std::make_shared<ZelvonetApi>(trusting, m_clock);
    // Shares the fixture's keychain. The failed attempt above stored no key there, so this client
    // still has to register.
    ZelvonetRepository repository(api, m_devices, nullptr, &m_secure);
    EXPECT_FALSE(runTask(repository.ensureRegistered()).deviceKey.isEmpty());
    EXPECT_FALSE(runTask(repository.heartbeat({})));
    EXPECT_EQ(secured.callCount(QStringLiteral("heartbeat")), 1);
}

TEST_F(ZelvonetServiceTest, HeartbeatBodiesKeepTheirFieldsInOrder)
{
    const QString key = registered();
    // Build number, connection type and an earlier delivery failure depend on the machine and on
    // what ran before. They are read here so that the expected field list can adapt.
    const std::optional<QString> delivery = DeliveryProbe::shared().lastDeliveryFailure();
    const int build = AppInfo::buildNumber().toInt();
    const std::optional<QString> conn = ZelvonetRepository::connType();
    // Holds a login twice, once as user info and once in the query, to check that neither leaves
    // the device.
    const QString probe = QStringLiteral("http://u:p@h/player_api.php?username=u&password=p timed out");

    HeartbeatArgs full;
    full.watching = QStringLiteral("News · Evening");
    full.recording = QStringLiteral("Match");
    full.screen = QStringLiteral("● Recording: Match");
    full.playlist = QStringLiteral("Home · panel.example");
    full.lineKey = QStringLiteral("a").repeated(32);
    full.lineScope = QStringLiteral("line");
    full.recordingLineKey = QStringLiteral("b").repeated(32);
    full.recordingLineKeys = {QStringLiteral("a"), QStringLiteral("b")};
    full.playlistExpires = 1'900'000'000;
    full.playlistHealth = QStringLiteral("unreachable");
    full.probeError = probe;
    full.downKbps = 23'400;
    full.rttMs = 38;
    // Each of these is set and must still not be sent: a probe error without a playlist health, an
    // expiry of 0, and an empty title.
    HeartbeatArgs noHealth;
    noHealth.probeError = probe;
    noHealth.playlistExpires = 0;
    noHealth.watching = QString();
    // A negative expiry counts as none, and an empty list of recording lines leaves its field out.
    HeartbeatArgs negative;
    negative.playlistExpires = -5;
    negative.recordingLineKeys = {};

    struct Case
    {
        const char *name;
        HeartbeatArgs args;
        QStringList fields; // between the pair and the device facts
    };
    // These fields go out even when nothing is set, as empty texts, and the same is true of
    // screen. Fields such as watching or playlist_expires are left out instead.
    const QStringList empties{QStringLiteral("playlist"), QStringLiteral("line_key"), QStringLiteral("line_scope"),
                              QStringLiteral("recording_line_key")};
    // The full case has to stay last, because the checks after the loop read the call that the
    // last round left behind.
    const Case cases[] = {
        {"nothing", {}, empties + QStringList{QStringLiteral("screen")}},
        {"probe error alone", noHealth, empties + QStringList{QStringLiteral("screen")}},
        {"negative expiry", negative, empties + QStringList{QStringLiteral("screen")}},
        {"everything", full,
         QStringList{QStringLiteral("watching"), QStringLiteral("recording")} + empties
             + QStringList{QStringLiteral("recording_line_keys"), QStringLiteral("playlist_expires"), QStringLiteral("screen")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clearCalls();
        EXPECT_FALSE(runTask(repo().heartbeat(c.args)));
        ASSERT_EQ(m_service.callCount(QStringLiteral("heartbeat")), 1);
        const ServiceCall call = m_service.calls(QStringLiteral("heartbeat")).first();

        QStringList expected{QStringLiteral("device_id"), QStringLiteral("device_key")};
        // A build number that is not numeric is read as 0, and the field is then left out.
        if (build > 0)
            expected.append(QStringLiteral("app_build"));
        expected += c.fields;
        if (conn)
            expected.append(QStringLiteral("conn"));
        // The two measurements are sent next to each other, speed first.
        if (c.args.downKbps)
            expected += QStringList{QStringLiteral("down_kbps"), QStringLiteral("rtt_ms")};
        // The health decides for both fields: the probe error travels only beside it.
        if (c.args.playlistHealth)
            expected += QStringList{QStringLiteral("playlist_health"), QStringLiteral("probe_error")};
        if (delivery)
            expected += QStringList{QStringLiteral("last_error"), QStringLiteral("last_error_kind")};
        expected += QStringList{QStringLiteral("make"), QStringLiteral("model")};
        EXPECT_EQ(call.fieldOrder(), expected);

        const QJsonObject body = call.json();
        EXPECT_EQ(body.value(QLatin1String("device_key")).toString(), key);
        EXPECT_EQ(body.value(QLatin1String("make")).toString(), QStringLiteral("Linux"));
        EXPECT_EQ(body.value(QLatin1String("model")).toString(), *DeviceTier::model());
        for (const QString &name : empties) {
            // The cases either set all four of these fields or none, so looking at playlist is
            // enough to know which.
            if (!c.args.playlist)
                EXPECT_EQ(body.value(name), QJsonValue(QString())) << qPrintable(name);
        }
        if (!c.args.screen)
            EXPECT_EQ(body.value(QLatin1String("screen")), QJsonValue(QString()));
        // Checked on the raw body, so a login would be found in whatever field it had ended up.
        EXPECT_FALSE(call.body.contains("u:p") || call.body.contains("username=u") || call.body.contains("password=p"));
    }

    const QJsonObject body = m_service.calls(QStringLiteral("heartbeat")).first().json();
    // The list is sent as one text joined with commas, not as a JSON array.
    EXPECT_EQ(body.value(QLatin1String("recording_line_keys")).toString(), QStringLiteral("a,b"));
    EXPECT_EQ(body.value(QLatin1String("playlist_expires")), QJsonValue(1'900'000'000));
    EXPECT_EQ(body.value(QLatin1String("down_kbps")), QJsonValue(23'400));
    EXPECT_EQ(body.value(QLatin1String("rtt_ms")), QJsonValue(38));
    EXPECT_EQ(body.value(QLatin1String("screen")).toString(), QStringLiteral("● Recording: Match"));
    EXPECT_EQ(body.value(QLatin1String("line_scope")).toString(), QStringLiteral("line"));
    EXPECT_TRUE(body.value(QLatin1String("probe_error")).toString().contains(QLatin1String("timed out")));
    // The error text still says what happened and to which host, but the address in it has been
    // stripped of its user info.
    EXPECT_TRUE(body.value(QLatin1String("probe_error")).toString().startsWith(QLatin1String("http://h/")));
}

// A command counts only when its value is the JSON value true; 1 and "true" are ignored. The two
// commands take different ways out: a close raises a counter in RemoteClose, and a speed test is
// the heartbeat's return value.
TEST_F(ZelvonetServiceTest, OnlyTheJsonValueTrueCommandsAndEachCommandActsOnce)
{
    registered();
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QJsonValue>> commands;
        int closes;
        bool speedTest;
    };
    const Case cases[] = {
        {"close as a number", {{QStringLiteral("close_app"), 1}}, 0, false},
        {"close as a text", {{QStringLiteral("close_app"), QStringLiteral("true")}}, 0, false},
        {"close", {{QStringLiteral("close_app"), true}}, 1, false},
        {"speed test as a number", {{QStringLiteral("run_speedtest"), 1}}, 0, false},
        {"speed test", {{QStringLiteral("run_speedtest"), true}}, 0, true},
        {"close and speed test", {{QStringLiteral("close_app"), true}, {QStringLiteral("run_speedtest"), true}}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[key, value] : c.commands)
            m_service.armHeartbeatCommand(key, value);
        // The counter belongs to the process and is never reset here, so the rows compare
        // differences.
        const int before = RemoteClose::requested().value();
        int closesWhenAnswered = -1;
        // Reads the counter in the very step that follows the heartbeat, which shows the order of
        // the two. Everything the coroutine needs is a parameter, since the lambda object does not
        // outlive this statement.
        auto beating = [](ZelvonetRepository &repository, int before, int &closes) -> QCoro::Task<bool> {
            auto asking = repository.heartbeat({});
            const bool speedTest = co_await std::move(asking);
            closes = RemoteClose::requested().value() - before;
            co_return speedTest;
        }(repo(), before, closesWhenAnswered);
        EXPECT_EQ(runTask(std::move(beating)), c.speedTest);
        EXPECT_EQ(closesWhenAnswered, c.closes) << "the close is asked for before the heartbeat completes";
        // The service hands a command out once, so a second heartbeat brings neither another speed
        // test nor, as the next check shows, another close.
        EXPECT_FALSE(runTask(repo().heartbeat({}))) << "a command is given once";
        EXPECT_EQ(RemoteClose::requested().value() - before, c.closes);
    }
}

// Unknown keys are reported so that a new command can be noticed, but by name alone, because the
// value might be confidential.
TEST_F(ZelvonetServiceTest, AnUnknownAnswerKeyIsLoggedOnceByNameAlone)
{
    registered();
    ServiceLog log;
    m_service.setAnswerText(QStringLiteral("heartbeat"), R"({"ok":true,"reboot_now":"secret-value-1","beta":false})");
    runTask(repo().heartbeat({}));
    // The same answer a second time must add no line.
    runTask(repo().heartbeat({}));
    const QStringList about = log.lines().filter(QStringLiteral("reboot_now"));
    ASSERT_EQ(about.size(), 1) << qPrintable(log.lines().join(QLatin1Char('\n')));
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QLatin1String("secret-value-1")));
    // A key the client knows is not reported, whatever its value.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("beta")).isEmpty());
}

TEST_F(ZelvonetServiceTest, PlaylistStatusReadsExpiryAndStatusLeniently)
{
    registered();
    struct Case
    {
        const char *answer;
        std::optional<qint64> expires;
        const char *status;
    };
    // The expiry must be a positive JSON number and loses its fraction: 1700000000.7 gives
    // 1700000000. Text, 0 and negative numbers give none. A missing or null status reads as
    // "unknown", and so does an answer that is a list.
    for (const Case &c : {Case{R"({"expires":1700000000.7,"status":"expired"})", 1'700'000'000, "expired"},
                          Case{R"({"expires":"1700000000","status":"active"})", std::nullopt, "active"},
                          Case{R"({"expires":0,"status":null})", std::nullopt, "unknown"},
                          Case{R"({"expires":-3})", std::nullopt, "unknown"}, Case{R"([1,2])", std::nullopt, "unknown"}}) {
        SCOPED_TRACE(c.answer);
        m_service.setAnswerText(QStringLiteral("playlist-status"), c.answer);
        const ServerPlaylistStatus status = runTask(repo().playlistStatus());
        EXPECT_EQ(status.expires ? std::optional<qint64>(status.expires->toSecsSinceEpoch()) : std::nullopt, c.expires);
        EXPECT_EQ(status.status, QLatin1String(c.status));
    }
    // A failed request gives the same result as an answer without content, so the caller need not
    // catch anything.
    m_service.setFault(QStringLiteral("playlist-status"), ServiceFault{503});
    EXPECT_EQ(runTask(repo().playlistStatus(true)), ServerPlaylistStatus{});

    const QList<ServiceCall> calls = m_service.calls(QStringLiteral("playlist-status"));
    // The first call was made without force and shows that the field is then absent. The last is
    // the failed one, which is recorded all the same.
    EXPECT_EQ(calls.first().fieldOrder(), (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key")}));
    EXPECT_EQ(calls.last().fieldOrder(), (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("force")}));
    EXPECT_EQ(calls.last().json().value(QLatin1String("force")), QJsonValue(true));
}

TEST_F(ZelvonetServiceTest, PlayReportsSendTheTrimmedTitleAndNothingForABlankOne)
{
    registered();
    // A title of nothing but blanks is dropped before a request is made.
    runTask(repo().reportPlay(QStringLiteral("   ")));
    EXPECT_EQ(m_service.callCount(QStringLiteral("report-play")), 0);
    runTask(repo().reportPlay(QStringLiteral("  The Film  ")));
    const ServiceCall call = m_service.calls(QStringLiteral("report-play")).first();
    EXPECT_EQ(call.fieldOrder(), (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("title"),
                                             QStringLiteral("type")}));
    EXPECT_EQ(call.json().value(QLatin1String("title")).toString(), QStringLiteral("The Film"));
    EXPECT_EQ(call.json().value(QLatin1String("type")).toString(), QStringLiteral("movie"));

    m_service.setFault(QStringLiteral("report-play"), ServiceFault{500});
    runTask(repo().reportPlay(QStringLiteral("Another"))); // completes all the same
}

TEST_F(ZelvonetServiceTest, TrendingTitlesKeepTheTextsOfMapsAndTextsInOrder)
{
    // Entries are either a text or an object with a text under "title". Numbers, null, booleans,
    // lists, blank texts and objects without a usable title are passed over without spoiling the
    // rest.
    m_service.setAnswerText(QStringLiteral("top10"), R"({"titles":[{"title":" Dune "},"Alien",7,null,{"title":null},
        {"name":"x"},"  ",{"title":"Dune"},true,[1],"Heat "]})");
    // Texts are trimmed and duplicates kept, so "Dune" appears twice in the service's order.
    EXPECT_EQ(runTask(repo().trendingTitles(std::nullopt)),
              (QStringList{QStringLiteral("Dune"), QStringLiteral("Alien"), QStringLiteral("Dune"), QStringLiteral("Heat")}));
    // An empty panel is treated like no panel, so this request and the one before must have the
    // same query.
    runTask(repo().trendingTitles(QString()));
    runTask(repo().trendingTitles(QStringLiteral("panel.example:8080")));

    const QList<ServiceCall> calls = m_service.calls(QStringLiteral("top10"));
    ASSERT_EQ(calls.size(), 3);
    const QList<std::pair<QString, QString>> plain{{QStringLiteral("type"), QStringLiteral("movie")},
                                                   {QStringLiteral("limit"), QStringLiteral("30")}};
    EXPECT_EQ(calls[0].query, plain);
    EXPECT_EQ(calls[1].query, plain);
    EXPECT_EQ(calls[2].queryValue(QStringLiteral("panel")), QStringLiteral("panel.example:8080"));
    EXPECT_EQ(calls[0].method, "GET");
    EXPECT_EQ(m_service.callCount(QStringLiteral("register")), 0) << "trending needs no registration";

    // A "titles" that is an object or a text, or an answer that is a list, gives no titles and no
    // error.
    for (const char *answer : {R"({"titles":{"a":"Dune"}})", R"({"titles":"Dune"})", R"([])"}) {
        m_service.setAnswerText(QStringLiteral("top10"), answer);
        EXPECT_TRUE(runTask(repo().trendingTitles(std::nullopt)).isEmpty()) << answer;
    }
    // A failed request also ends in an empty list. Callers cannot tell it from a service without
    // titles.
    m_service.setFault(QStringLiteral("top10"), ServiceFault{500});
    EXPECT_TRUE(runTask(repo().trendingTitles(std::nullopt)).isEmpty());
}

TEST_F(ZelvonetServiceTest, ThePooledGuideKeepsTheServicesOrderAndItsFailures)
{
    const QString key = registered();
    const QString id = deviceId();
    // The ids are out of order and one is empty, so the check on the request shows that the
    // channels are passed on unchanged.
    const QJsonArray channels{
        QJsonObject{{QStringLiteral("sid"), QStringLiteral("20")}, {QStringLiteral("id"), QStringLiteral("two.uk")}, {QStringLiteral("name"), QStringLiteral("Two")}},
        QJsonObject{{QStringLiteral("sid"), QStringLiteral("3")}, {QStringLiteral("id"), QString()}, {QStringLiteral("name"), QStringLiteral("Three")}},
    };
    // "z" stands before "a" on purpose: QJsonObject keeps its keys sorted, so reading the guide
    // through one would return "a" first and lose the service's order.
    m_service.setAnswerText(QStringLiteral("epg"), R"({"epg":{"z":[{"t":"Late","s":2,"e":3},7],"a":[{"t":"Early","s":1,"e":2}],
        "n":[1,"x",null],"m":{"t":"not a list"},"e":[]}})");
    // Two of five channels remain. The 7 is dropped from "z", "n" has no object among its entries,
    // "m" is no list and "e" is empty, and a channel left without programmes is not returned.
    const QList<PooledChannelGuide> guides = runTask(repo().pooledEpg(id, key, channels, 36));
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0].streamId, QStringLiteral("z")) << "in the order the service sent them";
    EXPECT_EQ(guides[0].programmes.size(), 1);
    EXPECT_EQ(guides[0].programmes.first().value(QLatin1String("t")).toString(), QStringLiteral("Late"));
    EXPECT_EQ(guides[1].streamId, QStringLiteral("a"));

    const ServiceCall call = m_service.calls(QStringLiteral("epg")).first();
    // Unlike the other requests, this one puts the device pair in the query and leaves the body to
    // channels and hours.
    EXPECT_EQ(call.query, (QList<std::pair<QString, QString>>{{QStringLiteral("device_id"), id}, {QStringLiteral("device_key"), key}}));
    EXPECT_EQ(call.fieldOrder(), (QStringList{QStringLiteral("channels"), QStringLiteral("hours")}));
    EXPECT_EQ(call.json().value(QLatin1String("hours")), QJsonValue(36));
    EXPECT_EQ(call.json().value(QLatin1String("channels")).toArray(), channels);

    // Nothing asked, nothing sent; a wrong pair is not sent either.
    EXPECT_TRUE(runTask(repo().pooledEpg(id, key, {}, 48)).isEmpty());
    EXPECT_TRUE(runTask(repo().pooledEpg(id, QStringLiteral("other"), channels, 48)).isEmpty());
    // Still the one call from above, so neither the empty channel list nor the wrong key caused a
    // request.
    EXPECT_EQ(m_service.callCount(QStringLiteral("epg")), 1);

    for (const char *answer : {R"({"epg":[]})", R"({"epg":null})", R"({})", "[]"}) {
        m_service.setAnswerText(QStringLiteral("epg"), answer);
        EXPECT_TRUE(runTask(repo().pooledEpg(id, key, channels, 48)).isEmpty()) << answer;
    }
    // A failure is thrown here and not turned into an empty guide, so that a broken service can be
    // told from one that has no programmes.
    m_service.setFault(QStringLiteral("epg"), ServiceFault{502});
    EXPECT_THROW(runTask(repo().pooledEpg(id, key, channels, 48)), HttpError) << "its caller records the failure";
}

// The stored name changes only after an answer whose ok is the JSON value true, and then to the
// name in the answer, not to the one asked for.
TEST_F(ZelvonetServiceTest, RenamingStoresWhatTheServiceConfirmed)
{
    MyDeviceName::set(QStringLiteral("Kitchen"));
    registered();
    struct Case
    {
        const char *answer;
        std::optional<QString> result;
        const char *stored;
    };
    // The last row confirms without giving a name. The result is then an empty text, not nothing,
    // and the stored "Den" is overwritten with it.
    for (const Case &c : {Case{R"({"ok":false,"name":"Den"})", std::nullopt, "Kitchen"},
                          Case{R"({"ok":1,"name":"Den"})", std::nullopt, "Kitchen"},
                          Case{R"({"ok":true,"name":"Den"})", QStringLiteral("Den"), "Den"},
                          Case{R"({"ok":true})", QString(), ""}}) {
        SCOPED_TRACE(c.answer);
        m_service.setAnswerText(QStringLiteral("device-rename"), c.answer);
        EXPECT_EQ(runTask(repo().renameThisDevice(QStringLiteral("Den"))), c.result);
        EXPECT_EQ(MyDeviceName::value(), QLatin1String(c.stored));
    }
    EXPECT_EQ(m_service.calls(QStringLiteral("device-rename")).first().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("name")}));
    // The heartbeat hides its failures, but renaming passes them on, because a user is waiting for
    // the outcome.
    m_service.setFault(QStringLiteral("device-rename"), ServiceFault{500});
    EXPECT_THROW(runTask(repo().renameThisDevice(QStringLiteral("Den"))), HttpError) << "the prompt shows the failure";

    // Unregistered: no request.
    m_service.setAnswerText(QStringLiteral("register"), R"({"device_key":""})");
    // Needs an empty keychain, as the fixture's client already has a key. The answer set just
    // above holds an empty key, so this client stays unregistered.
    SecureStore secure(std::make_unique<MemorySecureBackend>());
    ZelvonetRepository unregistered(m_api, std::make_shared<DeviceRepository>(secure), nullptr, &secure);
    // The fixture's client has used device-rename several times by now, so the check compares with
    // this count and not with zero.
    const int before = m_service.callCount(QStringLiteral("device-rename"));
    EXPECT_EQ(runTask(unregistered.renameThisDevice(QStringLiteral("Den"))), std::nullopt);
    EXPECT_FALSE(runTask(unregistered.deleteAllData()));
    EXPECT_EQ(m_service.callCount(QStringLiteral("device-rename")), before);
    EXPECT_EQ(m_service.callCount(QStringLiteral("delete-device")), 0);
}

// Another device records on the line for the first `recordingAnswers` questions (-1: for
// every one), or each question fails.
class RecordingOnTheLine final : public ZelvonetRepository
{
public:
    // The base gets the same fake clock, so the pauses of the inherited wait and the times noted
    // here run on one timeline.
    explicit RecordingOnTheLine(FakeClock &clock) : ZelvonetRepository(clock), m_clock(clock) {}

    // Replaces the request alone. The wait under test is the inherited one, which reaches this
    // through the virtual call.
    QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery query) override
    {
        // Noted before the question may fail, so a failing question still shows up in the lists.
        asks.append(query);
        askedAtMs.append(m_clock.monotonicMicros() / 1000);
        // The exception is held by the task and reappears where the wait awaits it.
        if (fails)
            throw std::runtime_error("the line question failed");
        // The list already contains the current question. With recordingAnswers at 3, questions
        // one to three report a recording and the fourth is clear.
        if (recordingAnswers < 0 || asks.size() <= recordingAnswers)
            co_return LineBusyAnswer{true, QStringLiteral("The News"), QStringLiteral("Den")};
        co_return LineBusyAnswer{};
    }

    int recordingAnswers = 0;
    bool fails = false;
    QList<LineBusyQuery> asks;
    QList<std::int64_t> askedAtMs;

private:
    FakeClock &m_clock;
};

// Lets a test watch the wait without blocking on it. The references are written when the wait
// ends, so the caller's variables have to live until then.
QCoro::Task<void> settleInto(QCoro::Task<bool> waiting, std::optional<bool> &clear, std::int64_t &endedAtMs, const Clock &clock)
{
    const bool answer = co_await std::move(waiting);
    // Written ahead of clear, since the test's loop stops on clear and then reads this time.
    endedAtMs = clock.monotonicMicros() / 1000;
    clear = answer;
}

// Checks the timing of the wait with no service involved. It also covers a question that throws:
// the wait then ends at once and reports the line as not clear, instead of trying again.
TEST(ZelvonetLine, WaitingForRecordersAsksUntilTheLineIsClearOrFourteenSecondsHavePassed)
{
    QList<std::int64_t> allAlong;
    // Twenty times, from 0 to 13300 in steps of 700. There is no question at 14000, where the wait
    // ends.
    for (std::int64_t at = 0; at < 14'000; at += 700)
        allAlong.append(at);
    struct Case
    {
        const char *name;
        int recordingAnswers;
        bool fails;
        bool clear;
        QList<std::int64_t> askedAtMs;
        std::int64_t endedAtMs;
    };
    // In the second row the recording stops after three answers at 0, 700 and 1400, so the fourth
    // question at 2100 finds the line clear and the wait ends there without a further pause.
    const Case cases[] = {
        {"clear at the first question", 0, false, true, {0}, 0},
        {"the recording stops after three answers", 3, false, true, {0, 700, 1'400, 2'100}, 2'100},
        {"the recording goes on", -1, false, false, allAlong, 14'000},
        {"the question fails", 0, true, false, {0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RecordingOnTheLine service(clock);
        service.recordingAnswers = c.recordingAnswers;
        service.fails = c.fails;
        std::optional<bool> clear;
        std::int64_t endedAtMs = -1;
        auto settling = settleInto(service.waitForRecordersToStop(QStringLiteral("p1")), clear, endedAtMs, clock);
        // Time moves only to the next pause the wait sleeps in.
        while (!clear) {
            // Waits for the coroutine to finish or to fall asleep. If neither happens the test
            // ends here, since the loop could not go on.
            ASSERT_TRUE(waitUntil([&] { return clear.has_value() || clock.pendingSleeps() > 0; }));
            // Asked again because the wait may have finished in the meantime, and then there is no
            // sleep to jump to.
            if (!clear)
                clock.advance(std::chrono::microseconds(clock.nextDeadlineMicros() - clock.monotonicMicros()));
        }
        EXPECT_EQ(*clear, c.clear);
        EXPECT_EQ(service.askedAtMs, c.askedAtMs);
        EXPECT_EQ(endedAtMs, c.endedAtMs);
        for (const LineBusyQuery &asked : service.asks) {
            EXPECT_EQ(asked.playlistId, QStringLiteral("p1"));
            // The wait asks a plain question. The flags belong to other callers.
            EXPECT_FALSE(asked.probing || asked.recovering);
        }
    }
}

TEST(ZelvonetAnswers, AnswersDecodeToMapsLeniently)
{
    struct Case
    {
        QByteArray body;
        QJsonObject map;
    };
    // Whatever is not a JSON object becomes an empty map, be it an empty body, a list, a bare
    // value or text that does not parse. Callers can look up keys without checking the form first.
    for (const Case &c : {Case{"", {}}, Case{"  ", {}}, Case{"[1,2]", {}}, Case{"7", {}}, Case{"null", {}}, Case{"not json", {}},
                          Case{"\"text\"", {}}, Case{R"({"a":1})", QJsonObject{{QStringLiteral("a"), 1}}}})
        EXPECT_EQ(ZelvonetApi::asMap(c.body), c.map) << c.body.constData();

    struct Kind
    {
        QStringList names;
        std::optional<QString> kind;
    };
    // With several connections the wired one wins over wifi, and wifi over mobile, even where the
    // winner is listed second. No names at all give no kind, which is different from the kind
    // "none".
    for (const Kind &k : {Kind{{QStringLiteral("wifi"), QStringLiteral("ethernet")}, QStringLiteral("ethernet")},
                          Kind{{QStringLiteral("mobile"), QStringLiteral("wifi")}, QStringLiteral("wifi")},
                          Kind{{QStringLiteral("none")}, QStringLiteral("none")},
                          Kind{{QStringLiteral("bluetooth"), QStringLiteral("vpn")}, QStringLiteral("bluetooth")}, Kind{{}, std::nullopt}})
        EXPECT_EQ(ZelvonetRepository::pickConnType(k.names), k.kind) << qPrintable(k.names.join(QLatin1Char(',')));
}

// A repository built without a service, keychain or devices must be usable all the same: every
// call completes with its neutral answer.
TEST(ZelvonetOffline, ADefaultRepositorySendsNothingAndAnswersNeutrally)
{
    MakerServiceStandIn service;
    // A reachable service is set up on purpose, so that the count of zero calls shows restraint
    // and not a missing address.
    setMakerServiceBase(service.base());
    ZelvonetRepository offline;
    EXPECT_EQ(runTask(offline.ensureRegistered()), LinkInfo{});
    EXPECT_FALSE(runTask(offline.heartbeat({})));
    EXPECT_EQ(runTask(offline.playlistStatus()), ServerPlaylistStatus{});
    EXPECT_TRUE(runTask(offline.trendingTitles(std::nullopt)).isEmpty());
    EXPECT_FALSE(runTask(offline.deleteAllData()));
    EXPECT_TRUE(runTask(offline.waitForRecordersToStop(QStringLiteral("p1")))) << "a line nobody can be asked about is not held";
    EXPECT_EQ(service.calls().size(), 0);
    setMakerServiceBase(QUrl());
}

} // namespace
} // namespace zv::test
