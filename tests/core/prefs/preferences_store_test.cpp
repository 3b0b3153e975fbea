/*
 * Sets values in a PreferencesStore and judges them by what a second store reads back from the
 * same JSON file. A typical test writes with flush() or waits for the saved signal, then opens a
 * fresh store on path(), so that nothing is answered from the first one's memory. Other tests
 * plant damaged files by hand or kill a writing process, then check what the next store makes of
 * the leftovers.
 */
#include "core/prefs/preferences_store.h"
#include "support/run_task.h"
#include "support/test_media.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace zv;

namespace {

// Puts raw bytes on disk without the store. QFile's destructor closes the file on return, so a
// store opened after the call sees the full content. A failed ASSERT_TRUE leaves this helper
// alone; the calling test goes on with the failure recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// GoogleTest builds a new fixture object for each test, and QTemporaryDir deletes its folder when
// destroyed, so a test starts without a preferences file.
class PreferencesStoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PreferencesStoreTest, KeysAndTypedValuesSurviveAReload)
{
    // Keys are stored exactly as given, separators and all.
    const QStringList keys = {
        QStringLiteral("colour::playlist-7"), QStringLiteral("a/b/c"), QStringLiteral("x::y/z::"),
        QStringLiteral(""), QStringLiteral(" spaced key "), QStringLiteral("ünïcødé ключ"),
        QStringLiteral("{\"json\": [1]}"), QStringLiteral("dot.key"),
    };
    // 9007199254740993 is the first positive integer a double cannot hold; it would come back as
    // 9007199254740992. The reload check fails if integers pass through floating point on their
    // way to disk or back.
    const qint64 beyondDouble = (qint64(1) << 53) + 1;
    {
        PreferencesStore store(path());
        for (int i = 0; i < keys.size(); ++i)
            store.setString(keys[i], QStringLiteral("value %1").arg(i));
        store.setBool(QStringLiteral("t/bool"), true);
        store.setBool(QStringLiteral("t/boolFalse"), false);
        store.setInt(QStringLiteral("t/int"), beyondDouble);
        store.setInt(QStringLiteral("t/intMin"), std::numeric_limits<qint64>::min());
        store.setInt(QStringLiteral("t/intMax"), std::numeric_limits<qint64>::max());
        store.setDouble(QStringLiteral("t/double"), 0.1);
        store.setDouble(QStringLiteral("t/doubleWhole"), 2.0);
        store.setDouble(QStringLiteral("t/doubleHuge"), -1.7976931348623157e308);
        // JSON has no number for NaN or infinity, so these two need a form of their own in the
        // file.
        store.setDouble(QStringLiteral("t/nan"), std::nan(""));
        store.setDouble(QStringLiteral("t/inf"), -INFINITY);
        store.setString(QStringLiteral("t/emptyString"), QString());
        store.setStringList(QStringLiteral("t/list"), {QStringLiteral("a"), QString(), QStringLiteral("c::d")});
        store.setStringList(QStringLiteral("t/emptyList"), {});
        store.flush();
    }

    PreferencesStore reloaded(path());
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(reloaded.getString(keys[i]), QStringLiteral("value %1").arg(i)) << keys[i].toStdString();
    EXPECT_EQ(reloaded.getBool(QStringLiteral("t/bool")), true);
    EXPECT_EQ(reloaded.getBool(QStringLiteral("t/boolFalse")), false);
    EXPECT_EQ(reloaded.getInt(QStringLiteral("t/int")), beyondDouble);
    EXPECT_EQ(reloaded.getInt(QStringLiteral("t/intMin")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reloaded.getInt(QStringLiteral("t/intMax")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(reloaded.getDouble(QStringLiteral("t/double")), 0.1);
    EXPECT_EQ(reloaded.getDouble(QStringLiteral("t/doubleWhole")), 2.0);
    EXPECT_EQ(reloaded.getDouble(QStringLiteral("t/doubleHuge")), -1.7976931348623157e308);
    // NaN is unequal to itself, which rules out EXPECT_EQ. The fallback 0 makes a missing entry
    // fail here too.
    EXPECT_TRUE(std::isnan(reloaded.getDouble(QStringLiteral("t/nan")).value_or(0)));
    EXPECT_EQ(reloaded.getDouble(QStringLiteral("t/inf")), -INFINITY);
    // Qt treats null and empty strings as equal, so either may come back. A lost key still fails,
    // because nullopt is not equal to an empty QString.
    EXPECT_EQ(reloaded.getString(QStringLiteral("t/emptyString")), QString());
    EXPECT_EQ(reloaded.getStringList(QStringLiteral("t/list")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("c::d")}));
    EXPECT_EQ(reloaded.getStringList(QStringLiteral("t/emptyList")), QStringList());
    // 8 string keys plus 13 entries under t/ make 21, so merged or extra keys would show.
    EXPECT_EQ(reloaded.keys().size(), keys.size() + 13);
}

// Runs one table against the store that took the values and one that loaded them, so a type lost
// in the file shows up. The values are all forms of one or true, which a converting getter would
// return: the string "1" must not answer getInt, nor the integer 1 getBool.
TEST_F(PreferencesStoreTest, AValueAnswersOnlyToItsOwnType)
{
    PreferencesStore store(path());
    store.setBool(QStringLiteral("b"), true);
    store.setInt(QStringLiteral("i"), 1);
    store.setDouble(QStringLiteral("d"), 1.0);
    store.setString(QStringLiteral("s"), QStringLiteral("1"));
    store.setStringList(QStringLiteral("l"), {QStringLiteral("1")});
    store.flush();

    PreferencesStore reloaded(path());
    for (PreferencesStore *s : {&store, &reloaded}) {
        struct Row { const char *key; bool b, i, d, s, l; };
        const Row rows[] = {
            {"b", true, false, false, false, false},
            {"i", false, true, false, false, false},
            {"d", false, false, true, false, false},
            {"s", false, false, false, true, false},
            {"l", false, false, false, false, true},
            {"missing", false, false, false, false, false},
        };
        for (const Row &r : rows) {
            const QString key = QString::fromLatin1(r.key);
            EXPECT_EQ(s->getBool(key).has_value(), r.b) << r.key;
            EXPECT_EQ(s->getInt(key).has_value(), r.i) << r.key;
            EXPECT_EQ(s->getDouble(key).has_value(), r.d) << r.key;
            EXPECT_EQ(s->getString(key).has_value(), r.s) << r.key;
            EXPECT_EQ(s->getStringList(key).has_value(), r.l) << r.key;
        }
    }

    // Setting another type replaces the value and its type.
    store.setString(QStringLiteral("i"), QStringLiteral("now text"));
    EXPECT_EQ(store.getInt(QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(store.getString(QStringLiteral("i")), QStringLiteral("now text"));
}

TEST_F(PreferencesStoreTest, KeysByPrefixRemovalAndChangeSignals)
{
    PreferencesStore store(path());
    QSignalSpy changed(&store, &PreferencesStore::changed);
    for (const char *k : {"pins::b", "pins::a", "pins:", "pin", "order/1", "pins::a/x"})
        store.setBool(QString::fromLatin1(k), true);
    EXPECT_EQ(changed.count(), 6);

    // A prefix is matched as plain text and the result is sorted. "pins::" takes three keys and
    // leaves out "pins:", while "pin" takes five, itself included, and misses "order/1".
    EXPECT_EQ(store.keys(QStringLiteral("pins::")),
              (QStringList{QStringLiteral("pins::a"), QStringLiteral("pins::a/x"), QStringLiteral("pins::b")}));
    EXPECT_EQ(store.keys(QStringLiteral("pin")).size(), 5);
    EXPECT_EQ(store.keys(QStringLiteral("zzz")), QStringList());
    EXPECT_EQ(store.keys().first(), QStringLiteral("order/1"));

    // Setting an equal value or removing a missing key is no change.
    changed.clear();
    store.setBool(QStringLiteral("pin"), true);
    store.remove(QStringLiteral("nothing"));
    EXPECT_EQ(changed.count(), 0);

    // Removal goes by the exact key, unlike the prefix search: "pins::a" goes and "pins::a/x"
    // stays.
    store.remove(QStringLiteral("pins::a"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("pins::a"));
    EXPECT_FALSE(store.contains(QStringLiteral("pins::a")));
    EXPECT_TRUE(store.contains(QStringLiteral("pins::a/x")));
    store.flush();

    PreferencesStore reloaded(path());
    EXPECT_FALSE(reloaded.contains(QStringLiteral("pins::a")));
    EXPECT_EQ(reloaded.keys(), store.keys());
}

TEST_F(PreferencesStoreTest, ChangesAreGatheredIntoOneDelayedWrite)
{
    PreferencesStore store(path());
    QSignalSpy saved(&store, &PreferencesStore::saved);
    // These five changes leave a at 3 and c at x. No event loop runs between them, so a timer has
    // no chance to write before the check that the file is missing.
    store.setInt(QStringLiteral("a"), 1);
    store.setInt(QStringLiteral("b"), 2);
    store.setInt(QStringLiteral("a"), 3);
    store.remove(QStringLiteral("b"));
    store.setString(QStringLiteral("c"), QStringLiteral("x"));
    // Nothing is written while the changes are still coming in.
    EXPECT_FALSE(QFile::exists(path()));

    ASSERT_TRUE(test::waitUntil([&] { return saved.count() > 0; }));
    // Two more delay periods are long enough for a second write to show up if the changes had been
    // queued one by one.
    test::spin(PreferencesStore::kWriteDelayMs * 2);
    EXPECT_EQ(saved.count(), 1);
    {
        PreferencesStore onDisk(path());
        EXPECT_EQ(onDisk.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        EXPECT_EQ(onDisk.getInt(QStringLiteral("a")), 3);
    }

    // A later change makes a second write.
    store.setInt(QStringLiteral("a"), 4);
    ASSERT_TRUE(test::waitUntil([&] { return saved.count() == 2; }));
    EXPECT_EQ(PreferencesStore(path()).getInt(QStringLiteral("a")), 4);
}

TEST_F(PreferencesStoreTest, FlushWritesAtOnceAndOnlyWhenSomethingIsPending)
{
    PreferencesStore store(path());
    QSignalSpy saved(&store, &PreferencesStore::saved);
    store.flush();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(QFile::exists(path()));

    store.setString(QStringLiteral("k::1"), QStringLiteral("v"));
    store.flush();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("k::1")), QStringLiteral("v"));

    // The flush took the pending write: the timer does not write again.
    test::spin(PreferencesStore::kWriteDelayMs * 2);
    EXPECT_EQ(saved.count(), 1);

    // Destroying a store with pending changes writes them.
    {
        // With no flush and no event loop turn in this block, the destructor has to do the
        // writing. The first store has nothing pending by now, so it does not write over the
        // result.
        PreferencesStore other(path());
        other.setBool(QStringLiteral("last"), true);
    }
    EXPECT_EQ(PreferencesStore(path()).getBool(QStringLiteral("last")), true);
}

TEST_F(PreferencesStoreTest, AKillDuringAWriteLeavesAWholeFile)
{
    // Each round, a child process rewrites a large store again and again and is killed at a
    // random moment; the file must then hold one whole generation, never a torn mix or a
    // truncated file.
    constexpr int kEntries = 20000;
    {
        // Generation 0 is on disk before the first fork, so a child killed before finishing a
        // write still leaves a complete file to check.
        PreferencesStore store(path());
        store.setInt(QStringLiteral("gen"), 0);
        for (int i = 0; i < kEntries; ++i)
            store.setString(QStringLiteral("k/%1").arg(i), QStringLiteral("gen-0"));
        store.flush();
    }

    auto *rng = QRandomGenerator::global();
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferencesStore store(path());
            // Round 0 starts at generation 1000, round 1 at 2000. The loop has no exit on purpose:
            // the child must not run on into the test code it inherited from the parent.
            for (qint64 gen = (round + 1) * 1000;; ++gen) {
                store.setInt(QStringLiteral("gen"), gen);
                const QString tag = QStringLiteral("gen-%1").arg(gen);
                for (int i = 0; i < kEntries; ++i)
                    store.setString(QStringLiteral("k/%1").arg(i), tag);
                store.flush();
            }
        }
        usleep(rng->bounded(5'000, 120'000));
        // SIGKILL cannot be caught, so no destructor or pending write gets to finish in the child.
        // waitpid makes sure it is gone before the file is opened, and WIFSIGNALED that it did not
        // exit by itself.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        PreferencesStore store(path());
        ASSERT_FALSE(QFile::exists(path() + QStringLiteral(".corrupt"))) << "round " << round;
        // Which generation survived is left open. The file names its own, and the sampled entries
        // must carry the same tag.
        const auto gen = store.getInt(QStringLiteral("gen"));
        ASSERT_TRUE(gen.has_value()) << "round " << round;
        const QString tag = QStringLiteral("gen-%1").arg(*gen);
        ASSERT_EQ(store.keys(QStringLiteral("k/")).size(), kEntries);
        // Steps of 997 sample 21 entries, from 0 to 19940, spread over the whole range.
        for (int i = 0; i < kEntries; i += 997)
            ASSERT_EQ(store.getString(QStringLiteral("k/%1").arg(i)), tag) << "round " << round;
    }
    // Nothing but the store is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(PreferencesStoreTest, AnUnusableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {
        {"garbage", QByteArrayLiteral("\x01\x02not json at all")},
        {"truncated", QByteArrayLiteral("{\"a\": {\"int\": \"1\"}, \"b\": {\"str")},
        {"array at the top", QByteArrayLiteral("[1, 2, 3]")},
        {"empty file", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its file under this name, so it is cleared to make the comparison
        // below speak for the current case.
        QFile::remove(path() + QStringLiteral(".corrupt"));
        writeFile(path(), c.bytes);

        PreferencesStore store(path());
        // The constructor does the moving: the old name is free at once and the bytes are kept
        // unchanged. A file of zero bytes counts as unusable too, not as a store without entries.
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_EQ(test::readFile(path() + QStringLiteral(".corrupt")), c.bytes);

        // The store works as usual afterwards.
        store.setString(QStringLiteral("fresh"), QStringLiteral("start"));
        store.flush();
        EXPECT_EQ(PreferencesStore(path()).getString(QStringLiteral("fresh")), QStringLiteral("start"));
    }

    // Something that cannot be read at all (here a folder in its place) is moved aside too.
    QFile::remove(path());
    // mkdir fails on a taken name, hence the removal first. The last case's .corrupt file is still
    // there, so the folder must be moved although that name is occupied.
    ASSERT_TRUE(QDir().mkdir(path()));
    {
        PreferencesStore store(path());
        EXPECT_TRUE(store.keys().isEmpty());
        store.setBool(QStringLiteral("ok"), true);
        store.flush();
    }
    EXPECT_EQ(PreferencesStore(path()).getBool(QStringLiteral("ok")), true);
}

TEST_F(PreferencesStoreTest, UnreadableEntriesAreDroppedAndTheRestKept)
{
    // A kept entry is an object with one known type name and a value in that type's JSON form,
    // where integers are strings. "twoTypes" is dropped although both of its parts are well
    // formed, as its type would be ambiguous. Six of the eight entries go.
    writeFile(path(), QByteArrayLiteral(R"({
        "good": {"int": "42"},
        "intAsNumber": {"int": 42},
        "intNotANumber": {"int": "4x2"},
        "unknownType": {"colour": "red"},
        "twoTypes": {"bool": true, "int": "1"},
        "bare": 7,
        "listOfNumbers": {"stringList": [1, 2]},
        "alsoGood": {"stringList": ["a"]}
    })"));
    PreferencesStore store(path());
    EXPECT_EQ(store.keys(), (QStringList{QStringLiteral("alsoGood"), QStringLiteral("good")}));
    EXPECT_EQ(store.getInt(QStringLiteral("good")), 42);
    // The top level is a valid object, so bad entries alone do not get the file moved aside.
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral(".corrupt")));
}
