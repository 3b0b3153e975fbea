/*
 * Puts SecureStore on top of the real KeychainSecureBackend in three surroundings: no session bus
 * at all, a private bus without services, and a live keyring. The first two point the process's
 * bus address elsewhere through scoped overrides and run a shared table of operations, each of
 * which must fail as NotAvailable. The keyring cases are skipped unless the environment asks for
 * them. They use the product's own service name, so entries persist from one case to the next, and
 * the two that check contents begin with deleteAll().
 */
#include "core/app_info.h"
#include "core/secure/app_secure_storage.h"
#include "core/secure/keychain_secure_backend.h"
#include "core/secure/secure_store.h"
#include "support/env_override.h"
#include "support/private_bus.h"
#include "support/run_task.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using namespace zv;

namespace {

// A store operation run to its end; answers the kind of SecureStoreError it failed with.
using Operation = std::function<QCoro::Task<void>(SecureStore &)>;

// Drives the coroutine to its end and turns a thrown SecureStoreError into its kind; nullopt means
// success. Another exception type is not caught here and fails the calling test. userMessage is
// written only on failure, so a caller's string stays empty when the operation succeeds.
std::optional<SecureStoreError::Kind> failureOf(SecureStore &store, const Operation &op, QString *userMessage = nullptr)
{
    try {
        // A limit well under the bus's 25 s default: a missing keychain must be reported quickly.
        test::runTask(op(store), 8s);
    } catch (const SecureStoreError &e) {
        if (userMessage)
            *userMessage = e.userMessage();
        return e.kind();
    }
    return std::nullopt;
}

// The lambdas capture nothing and take the store as a parameter on purpose: a coroutine keeps its
// parameters in its frame, while captures stay in the closure object. The store is held by
// reference, so it must outlive the task.
const std::vector<std::pair<const char *, Operation>> &everyOperation()
{
    static const std::vector<std::pair<const char *, Operation>> ops = {
        {"read", [](SecureStore &s) -> QCoro::Task<void> { co_await s.read(QStringLiteral("k")); }},
        {"write", [](SecureStore &s) -> QCoro::Task<void> { co_await s.write(QStringLiteral("k"), QStringLiteral("v")); }},
        {"delete", [](SecureStore &s) -> QCoro::Task<void> { co_await s.remove(QStringLiteral("k")); }},
        {"read all", [](SecureStore &s) -> QCoro::Task<void> { co_await s.readAll(); }},
        {"delete all", [](SecureStore &s) -> QCoro::Task<void> { co_await s.deleteAll(); }},
    };
    return ops;
}

// One store serves the whole table, so each operation after the first also shows that an earlier
// failure left the queue usable. Callers must have their environment override in place before this
// runs, since the backend is built here.
void expectEveryOperationNotAvailable()
{
    SecureStore store(std::make_unique<KeychainSecureBackend>(QStringLiteral("ZelvoView Pro Tests")));
    for (const auto &[name, op] : everyOperation()) {
        SCOPED_TRACE(name);
        QString message;
        EXPECT_EQ(failureOf(store, op, &message), SecureStoreError::Kind::NotAvailable);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Keychain not available"))) << message.toStdString();
    }
}

// Only the exact text "1" enables the tests; an unset variable reads as an empty string and leaves
// them skipped.
bool keyringTestsEnabled()
{
    return qEnvironmentVariable("ZV_KEYRING_TEST") == QLatin1String("1");
}

// Calls one method of the secrets service and reports whether it was answered without an error.
// --print-reply matters even when the output is ignored: it makes dbus-send wait for the answer,
// so a D-Bus error shows up in the exit code.
bool dbusSend(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("dbus-send"), QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                                     QStringLiteral("--dest=org.freedesktop.secrets")} + args);
    // Also false when dbus-send could not be started, so a machine without it fails the caller's
    // assertion instead of reading empty output.
    if (!p.waitForFinished(10000))
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(KeychainSecureBackend, WithoutASessionBusEveryOperationIsNotAvailable)
{
    QTemporaryDir runtime;
    const test::EnvOverride bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.filePath(QStringLiteral("no-bus-here")).toUtf8());
    // A session bus socket is conventionally found in the runtime directory as well, so that is
    // moved to the empty temporary directory too.
    const test::EnvOverride run("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    expectEveryOperationNotAvailable();
}

TEST(KeychainSecureBackend, ABusWithoutASecretServiceIsNotAvailable)
{
    // A private bus that offers no services at all, not even by activation.
    const test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "could not start dbus-daemon";
    // Declared after the bus, so it is destroyed first and the address is given up while the
    // daemon still exists.
    const test::EnvOverride address("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    expectEveryOperationNotAvailable();
}

// The tests below talk to a real gnome-keyring in a private D-Bus session; ctest runs them
// through scripts/with-keyring with ZV_KEYRING_TEST=1. They run in this order and share the
// keyring; the last one locks it.

TEST(KeyringIntegration, ReadWriteAndDeleteAgainstTheSecretService)
{
    if (!keyringTestsEnabled())
        GTEST_SKIP() << "needs ZV_KEYRING_TEST=1 inside scripts/with-keyring";
    SecureStore &store = appSecureStorage();
    test::runTask(store.deleteAll());

    // Non-ASCII letters, an escaped quote and ampersands must survive the trip unchanged. In the
    // raw literal the backslash stays part of the text.
    const QString json = QStringLiteral(R"({"username":"ünï","password":"p&ss wörd\"'","m3uUrl":"http://h/x?a=1&b=2"})");
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("playlist_secret_42"))), std::nullopt);
    test::runTask(store.write(QStringLiteral("playlist_secret_42"), json));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("playlist_secret_42"))), json);

    test::runTask(store.write(QStringLiteral("playlist_secret_42"), QStringLiteral("replaced")));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("playlist_secret_42"))), QStringLiteral("replaced"));

    test::runTask(store.remove(QStringLiteral("playlist_secret_42")));
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("playlist_secret_42"))), std::nullopt);
    test::runTask(store.remove(QStringLiteral("playlist_secret_42")));

    // An empty text is kept as a value.
    test::runTask(store.write(QStringLiteral("empty"), QString()));
    // The comparison holds only if the optional contains a value, which tells a kept empty text
    // from a missing entry. A null and an empty QString compare equal.
    EXPECT_EQ(test::runTask(store.read(QStringLiteral("empty"))), QString());

    // Another service name is another set of entries.
    test::runTask(store.write(QStringLiteral("shared_name"), QStringLiteral("app")));
    // Same key, different service name: the "app" written above must not be visible here.
    SecureStore other(std::make_unique<KeychainSecureBackend>(QStringLiteral("ZelvoView Pro Tests")));
    EXPECT_EQ(test::runTask(other.read(QStringLiteral("shared_name"))), std::nullopt);
    test::runTask(store.deleteAll());
}

TEST(KeyringIntegration, ReadAllAndDeleteAllThroughTheListOfNames)
{
    if (!keyringTestsEnabled())
        GTEST_SKIP() << "needs ZV_KEYRING_TEST=1 inside scripts/with-keyring";
    SecureStore &store = appSecureStorage();
    test::runTask(store.deleteAll());

    QMap<QString, QString> expected;
    expected.insert(QStringLiteral("playlist_secret_1"), QStringLiteral(R"({"username":"a","password":"1"})"));
    expected.insert(QStringLiteral("playlist_secret_2"), QStringLiteral(R"({"username":"b","password":"2"})"));
    expected.insert(QStringLiteral("device_id"), QStringLiteral("d-123"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        test::runTask(store.write(it.key(), it.value()));
    EXPECT_EQ(test::runTask(store.readAll()), expected);

    // A store opened later (the next run of the program) finds them through the stored list,
    // which names the keys and holds none of the values.
    SecureStore nextRun(std::make_unique<KeychainSecureBackend>(AppInfo::productName()));
    EXPECT_EQ(test::runTask(nextRun.readAll()), expected);
    // Goes past SecureStore, which refuses callers the key of its own list.
    KeychainSecureBackend raw(AppInfo::productName());
    const auto list = test::runTask(raw.read(SecureStore::kIndexKey));
    ASSERT_TRUE(list.has_value());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        EXPECT_TRUE(list->contains(it.key()));
        EXPECT_FALSE(list->contains(it.value()));
    }

    // Deleted through one store and checked through another that had the names before the
    // deletion. Entries that have vanished must be left out of readAll(), not make it fail.
    test::runTask(nextRun.deleteAll());
    EXPECT_TRUE(test::runTask(store.readAll()).isEmpty());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(test::runTask(raw.read(it.key())), std::nullopt);
    EXPECT_EQ(test::runTask(raw.read(SecureStore::kIndexKey)), std::nullopt);
}

TEST(KeyringIntegration, ALockedKeyringIsNotAvailable)
{
    if (!keyringTestsEnabled())
        GTEST_SKIP() << "needs ZV_KEYRING_TEST=1 inside scripts/with-keyring";
    SecureStore store(std::make_unique<KeychainSecureBackend>(AppInfo::productName()));
    // Succeeds while the keyring is still unlocked, so the failures further down come from the
    // lock alone.
    test::runTask(store.write(QStringLiteral("before_lock"), QStringLiteral("v")));

    QString alias;
    ASSERT_TRUE(dbusSend({QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service.ReadAlias"),
                          QStringLiteral("string:default")}, &alias));
    // The reply holds the path in quotes. Splitting at the quote makes field 0 the text before it
    // and field 1 the path itself. A service without a default collection answers "/", which the
    // next check stops.
    const QString collection = alias.section(QLatin1Char('"'), 1, 1);
    ASSERT_TRUE(collection.startsWith(QStringLiteral("/org/freedesktop/secrets/collection/"))) << alias.toStdString();
    ASSERT_TRUE(dbusSend({QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                          QStringLiteral("array:objpath:") + collection}));

    // No one can answer an unlock prompt here, so the keyring stays locked.
    for (const auto &[name, op] : everyOperation()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureOf(store, op), SecureStoreError::Kind::NotAvailable);
    }
}
