// The standby verdict from seeded preferences, and the resolution of a pending check over the
// real recorder and library in a temporary recordings folder, on a fake clock.

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/recording_library.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/standby_capability.h"
#include "state/active_content.h"
#include "state/recording_lines.h"
#include "support/record_now_rig.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

// Checks how the standby verdict is loaded from stored preferences, how a recorded pass or fail
// changes it, and how a pending check is settled from the files in the recordings folder. Each
// test builds a `Start` over a temporary home, seeds preferences or files, and then compares both
// the provider's state and the raw stored keys. The home directory is the state that successive
// starts share, so building a second `Start` over it plays a restart. Time moves only through the
// fake clock, and file times are set by hand relative to `kStartMs`.
void PrintTo(const StandbyCapability &c, std::ostream *os)
{
    *os << qPrintable(standbyVerdictText(c.verdict)) << ", " << c.failedAttempts << " failed, announce " << c.announcePending;
}

} // namespace zv

namespace zv::test::standby_capability_test {

// 1 March 2026, 12:00 UTC: the pending check's start in every case.
constexpr qint64 kStartMs = 1'772'366'400'000;

// A file of `bytes` bytes last written at `modifiedMs`.
void writeFile(const QString &path, qint64 bytes, qint64 modifiedMs)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only. The calling test runs on, though it is marked
    // as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    // Resizing gives the file its length without the test having to build the bytes, which matters
    // for the cases of 50 times the minimum. Only size, name and time count here, not content.
    ASSERT_TRUE(f.resize(bytes));
    f.close();
    // The first entry is the access time, the second the modification time. Milliseconds are split
    // into whole seconds and nanoseconds: a remainder of 250 ms would become 250,000,000 ns.
    const timespec times[2] = {{modifiedMs / 1000, (modifiedMs % 1000) * 1'000'000}, {modifiedMs / 1000, (modifiedMs % 1000) * 1'000'000}};
    // The times are set last, after the file is closed, because resizing it would stamp it with
    // the real current time.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << qPrintable(path);
}

// One start of the program over a home: the real recorder over its folder, the library over
// it, the preferences file, and a container as the program has it, its clock held at `nowMs`.
struct Start
{
    // Nothing here creates the recordings folder. Tests that need it call `mkpath`, and the
    // failing-listing test relies on the path still being free.
    Start(const QString &home, qint64 nowMs)
        : clock(nowMs)
        , prefs(home + QStringLiteral("/preferences.json"))
        , secure(std::make_unique<MemorySecureBackend>())
        , folder(home + QStringLiteral("/ZelvoView"))
        , rig(prefs, secure, clock, folder, {.spaceFrom = RigSpace::System})
        , service(std::make_shared<RecordingService>(rig.recorder(), prefs, clock))
    {
        // The providers get the very service and preferences object the test holds, so what a test
        // writes through `prefs` is what they read. The preferences go in as a bare pointer, so
        // the container must not outlive `prefs`.
        container = std::make_unique<ProviderContainer>(rig.clockOverrides({
            recordingServiceProvider.overrideWithValue(std::shared_ptr<RecordingService>(service)),
            preferencesStoreProvider.overrideWithValue(&prefs),
        }));
    }
    ~Start()
    {
        // The container goes first, so that no provider is left using the service when the
        // recorder under it is disposed of.
        container.reset();
        // Run to its end here, while the clock, preferences and rig are still alive; members are
        // destroyed only after this body.
        runTask(rig.recorder().dispose());
    }

    QString file(const QString &name) const { return folder + u'/' + name; }
    StandbyCapability capability() { return container->read(standbyCapabilityProvider); }
    // Runs the start-up check to completion before returning. An exception from the task comes out
    // of this call, which the failing-listing test depends on.
    void evaluate() { runTask(evaluatePendingStandbyTest(*container)); }
    // Reads the preference itself, not provider state. A settled check shows as a stored 0, not as
    // a missing key.
    std::optional<qint64> storedPending() const { return prefs.getInt(StandbyCapabilityNotifier::pendingStartKey); }

    // Members are constructed in this order, whatever the initialiser list says. `rig` is given
    // the clock, preferences, secure store and folder, and `service` is given the rig's recorder,
    // so each must stay below what it uses.
    FakeClock clock;
    PreferencesStore prefs;
    SecureStore secure;
    QString folder;
    RecordNowRig rig;
    std::shared_ptr<RecordingService> service;
    std::unique_ptr<ProviderContainer> container;
};

// Each key falls back by itself: an unusable verdict becomes unknown while a valid count stored
// beside it is still taken.
TEST(StandbyCapabilityLoad, StoredValuesOfTheRightKindAreTakenElseTheDefaults)
{
    using Seed = std::function<void(PreferencesStore &)>;
    const struct
    {
        const char *name;
        Seed seed;
        StandbyCapability loaded;
    } cases[] = {
        {"nothing stored", [](PreferencesStore &) {}, {}},
        {"records", [](PreferencesStore &p) { p.setString(QStringLiteral("standby_verdict"), QStringLiteral("records")); },
         {StandbyVerdict::records, 0, false}},
        {"sleeps, counted and not announced",
         [](PreferencesStore &p) {
             p.setString(QStringLiteral("standby_verdict"), QStringLiteral("sleeps"));
             p.setInt(QStringLiteral("standby_failed_attempts"), 3);
             p.setBool(QStringLiteral("standby_announce_pending"), true);
         },
         {StandbyVerdict::sleeps, 3, true}},
        {"another case is no verdict",
         [](PreferencesStore &p) {
             // The match is case-sensitive, so only the verdict is dropped and the count of 2
             // stays.
             p.setString(QStringLiteral("standby_verdict"), QStringLiteral("Records"));
             p.setInt(QStringLiteral("standby_failed_attempts"), 2);
         },
         {StandbyVerdict::unknown, 2, false}},
        {"values of the wrong kind",
         [](PreferencesStore &p) {
             // Nothing is converted between kinds: the text "4" does not become a count of 4, nor
             // the text "true" a set flag.
             p.setBool(QStringLiteral("standby_verdict"), true);
             p.setString(QStringLiteral("standby_failed_attempts"), QStringLiteral("4"));
             p.setString(QStringLiteral("standby_announce_pending"), QStringLiteral("true"));
         },
         {}},
        {"a padded verdict", [](PreferencesStore &p) { p.setString(QStringLiteral("standby_verdict"), QStringLiteral("sleeps ")); }, {}},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        QTemporaryDir home;
        Start start(home.path(), kStartMs);
        // Seeding after construction works because the stored values are not loaded before the
        // first `capability()` call.
        tc.seed(start.prefs);
        // The first read already shows the stored values.
        EXPECT_EQ(start.capability(), tc.loaded);
    }
}

// Every verdict is seen at once and stored; the count of fails runs until a pass and survives
// the next start.
TEST(StandbyCapabilityRecord, TwoSleepsStoreTwoAndARecordsStoresNothingFailed)
{
    // Declared outside both blocks so that the preferences file outlives the first start and the
    // second one can load it.
    QTemporaryDir home;
    {
        Start start(home.path(), kStartMs);
        StandbyCapabilityNotifier &notifier = StandbyCapabilityNotifier::of(*start.container);
        std::vector<StandbyCapability> seen;
        // The listener hears changes only, not the value present when it is added: two records
        // must give exactly two entries.
        auto watching = start.container->listen(standbyCapabilityProvider,
                                                [&](const StandbyCapability *, const StandbyCapability &next) { seen.push_back(next); });
        notifier.record(false);
        notifier.record(false);
        EXPECT_EQ(start.capability(), (StandbyCapability{StandbyVerdict::sleeps, 2, true}));
        EXPECT_EQ(start.prefs.getString(QStringLiteral("standby_verdict")), QStringLiteral("sleeps"));
        EXPECT_EQ(start.prefs.getInt(QStringLiteral("standby_failed_attempts")), 2);
        EXPECT_EQ(start.prefs.getBool(QStringLiteral("standby_announce_pending")), true);
        // Fatal on purpose, since the next line indexes into `seen`.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], (StandbyCapability{StandbyVerdict::sleeps, 1, true}));
    }
    {
        Start next(home.path(), kStartMs);
        EXPECT_EQ(next.capability(), (StandbyCapability{StandbyVerdict::sleeps, 2, true}));
        StandbyCapabilityNotifier::of(*next.container).record(true);
        // A pass takes the count from 2 straight to 0, but the announcement stays pending.
        EXPECT_EQ(next.capability(), (StandbyCapability{StandbyVerdict::records, 0, true}));
        EXPECT_EQ(next.prefs.getString(QStringLiteral("standby_verdict")), QStringLiteral("records"));
        EXPECT_EQ(next.prefs.getInt(QStringLiteral("standby_failed_attempts")), 0);
    }
    EXPECT_EQ(standbyVerdictText(StandbyVerdict::sleeps), QStringLiteral("StandbyVerdict.sleeps"));
}

// A pending start is looked at from 90 s after it; before that it stays for the next start-up.
// Nothing stored, zero or a start before the epoch is no check at all.
TEST(StandbyCheck, ResolvesOnlyFromNinetySecondsAfterItsStart)
{
    QTemporaryDir home;
    Start start(home.path(), kStartMs + 60'000);
    ASSERT_TRUE(QDir().mkpath(start.folder));
    const QString check = start.file(QStringLiteral("ZelvoView standby test_2026-03-01_1200.ts"));
    // Large enough and written 50 s after the start, this file would pass as soon as it was looked
    // at. Only the clock can therefore hold the verdict back.
    writeFile(check, kStandbyCheckMinBytes, kStartMs + 50'000);
    start.prefs.setInt(StandbyCapabilityNotifier::pendingStartKey, kStartMs);

    start.evaluate();
    EXPECT_EQ(start.storedPending(), kStartMs);
    EXPECT_TRUE(QFile::exists(check));
    EXPECT_EQ(start.capability(), StandbyCapability{});

    // 60,000 + 29,999 = 89,999 ms after the start, one short of the limit. The next single
    // millisecond reaches 90,000, which already counts as due.
    start.clock.advanceMs(29'999);
    start.evaluate();
    EXPECT_EQ(start.storedPending(), kStartMs) << "89.999 s is not due yet";

    start.clock.advanceMs(1);
    start.evaluate();
    EXPECT_EQ(start.storedPending(), 0);
    EXPECT_FALSE(QFile::exists(check));
    EXPECT_EQ(start.capability(), (StandbyCapability{StandbyVerdict::records, 0, true}));

    // Resolved once: the next start-up finds nothing pending and records nothing more.
    StandbyCapabilityNotifier::of(*start.container).record(false);
    // The stored start is now 0. Were the check resolved again, its file would be missing and the
    // count would go from 1 to 2.
    start.evaluate();
    EXPECT_EQ(start.capability().failedAttempts, 1);

    for (const qint64 stored : {qint64(0), qint64(-5)}) {
        start.prefs.setInt(StandbyCapabilityNotifier::pendingStartKey, stored);
        start.evaluate();
        EXPECT_EQ(start.capability().failedAttempts, 1) << stored;
        // The ignored value is left as it was; −5 is not tidied to 0.
        EXPECT_EQ(start.storedPending(), stored) << stored;
    }
}

// The check file written in the window decides by its size; every check file goes, and no
// other recording is ever taken for one or deleted.
TEST(StandbyCheck, TheCheckFileDecidesAndOnlyCheckFilesAreDeleted)
{
    struct File
    {
        const char *name;
        qint64 bytes;
        // Relative to `kStartMs`; negative means written before the check began.
        qint64 modifiedAfterStartMs;
        bool stays;
    };
    const QString marker = checkRecordingMarker;
    // The window runs from 120 s before the start to 660 s after it, both ends included, so
    // −121,000 and 661,000 fall outside. It is measured from the pending start and not from now:
    // the clock stands at 90 s, yet a file dated 660 s after the start still counts. The marker
    // may sit anywhere in the name, as the "Old ..." file shows.
    const struct
    {
        const char *name;
        QList<File> files;
        StandbyVerdict verdict;
        qint64 failedAttempts; // three before
    } cases[] = {
        {"one byte under 2 MiB", {{"ZelvoView standby test_2026-03-01_1200", kStandbyCheckMinBytes - 1, 300'000, false}},
         StandbyVerdict::sleeps, 4},
        {"2 MiB", {{"ZelvoView standby test_2026-03-01_1200", kStandbyCheckMinBytes, 300'000, false}}, StandbyVerdict::records, 0},
        {"2 min before the start is in the window", {{"ZelvoView standby test_2026-03-01_1158", kStandbyCheckMinBytes, -120'000, false}},
         StandbyVerdict::records, 0},
        {"11 min after it too", {{"ZelvoView standby test_2026-03-01_1211", kStandbyCheckMinBytes, 660'000, false}},
         StandbyVerdict::records, 0},
        {"check files outside the window only go",
         {{"ZelvoView standby test_2026-03-01_1157", 50 * kStandbyCheckMinBytes, -121'000, false},
          {"ZelvoView standby test_2026-03-01_1211", 50 * kStandbyCheckMinBytes, 661'000, false}},
         StandbyVerdict::sleeps, 4},
        {"the user's recording written in the window is no check and stays",
         {{"Evening News_2026-03-01_1206", 50 * kStandbyCheckMinBytes, 400'000, true},
          {"ZelvoView standby test_2026-03-01_1200", kStandbyCheckMinBytes - 1, 300'000, false}},
         StandbyVerdict::sleeps, 4},
        {"no check file at all", {{"Evening News_2026-03-01_1200", 50 * kStandbyCheckMinBytes, 60'000, true}}, StandbyVerdict::sleeps, 4},
        {"the newest check file in the window decides",
         {{"Old ZelvoView standby test_2026-03-01_1205", kStandbyCheckMinBytes, 300'000, false},
          {"ZelvoView standby test_2026-03-01_1210", 10, 600'000, false}},
         StandbyVerdict::sleeps, 4},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        QTemporaryDir home;
        Start start(home.path(), kStartMs + 90'000);
        ASSERT_TRUE(QDir().mkpath(start.folder));
        for (const File &f : tc.files)
            writeFile(start.file(QString::fromUtf8(f.name) + QStringLiteral(".ts")), f.bytes, kStartMs + f.modifiedAfterStartMs);
        // Starting from three fails makes both outcomes visible: a fail gives 4, a pass gives 0.
        start.prefs.setString(QStringLiteral("standby_verdict"), QStringLiteral("sleeps"));
        start.prefs.setInt(QStringLiteral("standby_failed_attempts"), 3);
        start.prefs.setInt(StandbyCapabilityNotifier::pendingStartKey, kStartMs);
        // Taken before resolving, because the test compares how far this counter moves and not its
        // absolute value.
        const int filesChanged = start.container->read(recordingFilesChangedProvider);

        const bool records = runTask(_resolveStandbyTest(*start.container, StandbyCapabilityNotifier::pendingStart(start.prefs)));
        EXPECT_EQ(records, tc.verdict == StandbyVerdict::records);
        EXPECT_EQ(start.capability(), (StandbyCapability{tc.verdict, tc.failedAttempts, true}));
        EXPECT_EQ(start.prefs.getString(QStringLiteral("standby_verdict")),
                  tc.verdict == StandbyVerdict::records ? QStringLiteral("records") : QStringLiteral("sleeps"));
        EXPECT_EQ(start.prefs.getInt(QStringLiteral("standby_failed_attempts")), tc.failedAttempts);
        EXPECT_EQ(start.prefs.getBool(QStringLiteral("standby_announce_pending")), true);
        EXPECT_EQ(start.storedPending(), 0);
        bool anyDeleted = false;
        for (const File &f : tc.files) {
            const QString name = QString::fromUtf8(f.name);
            EXPECT_EQ(QFile::exists(start.file(name + QStringLiteral(".ts"))), f.stays) << f.name;
            // Checks the table itself: a file may be listed as staying exactly when its name lacks
            // the marker.
            EXPECT_EQ(f.stays, !name.contains(marker)) << f.name;
            anyDeleted = anyDeleted || !f.stays;
        }
        // The counter rises by one per resolution, not per file: the cases that delete two files
        // also expect +1. With nothing deleted it does not move.
        EXPECT_EQ(start.container->read(recordingFilesChangedProvider), filesChanged + (anyDeleted ? 1 : 0))
            << "the library's list follows deleted check files";
    }
}

// A listing that fails, or leaves the folder out, resolves nothing: no file goes, no verdict
// is recorded and the check stays pending for the next start-up.
TEST(StandbyCheck, AListingThatFailsLeavesThePendingStart)
{
    // Both cases put something other than a usable folder at the path: a plain file, or a link
    // that can never be followed to an end.
    const struct
    {
        const char *name;
        std::function<void(const QString &folder)> breakFolder;
    } cases[] = {
        {"the folder's place taken by a file", [](const QString &folder) { writeFile(folder, 10, kStartMs); }},
        {"a folder that links to itself",
         [](const QString &folder) { ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(folder).constData()), 0); }},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        QTemporaryDir home;
        // Ten minutes after the start the check is long due, so only the failed listing can keep
        // it pending.
        Start start(home.path(), kStartMs + 600'000);
        tc.breakFolder(start.folder);
        start.prefs.setString(QStringLiteral("standby_verdict"), QStringLiteral("records"));
        start.prefs.setInt(StandbyCapabilityNotifier::pendingStartKey, kStartMs);

        EXPECT_ANY_THROW(start.evaluate());
        EXPECT_EQ(start.storedPending(), kStartMs);
        // A fail recorded by mistake would show here as sleeps, 1, true.
        EXPECT_EQ(start.capability(), (StandbyCapability{StandbyVerdict::records, 0, false}));
        // The key must be absent altogether, which also rules out a count of 0 having been
        // written.
        EXPECT_FALSE(start.prefs.contains(QStringLiteral("standby_failed_attempts")));
    }
}

} // namespace zv::test::standby_capability_test
