/*
 * Follows one secure store through several device repositories: an id is derived from the machine,
 * replaced when the stored text is invalid, and then kept whatever the machine reports.
 */
#include "data/device/device_repository.h"

#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(DeviceRepository, TheIdIsMadeOnceFromTheMachineAndKept)
{
    SecureStore secure(std::make_unique<MemorySecureBackend>());
    DeviceRepository devices(secure, [] { return QStringLiteral("0123456789abcdef0123456789abcdef"); });
    auto first = devices.getOrCreateRawId();
    auto second = devices.getOrCreateRawId();
    const QString id = runTask(std::move(first));
    EXPECT_EQ(runTask(std::move(second)), id) << "concurrent calls share one result";
    EXPECT_TRUE(DeviceRepository::isValidId(id));
    EXPECT_EQ(id, DeviceRepository::idFrom(QStringLiteral("0123456789abcdef0123456789abcdef")));
    EXPECT_EQ(runTask(secure.read(DeviceRepository::idKey)), std::optional<QString>(id));

    // A stored id that is not twelve upper-case hex digits is replaced; a valid one is kept.
    runTask(secure.write(DeviceRepository::idKey, QStringLiteral("a1b2c3d4e5f6")));
    // An empty machine id leaves nothing to derive from, so the new id is random.
    DeviceRepository noMachine(secure, [] { return QString(); });
    const QString fresh = runTask(noMachine.getOrCreateRawId());
    EXPECT_TRUE(DeviceRepository::isValidId(fresh));
    // The bad id must be replaced, not just put into upper case.
    EXPECT_NE(fresh, QStringLiteral("A1B2C3D4E5F6"));
    DeviceRepository again(secure, [] { return QStringLiteral("other"); });
    EXPECT_EQ(runTask(again.getOrCreateRawId()), fresh);
}

} // namespace
} // namespace zv::test
