#pragma once

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/device/device_repository.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/zelvonet_api.h"
#include "data/sync_signal.h"
#include "support/maker_service_standin.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zv::test {

// One device of an account: its own database file, keychain and hardware, so its own device id.
// The database and the repository's waits run on `clock`; requests time out on `requestClock`
// when one is given, else on `clock` too.
struct ServiceDevice
{
    ServiceDevice(Clock &clock, const QString &hardware, Clock *requestClock = nullptr);

    QString id();
    std::optional<QString> stored(const QString &key);

    QTemporaryDir dir;
    SyncSignal sync;
    std::shared_ptr<AppDatabase> db;
    SecureStore secure;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<ZelvonetApi> api;
    std::unique_ptr<ZelvonetRepository> repo;
};

// A test of devices that meet on the service stand-in: the stand-in as the service base, and
// the beta switch and the device name on a store of the test's own, parked on a lasting one
// after it so they never point at a store that is gone.
class ServiceDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The hardware of the device named by one digit.
    static QString hardware(char digit);

    QTemporaryDir m_prefsDir;
    FakeClock m_clock;
    MakerServiceStandIn m_service;
    std::unique_ptr<PreferencesStore> m_prefs;
};

} // namespace zv::test
