#pragma once

#include <memory>

namespace zv {

class SecureStore;

// The one secure store of the program: the system keychain under the product's service name.
// Every holder of a secure store is handed this one, so all parts read and write the same
// keychain items the same way.
SecureStore &appSecureStorage();

// Tests put another store (usually over MemorySecureBackend) in its place; nullptr puts the
// keychain store back.
void setAppSecureStorageForTesting(std::unique_ptr<SecureStore> store);

} // namespace zv
