/*
 * Assembles the real database, device and service repositories of one device over a memory
 * keychain, and switches process-wide settings around each test that uses them.
 */
#include "support/service_device.h"

#include "core/crash/maker_service_base.h"
#include "core/secure/memory_secure_backend.h"
#include "core/shell/beta_flag.h"
#include "core/shell/my_device_name.h"
#include "support/run_task.h"

namespace zv::test {
namespace {

PreferencesStore &parkedPrefs()
{
    // The folder is declared before the store, so at exit the store is destroyed first.
    static QTemporaryDir dir;
    static PreferencesStore prefs(dir.filePath(QStringLiteral("parked.json")));
    return prefs;
}

} // namespace

ServiceDevice::ServiceDevice(Clock &clock, const QString &hardware, Clock *requestClock)
    : secure(std::make_unique<MemorySecureBackend>())
{
    AppDatabaseOptions options;
    options.directory = dir.path();
    // The database gets bare pointers to the sync signal and the clock, so both have to outlive
    // it.
    options.syncSignal = &sync;
    options.clock = &clock;
    db = std::make_shared<AppDatabase>(options);
    devices = std::make_shared<DeviceRepository>(secure, [hardware] { return std::optional<QString>(hardware); });
    api = std::make_shared<ZelvonetApi>(requestClock ? *requestClock : clock);
    repo = std::make_unique<ZelvonetRepository>(api, devices, db, &secure, clock);
}

QString ServiceDevice::id()
{
    // Creates the id on first use and runs the task to its end before returning.
    return runTask(devices->getOrCreateRawId());
}

std::optional<QString> ServiceDevice::stored(const QString &key)
{
    return runTask(secure.read(key));
}

void ServiceDeviceTest::SetUp()
{
    setMakerServiceBase(m_service.base());
    m_prefs = std::make_unique<PreferencesStore>(m_prefsDir.filePath(QStringLiteral("prefs.json")));
    BetaFlag::load(*m_prefs);
    MyDeviceName::load(*m_prefs);
}

void ServiceDeviceTest::TearDown()
{
    setMakerServiceBase(QUrl());
    // The fixture's own store is destroyed after TearDown, so both settings are loaded from the
    // lasting one before that.
    BetaFlag::load(parkedPrefs());
    MyDeviceName::load(parkedPrefs());
}

QString ServiceDeviceTest::hardware(char digit)
{
    // hardware('a') is the letter a repeated 64 times.
    return QString(64, QLatin1Char(digit));
}

} // namespace zv::test
