/*
 * Tests SecureStore's queue, its list of names and its error handling over in-memory backends.
 * ScriptedBackend wraps each call to a MemorySecureBackend in begin() and end(), where it is
 * logged, counted, delayed or made to fail. Entries, log and switches sit in a Shared block that
 * outlives the store, so a test can open a second store on the same entries or inspect them
 * directly. Several tests start operations without awaiting them, then run them to the end and
 * compare results or the order of backend steps.
 */
#include "core/secure/app_secure_storage.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace zv;

namespace {

// Forwards to a MemorySecureBackend that outlives it (so a second store can open the same
// "keychain"), records every operation, and fails those a rule picks.
class ScriptedBackend : public SecureBackend
{
public:
    // Owned jointly by the test and each backend built on it. Tests may also use memory directly,
    // which bypasses the log, the delay and the failure rule.
    struct Shared
    {
        MemorySecureBackend memory;
        std::vector<std::string> log; // "write k", "read k", …, in start order
        int inFlight = 0;
        // Highest value inFlight has reached; it stays at 1 as long as no two backend calls
        // overlap.
        int maxInFlight = 0;
        // Asked with the same text that goes into the log, after the delay. While it is empty
        // nothing fails.
        std::function<bool(const std::string &op)> failWhen;
        int delayMs = 0;
    };

    explicit ScriptedBackend(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // When begin() throws, neither the memory call nor end() is reached: a failed step changes no
    // entry, and begin() has already taken its count back. write() and remove() follow the same
    // pattern.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await begin("read " + key.toStdString());
        auto result = co_await m_shared->memory.read(key);
        end();
        co_return result;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        co_await begin("write " + key.toStdString());
        co_await m_shared->memory.write(key, value);
        end();
    }
    QCoro::Task<void> remove(QString key) override
    {
        co_await begin("remove " + key.toStdString());
        co_await m_shared->memory.remove(key);
        end();
    }

private:
    // op is taken by value so that it lives in the coroutine's frame across the timer wait and can
    // still be tested and quoted afterwards.
    QCoro::Task<void> begin(std::string op)
    {
        m_shared->log.push_back(op);
        // Counted before the delay, so a second call arriving during the wait would find the first
        // still counted and raise the maximum to 2.
        m_shared->maxInFlight = std::max(m_shared->maxInFlight, ++m_shared->inFlight);
        if (m_shared->delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(m_shared->delayMs);
            co_await timer;
        }
        if (m_shared->failWhen && m_shared->failWhen(op)) {
            // end() will not run for this call, so the count is balanced here; otherwise later
            // calls would look like overlaps.
            --m_shared->inFlight;
            throw SecureStoreError(SecureStoreError::Kind::Failed, QString::fromStdString("injected: " + op));
        }
    }
    void end() { --m_shared->inFlight; }

    std::shared_ptr<Shared> m_shared;
};

// Builds the log text of a step on the list of names, in the same "verb key" form that begin()
// receives.
std::string indexOp(const char *verb)
{
    return std::string(verb) + " " + SecureStore::kIndexKey.toStdString();
}

// The map sorts by key, so the order in which a test lists its pairs does not matter.
QMap<QString, QString> entries(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QMap<QString, QString> out;
    for (const auto &[k, v] : list)
        out.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return out;
}

// What the store keeps in the backend besides the values: the list of names.
QStringList storedIndex(ScriptedBackend::Shared &shared)
{
    const QString raw = shared.memory.entries().value(SecureStore::kIndexKey);
    QStringList names;
    // A minimal parser for a flat list. ["a","b"] loses its brackets, splits at the comma into "a"
    // and "b", and each part loses its quotes. It works only for names without commas or escaped
    // characters. A missing entry and [] both give no names.
    for (const QString &part : raw.mid(1, raw.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts))
        names.append(part.mid(1, part.size() - 2));
    return names;
}

// Each test gets a new fixture and so starts without entries. m_shared has to be declared before
// m_store, whose initializer uses it.
class SecureStoreTest : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedBackend::Shared> m_shared = std::make_shared<ScriptedBackend::Shared>();
    SecureStore m_store{std::make_unique<ScriptedBackend>(m_shared)};
};

// Takes a task that may already be queued and runs it to its failure. If it succeeds, the test is
// marked as failed, and the returned kind only satisfies the signature. Other exception types pass
// through.
SecureStoreError::Kind failureKind(QCoro::Task<void> task)
{
    try {
        test::runTask(std::move(task));
    } catch (const SecureStoreError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "the operation did not fail";
    return SecureStoreError::Kind::Failed;
}

} // namespace

TEST_F(SecureStoreTest, ReadWriteAndDeleteSingleKeys)
{
    EXPECT_EQ(test::runTask(m_store.read(QStringLiteral("playlist_secret_1"))), std::nullopt);

    test::runTask(m_store.write(QStringLiteral("playlist_secret_1"), QStringLiteral(R"({"username":"u","password":"p"})")));
    test::runTask(m_store.write(QStringLiteral("device_key"), QString()));
    EXPECT_EQ(test::runTask(m_store.read(QStringLiteral("playlist_secret_1"))),
              QStringLiteral(R"({"username":"u","password":"p"})"));
    // An empty text is a value, not a missing entry.
    EXPECT_EQ(test::runTask(m_store.read(QStringLiteral("device_key"))), QString());

    test::runTask(m_store.write(QStringLiteral("playlist_secret_1"), QStringLiteral("second")));
    EXPECT_EQ(test::runTask(m_store.read(QStringLiteral("playlist_secret_1"))), QStringLiteral("second"));

    test::runTask(m_store.remove(QStringLiteral("playlist_secret_1")));
    EXPECT_EQ(test::runTask(m_store.read(QStringLiteral("playlist_secret_1"))), std::nullopt);
    // Deleting what is not there succeeds.
    test::runTask(m_store.remove(QStringLiteral("never_written")));

    // The name list is the store's own; callers cannot touch it.
    EXPECT_THROW(test::runTask(m_store.write(SecureStore::kIndexKey, QStringLiteral("[]"))), SecureStoreError);
    EXPECT_THROW(test::runTask(m_store.read(SecureStore::kIndexKey)), SecureStoreError);
    EXPECT_THROW(test::runTask(m_store.remove(SecureStore::kIndexKey)), SecureStoreError);
    // The three refused calls left the list as it was. playlist_secret_1 has been removed and
    // never_written was never stored, so one name remains.
    EXPECT_EQ(storedIndex(*m_shared), QStringList{QStringLiteral("device_key")});
}

TEST_F(SecureStoreTest, ReadAllAndDeleteAllGoThroughTheListOfNames)
{
    test::runTask(m_store.write(QStringLiteral("playlist_secret_b"), QStringLiteral("secret-b")));
    test::runTask(m_store.write(QStringLiteral("playlist_secret_a"), QStringLiteral("secret-a")));
    test::runTask(m_store.write(QStringLiteral("device_id"), QStringLiteral("id-1")));
    // Writing a key again replaces its value and must not list the name twice. The list checked
    // below is also sorted, although the name ending in b was written first.
    test::runTask(m_store.write(QStringLiteral("device_id"), QStringLiteral("id-2")));

    const auto expected = entries({{"playlist_secret_a", "secret-a"}, {"playlist_secret_b", "secret-b"}, {"device_id", "id-2"}});
    EXPECT_EQ(test::runTask(m_store.readAll()), expected);

    // The list holds names only, never a value.
    EXPECT_EQ(storedIndex(*m_shared), (QStringList{QStringLiteral("device_id"), QStringLiteral("playlist_secret_a"),
                                                   QStringLiteral("playlist_secret_b")}));
    const QString rawIndex = m_shared->memory.entries().value(SecureStore::kIndexKey);
    for (const QString &value : expected)
        EXPECT_FALSE(rawIndex.contains(value));

    // The list lives in the backend: a store started later (the next run) finds every entry.
    {
        // This store has no names in memory yet, so what it finds can only come from the stored
        // list.
        SecureStore nextRun(std::make_unique<ScriptedBackend>(m_shared));
        EXPECT_EQ(test::runTask(nextRun.readAll()), expected);
        test::runTask(nextRun.remove(QStringLiteral("playlist_secret_b")));
        EXPECT_EQ(test::runTask(nextRun.readAll()).keys(),
                  (QStringList{QStringLiteral("device_id"), QStringLiteral("playlist_secret_a")}));
    }

    {
        // Here deleteAll() is the store's first operation, so it has to load the list itself
        // before it knows what to delete.
        SecureStore nextRun(std::make_unique<ScriptedBackend>(m_shared));
        test::runTask(nextRun.deleteAll());
    }
    // Entirely empty: the entry that holds the list has to go as well, not just the values it
    // names.
    EXPECT_TRUE(m_shared->memory.entries().isEmpty());
    SecureStore afterDelete(std::make_unique<ScriptedBackend>(m_shared));
    EXPECT_TRUE(test::runTask(afterDelete.readAll()).isEmpty());
    test::runTask(afterDelete.write(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(test::runTask(afterDelete.readAll()), entries({{"k", "v"}}));
}

TEST_F(SecureStoreTest, OperationsRunOneAtATimeInCallOrder)
{
    // Makes each backend step suspend. Without it the steps could finish at once, and operations
    // that fail to wait for each other might go unnoticed.
    m_shared->delayMs = 5;
    // Started together, awaited later: each waits for the one before it.
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(m_store.write(QStringLiteral("a"), QStringLiteral("1")));
    writes.push_back(m_store.write(QStringLiteral("b"), QStringLiteral("2")));
    auto readA = m_store.read(QStringLiteral("a"));
    writes.push_back(m_store.remove(QStringLiteral("a")));
    // Queued between the removal of a and its rewriting, so it must see b alone, whatever is
    // started afterwards.
    auto all = m_store.readAll();
    writes.push_back(m_store.write(QStringLiteral("a"), QStringLiteral("3")));
    auto readAAgain = m_store.read(QStringLiteral("a"));

    // The last operation is awaited first. It can finish only once the six queued before it have
    // run, so the later awaits collect results that are already decided.
    EXPECT_EQ(test::runTask(std::move(readAAgain)), QStringLiteral("3"));
    EXPECT_EQ(test::runTask(std::move(readA)), QStringLiteral("1"));
    EXPECT_EQ(test::runTask(std::move(all)), entries({{"b", "2"}}));
    for (auto &w : writes)
        test::runTask(std::move(w));

    EXPECT_EQ(m_shared->maxInFlight, 1);
    // Seven operations become twelve backend steps. A new name is listed before its value is
    // written, and a removed value goes before its name leaves the list. A stop between the two
    // steps can thus leave a name without a value, but not a value that no list names. The list is
    // read once and then kept in memory.
    const std::vector<std::string> expected = {
        indexOp("read"), indexOp("write"), "write a", // write a: the first write loads the list
        indexOp("write"), "write b",                  // write b
        "read a",                                     // read a
        "remove a", indexOp("write"),                 // remove a
        "read b",                                     // readAll
        indexOp("write"), "write a",                  // write a
        "read a",                                     // read a
    };
    EXPECT_EQ(m_shared->log, expected);
}

TEST_F(SecureStoreTest, AFailedOperationDoesNotStopTheQueue)
{
    // Each row fails one backend step of one operation; the operations queued behind it run,
    // and the list of names still covers every stored value.
    struct Case { const char *name; std::string failingStep; };
    const Case cases[] = {
        {"writing the value", "write bad"},
        {"writing the list of names", indexOp("write")},
        {"reading the value", "read bad"},
        {"deleting the value", "remove bad"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate store for each row, so that what one failure leaves behind cannot affect the
        // next row.
        auto shared = std::make_shared<ScriptedBackend::Shared>();
        SecureStore store(std::make_unique<ScriptedBackend>(shared));
        // Written before the rule is set: the list is loaded by then, and the first list write the
        // rule sees belongs to the failing operation, not to this one.
        test::runTask(store.write(QStringLiteral("good1"), QStringLiteral("g1")));
        // Fails the first matching step and then disarms itself. good2 writes the list too, so in
        // the row that fails the list write a permanent rule would also break good2.
        shared->failWhen = [step = c.failingStep, armed = true](const std::string &op) mutable {
            const bool fail = armed && op == step;
            armed = armed && !fail;
            return fail;
        };

        // The failing operation and two behind it, queued at once.
        auto bad = [](SecureStore &s, std::string step) -> QCoro::Task<void> {
            // The verb of the step picks the operation; both write rows end in the last branch.
            // The store and step are parameters, not captures, because the closure is gone after
            // this statement while the coroutine is still queued.
            if (step.starts_with("read"))
                co_await s.read(QStringLiteral("bad"));
            else if (step.starts_with("remove"))
                co_await s.remove(QStringLiteral("bad"));
            else
                co_await s.write(QStringLiteral("bad"), QStringLiteral("b"));
        }(store, c.failingStep);
        auto good2 = store.write(QStringLiteral("good2"), QStringLiteral("g2"));
        auto all = store.readAll();

        EXPECT_EQ(failureKind(std::move(bad)), SecureStoreError::Kind::Failed);
        test::runTask(std::move(good2));
        const auto found = test::runTask(std::move(all));
        EXPECT_EQ(found.value(QStringLiteral("good1")), QStringLiteral("g1"));
        EXPECT_EQ(found.value(QStringLiteral("good2")), QStringLiteral("g2"));
        // The list is written before the value, so after a failed value write it may name an entry
        // that does not exist; readAll() has to leave such a name out.
        EXPECT_FALSE(found.contains(QStringLiteral("bad")));

        const QStringList names = storedIndex(*shared);
        // Checked in one direction only. A name without a value does no harm, but a value without
        // a name could not be found by readAll() or deleteAll().
        for (const QString &key : shared->memory.entries().keys()) {
            if (key != SecureStore::kIndexKey) {
                EXPECT_TRUE(names.contains(key)) << key.toStdString();
            }
        }
    }
}

TEST_F(SecureStoreTest, AnErrorOfAnotherTypeAlsoReleasesTheQueue)
{
    // Throws only for x, since the store also loads its list through read() and that has to work
    // for the write queued behind.
    class Throwing : public MemorySecureBackend
    {
    public:
        QCoro::Task<std::optional<QString>> read(QString key) override
        {
            auto value = co_await MemorySecureBackend::read(key);
            if (key == QLatin1String("x"))
                throw std::logic_error("not a store error");
            co_return value;
        }
    };
    SecureStore store(std::make_unique<Throwing>());
    // All three are queued before the first one fails. If the turn were passed on only for a
    // SecureStoreError, the write and the second read would wait forever.
    auto failing = store.read(QStringLiteral("x"));
    auto write = store.write(QStringLiteral("y"), QStringLiteral("v"));
    auto read = store.read(QStringLiteral("y"));
    EXPECT_THROW(test::runTask(std::move(failing)), std::logic_error);
    test::runTask(std::move(write));
    EXPECT_EQ(test::runTask(std::move(read)), QStringLiteral("v"));
}

TEST_F(SecureStoreTest, DeleteAllGoesPastAFailedEntryAndDropsADamagedList)
{
    for (const char *k : {"a", "b", "c"})
        test::runTask(m_store.write(QString::fromLatin1(k), QStringLiteral("v")));

    // Stays in force for each attempt until it is cleared below, so b cannot disappear unnoticed.
    m_shared->failWhen = [](const std::string &op) { return op == "remove b"; };
    // c comes after b, so the error has to be remembered and reported at the end instead of ending
    // the loop.
    EXPECT_EQ(failureKind(m_store.deleteAll()), SecureStoreError::Kind::Failed);
    // The others are gone; the one left is still listed so a later deleteAll finds it.
    EXPECT_EQ(test::runTask(m_store.readAll()), entries({{"b", "v"}}));
    m_shared->failWhen = nullptr;
    test::runTask(m_store.deleteAll());
    EXPECT_TRUE(m_shared->memory.entries().isEmpty());

    // A damaged list makes readAll fail (start-up then deletes all), and deleteAll recovers.
    test::runTask(m_store.write(QStringLiteral("a"), QStringLiteral("v")));
    // Written straight to the memory, because the store refuses this key.
    test::runTask(m_shared->memory.write(SecureStore::kIndexKey, QStringLiteral("{not a list")));
    // A new store is needed: m_store already has the names in memory and would not notice the
    // damage.
    SecureStore nextRun(std::make_unique<ScriptedBackend>(m_shared));
    // The wrapper drops readAll()'s result to give the Task<void> that failureKind() takes.
    EXPECT_EQ(failureKind([](SecureStore &s) -> QCoro::Task<void> { co_await s.readAll(); }(nextRun)),
              SecureStoreError::Kind::Failed);
    test::runTask(nextRun.deleteAll());
    EXPECT_TRUE(test::runTask(nextRun.readAll()).isEmpty());
    EXPECT_FALSE(m_shared->memory.entries().contains(SecureStore::kIndexKey));
}

TEST(AppSecureStorage, TestsCanPutAStoreInItsPlace)
{
    SecureStore &keychainStore = appSecureStorage();
    EXPECT_EQ(&appSecureStorage(), &keychainStore);

    auto memory = std::make_unique<SecureStore>(std::make_unique<MemorySecureBackend>());
    // Ownership moves in the next call, so the plain pointer is kept to recognise the object
    // later.
    SecureStore *replacement = memory.get();
    setAppSecureStorageForTesting(std::move(memory));
    EXPECT_EQ(&appSecureStorage(), replacement);
    test::runTask(appSecureStorage().write(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(test::runTask(appSecureStorage().read(QStringLiteral("k"))), QStringLiteral("v"));

    // Passing null brings back the first store, at its old address. Without this, later tests in
    // the process would get the in-memory one.
    setAppSecureStorageForTesting(nullptr);
    EXPECT_EQ(&appSecureStorage(), &keychainStore);
}

TEST(SecureStoreError, NotAvailableTellsTheUserTheKeychainIsNotAvailable)
{
    // The given text is technical detail and comes out through what(), while userMessage() is
    // chosen by kind.
    const SecureStoreError notAvailable(SecureStoreError::Kind::NotAvailable, QStringLiteral("no session bus"));
    EXPECT_TRUE(notAvailable.userMessage().startsWith(QStringLiteral("Keychain not available")));
    EXPECT_EQ(std::string(notAvailable.what()), "no session bus");
    const SecureStoreError failed(SecureStoreError::Kind::Failed, QStringLiteral("x"));
    EXPECT_FALSE(failed.userMessage().contains(QStringLiteral("not available")));
}
