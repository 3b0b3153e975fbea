#include "core/secure/app_secure_storage.h"

#include "core/app_info.h"
#include "core/secure/keychain_secure_backend.h"
#include "core/secure/secure_store.h"

namespace zv {

namespace {

std::unique_ptr<SecureStore> &testStore()
{
    static std::unique_ptr<SecureStore> store;
    return store;
}

} // namespace

SecureStore &appSecureStorage()
{
    if (auto &replaced = testStore())
        return *replaced;
    // Never destroyed: pending operations may still hold it while the process ends.
    static auto *store = new SecureStore(std::make_unique<KeychainSecureBackend>(AppInfo::productName()));
    return *store;
}

void setAppSecureStorageForTesting(std::unique_ptr<SecureStore> store)
{
    testStore() = std::move(store);
}

} // namespace zv
