/*
 * Tests the store that splits a PC booking in two: the row goes as JSON into the preferences file,
 * the stream address into the secure store under a key made from the row id. The tests run the
 * store's tasks to their end with runTask, then look past the store, at the backend's entries and
 * at the preferences read anew from disk. What was written has to be flushed before the file is
 * read. A temporary HOME holds the preferences. One scenario runs against both the memory backend
 * and a real keychain.
 */
#include "core/app_info.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/app_secure_storage.h"
#include "core/secure/keychain_secure_backend.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_log.h"
#include "features/recordings/pc/pc_paths.h"
#include "features/recordings/pc/pc_schedule_store.h"
#include "support/category_log.h"
#include "support/env_override.h"
#include "support/refusing_secure_backend.h"
#include "support/run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

using namespace zv;

namespace zv {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// PcRecordingRow. With it a failed comparison shows the fields of both rows instead of raw bytes.
void PrintTo(const PcRecordingRow &r, std::ostream *os)
{
    *os << "#" << r.id << " \"" << r.title.toStdString() << "\" url=\"" << r.url.toStdString() << "\" " << r.startAtMs << "+"
        << r.durationMs << " channel=" << r.channelId.toStdString() << " playlist=" << r.playlistId.toStdString();
}
} // namespace zv

namespace {

// The text the leak checks search for. In a test row it occurs in the address alone, so a hit in a
// file, a file name or a log line means that an address got there.
const QString kPassword = QStringLiteral("s3cr3t-Pa55");
const QString kAddress = QStringLiteral("http://panel.test:8080/live/alice/") + kPassword + QStringLiteral("/101.ts");

// Title, channel and playlist are the same in every row made here, so tests tell rows apart by id,
// times and address.
PcRecordingRow row(qint64 id, qint64 startAtMs, qint64 durationMs, QString url = kAddress)
{
    return PcRecordingRow{id, QStringLiteral("News: 10 pm"), std::move(url), startAtMs, durationMs, QStringLiteral("101"),
                          QStringLiteral("pl-1")};
}

// Gives the form in which the store hands out a row once its address is in the secure store. The
// argument is a copy, so the caller's row keeps its address for later comparisons.
PcRecordingRow withoutUrl(PcRecordingRow r)
{
    r.url.clear();
    return r;
}

using RawRead = std::function<std::optional<QString>(const QString &key)>;

// A fresh HOME holding the preferences file, as a first start of the program has it.
struct Home
{
    // Member order matters: dir is declared before home, so the temporary path exists when HOME is
    // set to it. The config folder is made here because the preferences file goes into it.
    Home()
        : home("HOME", dir.path().toUtf8())
    {
        QDir().mkpath(configDir());
    }
    QString configDir() const { return dir.filePath(QStringLiteral(".config/zelvoview")); }
    QString prefsPath() const { return configDir() + QStringLiteral("/preferences.json"); }
    // The stored schedule as the file holds it.
    QByteArray storedSchedule() const
    {
        // A second PreferencesStore reads the file afresh and so sees what has reached the disk;
        // callers flush their own store first. A missing key gives empty text, which differs from
        // the "[]" of an empty schedule.
        PreferencesStore reread(prefsPath());
        return reread.getString(PcScheduleStore::kPreferenceKey).value_or(QString()).toUtf8();
    }

    QTemporaryDir dir;
    test::EnvOverride home;
};

std::vector<std::string> keysInOrder(const nlohmann::ordered_json &object)
{
    // ordered_json keeps the keys in the order of the text. Plain nlohmann::json would sort them
    // by name, and the stored order could not be checked.
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Every name and every byte under `root` that holds `secret`.
QStringList placesHolding(const QString &root, const QString &secret)
{
    QStringList found;
    // Hidden is needed to get into .config, where the preferences are.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().contains(secret))
            found << path;
        QFile f(path);
        // Entries other than files are checked by name alone. A file with the secret in both its
        // name and its content is listed twice, which does not matter to a caller that expects an
        // empty list.
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly) && f.readAll().contains(secret.toUtf8()))
            found << path;
    }
    return found;
}

// Booking, a restart, an orphan entry and removal, against the given secure store.
void bookingsKeepTheirAddressesInTheSecureStore(SecureStore &secure, const RawRead &rawRead)
{
    const Home home;
    // Listens from before the first store exists, so the check at the end covers booking, restart
    // and removal.
    const test::CategoryLog log("zv.recordings.pc");
    // The id is the start in whole seconds: 1'772'741'220'000 ms / 1000 = 1'772'741'220. The
    // length of 3'600'000 ms is one hour.
    const PcRecordingRow news = row(1'772'741'220, 1'772'741'220'000, 3'600'000);
    const QString newsKey = PcScheduleStore::urlKey(news.id);
    {
        // The scope ends the store and its preferences, so the second block has to load the row
        // from the file, as a restart does.
        PreferencesStore prefs(home.prefsPath());
        PcScheduleStore store(prefs, secure);
        test::runTask(store.init());
        test::runTask(store.put(news));
        prefs.flush();
        EXPECT_EQ(rawRead(newsKey), kAddress);
        EXPECT_EQ(store.all(), QList<PcRecordingRow>{withoutUrl(news)});
    }

    // With false as the third argument, bad JSON gives a discarded value instead of an exception;
    // is_array then fails and the text is shown. The ASSERT also guards the stored[0] reads that
    // follow.
    const auto stored = nlohmann::ordered_json::parse(home.storedSchedule().toStdString(), nullptr, false);
    ASSERT_TRUE(stored.is_array() && stored.size() == 1) << home.storedSchedule().toStdString();
    EXPECT_EQ(keysInOrder(stored[0]),
              (std::vector<std::string>{"id", "title", "url", "startAtMs", "durationMs", "channelId", "playlistId"}));
    // The key stays, with an empty value, because pcDecodeSchedule skips an element that has no
    // url.
    EXPECT_EQ(stored[0]["url"], "");
    EXPECT_EQ(stored[0]["id"], news.id);
    EXPECT_EQ(stored[0]["title"], "News: 10 pm");
    EXPECT_EQ(stored[0]["startAtMs"], news.startAtMs);
    EXPECT_EQ(stored[0]["durationMs"], news.durationMs);
    EXPECT_EQ(stored[0]["channelId"], "101");
    EXPECT_EQ(stored[0]["playlistId"], "pl-1");

    {
        // The next start: an entry whose row never got stored (the program stopped between
        // the two steps) is left over, beside another program part's secret.
        const QString orphanKey = PcScheduleStore::urlKey(42);
        // Both entries must be in place before init, the step that sweeps leftovers. This address
        // holds the password too, so the search at the end covers the orphan as well.
        test::runTask(secure.write(orphanKey, QStringLiteral("http://panel.test/live/alice/") + kPassword + QStringLiteral("/7.ts")));
        test::runTask(secure.write(QStringLiteral("playlist_secret_9"), QStringLiteral("not ours")));
        PreferencesStore prefs(home.prefsPath());
        PcScheduleStore store(prefs, secure);
        test::runTask(store.init());
        // The key for id 42 has no row and goes. The other name is not a booking key and must
        // survive, since the secure store is shared.
        EXPECT_EQ(rawRead(orphanKey), std::nullopt);
        EXPECT_EQ(rawRead(QStringLiteral("playlist_secret_9")), QStringLiteral("not ours"));
        EXPECT_EQ(store.all(), QList<PcRecordingRow>{withoutUrl(news)});
        // all() leaves the address out; url() fetches it from the secure store, here through a
        // store that did not make the booking.
        EXPECT_EQ(test::runTask(store.url(news.id)), kAddress);

        const QString file = pcPartPath(home.dir.filePath(QStringLiteral("Videos/ZelvoView")), news.title, news.startAtMs, 0);
        EXPECT_FALSE(file.contains(kPassword)) << file.toStdString();

        test::runTask(store.remove(news.id));
        prefs.flush();
        EXPECT_EQ(rawRead(newsKey), std::nullopt);
        EXPECT_TRUE(store.all().isEmpty());
        // The schedule store leaves this entry alone, so the test takes it out itself; in a real
        // keyring it would otherwise stay behind.
        test::runTask(secure.remove(QStringLiteral("playlist_secret_9")));
    }
    // Removing the last row stores an empty array and keeps the preference key.
    EXPECT_EQ(home.storedSchedule(), "[]");

    EXPECT_EQ(placesHolding(home.dir.path(), kPassword), QStringList{});
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
}

// Gives each test its own HOME, preferences and memory-backed secure store. Schedule stores built
// one after another over prefs and secure see the same state, which is how these tests play a
// restart.
class PcScheduleStoreTest : public ::testing::Test
{
protected:
    PcScheduleStoreTest()
        : prefs(home.prefsPath())
        , secure(std::make_unique<MemorySecureBackend>())
    {
    }

    // The cast holds because the constructor gives secure a MemorySecureBackend. Tests that need a
    // refusing backend build a SecureStore of their own.
    const MemorySecureBackend &memory() { return static_cast<MemorySecureBackend &>(secure.backend()); }
    std::optional<QString> entry(qint64 id)
    {
        // Looks in the backend's map directly and keeps a missing entry (nullopt) apart from an
        // empty one.
        const auto &entries = memory().entries();
        const auto it = entries.constFind(PcScheduleStore::urlKey(id));
        return it == entries.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QList<qint64> storedIds()
    {
        // The ids come back in the order of the file, so a test can check the sorting and not just
        // which rows are there.
        prefs.flush();
        QList<qint64> ids;
        for (const PcRecordingRow &r : pcDecodeSchedule(QString::fromUtf8(home.storedSchedule())))
            ids << r.id;
        return ids;
    }

    // Members are initialised in this order: home has to come before prefs, which takes its path
    // from it.
    Home home;
    PreferencesStore prefs;
    SecureStore secure;
};

} // namespace

TEST(PcScheduleStore, KeepsEachAddressInTheSecureStoreAndOnlyTheRowInPreferences)
{
    SecureStore secure(std::make_unique<MemorySecureBackend>());
    // The backend's unique_ptr has moved into secure, so it is reached through there; the
    // reference is good as long as secure lives.
    const auto &memory = static_cast<MemorySecureBackend &>(secure.backend());
    bookingsKeepTheirAddressesInTheSecureStore(secure, [&](const QString &key) -> std::optional<QString> {
        const auto it = memory.entries().constFind(key);
        return it == memory.entries().cend() ? std::nullopt : std::optional<QString>(*it);
    });
}

// Against gnome-keyring in a private D-Bus session: ctest runs it through scripts/with-keyring
// with ZV_KEYRING_TEST=1 (its own entry, so the keyring tests that lock theirs cannot meet it).
TEST(PcScheduleStoreKeyring, KeepsEachAddressInTheKeychainAndOnlyTheRowInPreferences)
{
    // The skip returns before appSecureStorage is called, so an ordinary run leaves the user's
    // keychain alone.
    if (qEnvironmentVariable("ZV_KEYRING_TEST") != QLatin1String("1"))
        GTEST_SKIP() << "needs ZV_KEYRING_TEST=1 inside scripts/with-keyring";
    SecureStore &secure = appSecureStorage();
    // A backend of its own reads what the keychain holds, past the store's own list of names.
    KeychainSecureBackend raw(AppInfo::productName());
    bookingsKeepTheirAddressesInTheSecureStore(secure, [&](const QString &key) { return test::runTask(raw.read(key)); });
}

TEST(PcScheduleStore, ReadsEveryUsableElementOfTheStoredText)
{
    struct Case
    {
        const char *name;
        const char *text;
        QList<PcRecordingRow> rows;
    };
    // The url is a null QString while the stored text has "", and Qt compares the two as equal.
    const PcRecordingRow full{7, QStringLiteral("Film"), QString(), 1000, 7200, QStringLiteral("c"), QStringLiteral("p")};
    auto titled = [&](QString title) {
        PcRecordingRow r = full;
        r.title = std::move(title);
        return r;
    };
    // A bad element drops itself, not its neighbours. Fractions lose their tail: 7.9 gives 7,
    // 1000.5 gives 1000, 7200.9 gives 7200. The url must be present, while channelId and
    // playlistId may be missing.
    const Case cases[] = {
        {"the stored form", R"([{"id":7,"title":"Film","url":"","startAtMs":1000,"durationMs":7200,"channelId":"c","playlistId":"p"}])", {full}},
        {"fractions cut toward zero", R"([{"id":7.9,"title":"Film","url":"","startAtMs":1000.5,"durationMs":7200.9,"channelId":"c","playlistId":"p"}])", {full}},
        {"an element without url skipped, the rest kept",
         R"([{"id":1,"startAtMs":0,"durationMs":1},{"id":7,"title":"Film","url":"","startAtMs":1000,"durationMs":7200,"channelId":"c","playlistId":"p"}])",
         {full}},
        {"null title reads as Recording", R"([{"id":7,"title":null,"url":"","startAtMs":1000,"durationMs":7200,"channelId":"c","playlistId":"p"}])",
         {titled(QStringLiteral("Recording"))}},
        {"an empty title stays empty", R"([{"id":7,"title":"","url":"","startAtMs":1000,"durationMs":7200,"channelId":"c","playlistId":"p"}])",
         {titled(QString())}},
        {"missing ids of channel and playlist read as empty", R"([{"id":7,"title":"Film","url":"","startAtMs":1000,"durationMs":7200}])",
         {PcRecordingRow{7, QStringLiteral("Film"), QString(), 1000, 7200, QString(), QString()}}},
        {"a title that is a number skipped", R"([{"id":7,"title":5,"url":"","startAtMs":1000,"durationMs":7200}])", {}},
        {"an id written as text skipped", R"([{"id":"7","title":"Film","url":"","startAtMs":1000,"durationMs":7200}])", {}},
        {"a number past 64 bits skipped", R"([{"id":1e300,"title":"Film","url":"","startAtMs":1000,"durationMs":7200}])", {}},
        {"elements that are not objects skipped", R"([1,"x",null,[]])", {}},
        {"an object, not an array", R"({"id":7})", {}},
        {"not JSON", "[{", {}},
        {"empty", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pcDecodeSchedule(QString::fromUtf8(c.text)), c.rows) << c.name;
}

TEST_F(PcScheduleStoreTest, PutRemoveAndPruneKeepRowsAndEntriesTogether)
{
    PcScheduleStore store(prefs, secure);
    test::runTask(store.init());

    // Two puts without waiting: both stored, sorted by start; a put of a known id replaces it.
    auto first = store.put(row(1, 5000, 1000, QStringLiteral("http://h/1")));
    auto second = store.put(row(2, 1000, 1000, QStringLiteral("http://h/2")));
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    // Row 2 starts at 1000 and row 1 at 5000, so the file is ordered by start, not by the order of
    // the puts.
    EXPECT_EQ(storedIds(), (QList<qint64>{2, 1}));
    // Start and length both change, yet the end stays at 6000 (5000 + 1000, now 4000 + 2000); the
    // prune checks below rely on it.
    test::runTask(store.put(row(1, 4000, 2000, QStringLiteral("http://h/1b"))));
    EXPECT_EQ(store.all(), (QList<PcRecordingRow>{withoutUrl(row(2, 1000, 1000)), withoutUrl(row(1, 4000, 2000))}));
    EXPECT_EQ(entry(1), QStringLiteral("http://h/1b"));

    // A put and a remove of one id without waiting: the later one wins, entry and row alike.
    auto putting = store.put(row(3, 9000, 1000, QStringLiteral("http://h/3")));
    // Called before the put has been waited for. If the two steps ran out of order, the address
    // could be written after its row was gone and stay as an orphan.
    auto removing = store.remove(3);
    test::runTask(std::move(putting));
    test::runTask(std::move(removing));
    EXPECT_EQ(store.get(3), std::nullopt);
    EXPECT_EQ(entry(3), std::nullopt);
    EXPECT_EQ(storedIds(), (QList<qint64>{2, 1}));

    // Removing an unknown id writes nothing.
    QSignalSpy changes(&prefs, &PreferencesStore::changed);
    test::runTask(store.remove(99));
    EXPECT_EQ(changes.count(), 0);

    // Prune at 2000: the row ending at 2000 goes with its entry; the one ending at 6000 stays.
    EXPECT_EQ(test::runTask(store.prune(1999)), QList<qint64>{});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(test::runTask(store.prune(2000)), QList<qint64>{2});
    EXPECT_EQ(storedIds(), QList<qint64>{1});
    EXPECT_EQ(entry(2), std::nullopt);
    EXPECT_EQ(entry(1), QStringLiteral("http://h/1b"));
    EXPECT_EQ(test::runTask(store.prune(5999)), QList<qint64>{});
    EXPECT_EQ(test::runTask(store.prune(6000)), QList<qint64>{1});
    // Searches by prefix, so an address left under any id would show.
    EXPECT_EQ(memory().entries().keys().filter(PcScheduleStore::kUrlKeyPrefix), QStringList{});
}

TEST_F(PcScheduleStoreTest, ABookingWhoseAddressCannotBeReadHasNone)
{
    {
        PcScheduleStore store(prefs, secure);
        test::runTask(store.put(row(5, 1000, 1000)));
    }
    // The entry went behind the store's back (the user cleared the keyring).
    test::runTask(secure.remove(PcScheduleStore::urlKey(5)));
    // A new store over the same prefs object, so the row is there without a flush.
    PcScheduleStore store(prefs, secure);
    test::runTask(store.init());
    ASSERT_TRUE(store.get(5).has_value()) << "the row stays for the recorder to end as failed";
    EXPECT_EQ(test::runTask(store.url(5)), std::nullopt);

    // No keychain answers at all.
    auto refusing = std::make_unique<test::RefusingSecureBackend>();
    // Has to be set before the move below, after which this pointer is empty.
    refusing->refuseEverything(SecureStoreError::Kind::NotAvailable);
    SecureStore locked(std::move(refusing));
    PcScheduleStore lockedStore(prefs, locked);
    // Starts after the earlier stores have done their work, so the lines it catches come from
    // lockedStore.
    const test::CategoryLog log("zv.recordings.pc");
    test::runTask(lockedStore.init());
    ASSERT_TRUE(lockedStore.get(5).has_value());
    EXPECT_EQ(test::runTask(lockedStore.url(5)), std::nullopt);
    EXPECT_FALSE(log.lines().filter(QStringLiteral("PC-REC: #5: stream address not readable")).isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(PcScheduleStoreTest, ABookingTheKeychainRefusesIsNotStored)
{
    auto refusing = std::make_unique<test::RefusingSecureBackend>();
    refusing->refuse(PcScheduleStore::urlKey(8));
    SecureStore picky(std::move(refusing));
    PcScheduleStore store(prefs, picky);
    test::runTask(store.put(row(7, 1000, 1000)));
    // The address is written before the row, so a refusal ends the put with the schedule
    // untouched, and the error reaches the caller.
    EXPECT_THROW(test::runTask(store.put(row(8, 2000, 1000))), SecureStoreError);
    EXPECT_EQ(store.get(8), std::nullopt);
    EXPECT_EQ(storedIds(), QList<qint64>{7});
}

TEST_F(PcScheduleStoreTest, AnAddressStoredInTheClearMovesToTheSecureStoreAndIsNeverLost)
{
    const QString clear = pcEncodeSchedule({row(3, 1000, 60'000)});
    // Makes sure the starting point is real: without the password in this text, the later check
    // that it has left the file would prove nothing.
    ASSERT_TRUE(clear.contains(kPassword));
    prefs.setString(PcScheduleStore::kPreferenceKey, clear);

    // While the keychain refuses it, the row keeps it where it was.
    {
        auto refusing = std::make_unique<test::RefusingSecureBackend>();
        refusing->refuseEverything(SecureStoreError::Kind::NotAvailable);
        SecureStore locked(std::move(refusing));
        PcScheduleStore store(prefs, locked);
        test::runTask(store.init());
        EXPECT_EQ(test::runTask(store.url(3)), kAddress);
        // A save while the keychain refuses must write the address out again, since the row holds
        // the one copy there is.
        store.write();
        prefs.flush();
        EXPECT_TRUE(home.storedSchedule().contains(kPassword.toUtf8()));
    }

    // The preferences still hold the address in the clear, so this init tries the move again, now
    // with a backend that accepts it.
    PcScheduleStore store(prefs, secure);
    test::runTask(store.init());
    EXPECT_EQ(entry(3), kAddress);
    prefs.flush();
    EXPECT_FALSE(home.storedSchedule().contains(kPassword.toUtf8()));
    EXPECT_EQ(storedIds(), QList<qint64>{3});
    EXPECT_EQ(test::runTask(store.url(3)), kAddress);
}

TEST_F(PcScheduleStoreTest, UntilABookingStoresAnAddressStartUpLeavesTheKeychainAlone)
{
    // A keychain that answers nothing stands for one that would ask the user to unlock it.
    auto refusing = std::make_unique<test::RefusingSecureBackend>();
    refusing->refuseEverything(SecureStoreError::Kind::NotAvailable);
    SecureStore locked(std::move(refusing));
    const test::CategoryLog log("zv.recordings.pc");
    {
        PcScheduleStore store(prefs, locked);
        test::runTask(store.init());
    }
    // A refused sweep is logged, as the end of this test shows, so an empty log means that init
    // did not ask the keychain.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    SecureStore open(std::make_unique<MemorySecureBackend>());
    PcScheduleStore booking(prefs, open);
    // The booking is gone again before the next store starts. What makes init go to the keychain
    // is that an address was once stored, not that a row exists now.
    test::runTask(booking.put(row(9, 1000, 1000)));
    test::runTask(booking.remove(9));
    PcScheduleStore store(prefs, locked);
    test::runTask(store.init());
    EXPECT_FALSE(log.lines().filter(QStringLiteral("stream addresses of removed bookings not checked")).isEmpty())
        << log.lines().join('\n').toStdString();
}
