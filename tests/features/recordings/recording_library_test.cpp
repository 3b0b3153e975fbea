// The recordings library over the real recorder and a real folder: what it lists, the kept
// set, retention on files aged by the system's own touch, the adult filter and the labels.

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/recording_library.h"
#include "features/recordings/recordings_routes.h"
#include "state/active_content.h"
#include "state/parental/adult_filter.h"
#include "state/recording_lines.h"
#include "support/record_now_rig.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace zv::test::recording_library_test {

// Creates or empties the file and writes `bytes` copies of 0x47. The folder must exist already,
// since QFile makes no parent folders. A failed ASSERT returns from this helper but not from the
// test that called it: the test is marked failed and still runs on.
void makeFile(const QString &path, qint64 bytes = 188)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(QByteArray(bytes, '\x47'));
}

// Sets the file's modification time as the system's touch reads `when` ("11 days ago").
void age(const QString &path, const QString &when)
{
    // execute() answers the exit code of touch, or a negative number when it cannot be started, so
    // a system without the tool fails here rather than leaving a file with a fresh time. touch
    // creates a missing file, so a mistyped path would not be noticed.
    ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-d"), when, path}), 0) << qPrintable(path);
}

QStringList namesOf(const QList<Recording> &recordings)
{
    QStringList names;
    for (const Recording &r : recordings)
        names.append(r.name);
    return names;
}

// One start of the program: the real recorder over the folder, the library over it, in a
// container as the program has it. A later Start over the same home is the next start.
struct Start
{
    // The same service object is handed to the container and kept in `service`, so a test may act
    // through a provider and check the result directly on the service, or the other way round.
    // Tests that put files in the folder create it with mkpath first.
    Start(const QString &home, std::vector<Override> more = {})
        : prefs(home + QStringLiteral("/preferences.json"))
        , secure(std::make_unique<MemorySecureBackend>())
        , folder(home + QStringLiteral("/ZelvoView"))
        , rig(prefs, secure, clock, folder, {.spaceFrom = RigSpace::System})
        , service(std::make_shared<RecordingService>(rig.recorder(), prefs, clock))
    {
        std::vector<Override> overrides = rig.clockOverrides({
            recordingServiceProvider.overrideWithValue(std::shared_ptr<RecordingService>(service)),
            preferencesStoreProvider.overrideWithValue(&prefs),
        });
        for (Override &o : more)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    ~Start()
    {
        // The container goes first, so that its providers are gone before the recorder is disposed
        // of. The other members follow after this body, in reverse order of declaration.
        container.reset();
        runTask(rig.recorder().dispose());
    }

    QString file(const QString &name) const { return folder + u'/' + name; }
    QList<Recording> list() { return runTask(service->list()); }
    // Runs the sweep as the program does, through its provider, with the listener held until the
    // result is in. The provider sweeps once per start; tests that need several sweeps in one
    // start call sweepExpired() on the service instead.
    int sweep()
    {
        auto watching = container->listen(recordingRetentionSweepProvider, [](const AsyncValue<int> *, const AsyncValue<int> &) {});
        return runTask(container->read(recordingRetentionSweepProvider.future()));
    }

    // The wall clock, held still: the files are aged against the real time.
    FakeClock clock{QDateTime::currentMSecsSinceEpoch()};
    // The order of these members matters: the rig is built from the clock, the two stores and the
    // folder, and the service from the rig's recorder. Moving one of them below its user would
    // hand over an object not yet built.
    PreferencesStore prefs;
    SecureStore secure;
    QString folder;
    RecordNowRig rig;
    std::shared_ptr<RecordingService> service;
    std::unique_ptr<ProviderContainer> container;
};

TEST(RecordingLabels, StartStampSizeAndDaysLeft)
{
    // A time that no name below carries, so a start read from the name cannot be confused with the
    // fallback to the file's modification time.
    const QDateTime modified(QDate(2026, 1, 2), QTime(3, 4));
    struct StartCase
    {
        const char *name;
        QDateTime start;
    };
    // The stamp counts when it is a real date and time at the end of the name, with `_part3`
    // allowed after it. Month 13, 31 April, hour 24, minute 60 and a foreign tail each give the
    // modification time instead of a corrected or half-read date.
    const StartCase starts[] = {
        {"News_2025-03-05_2107", QDateTime(QDate(2025, 3, 5), QTime(21, 7))},
        {"News_2025-03-05_2107_part3", QDateTime(QDate(2025, 3, 5), QTime(21, 7))},
        {"News_2025-13-05_2107", modified},
        {"News_2025-04-31_2107", modified},
        {"News_2025-03-05_2407", modified},
        {"News_2025-03-05_2160", modified},
        {"News_2025-03-05_2107_extra", modified},
        {"News", modified},
    };
    for (const StartCase &c : starts) {
        const Recording r{QStringLiteral("/r/x.ts"), QString::fromUtf8(c.name), 0, modified};
        EXPECT_EQ(r.startedAt(), c.start) << c.name;
    }
    const Recording stamped{QStringLiteral("/r/x.ts"), QStringLiteral("News_2025-03-05_2107_part3"), 0, modified};
    // Day, month and a two-digit year: 2025-03-05 becomes 05-03-25. The part number does not show.
    EXPECT_EQ(stamped.stamp(), QStringLiteral("05-03-25 · 21:07"));

    struct SizeCase
    {
        qint64 bytes;
        const char *label;
    };
    // Units are powers of 1024. 1,572,864 bytes are 1.5 MB and round to 2. The switch to GB goes
    // by the byte count and not by the rounded label: one byte short of 1,073,741,824 still reads
    // "1024 MB", and the next byte gives "1.0 GB".
    const SizeCase sizes[] = {
        {0, "0 MB"}, {1'572'864, "2 MB"}, {1'073'741'823, "1024 MB"}, {1'073'741'824, "1.0 GB"}, {1'610'612'736, "1.5 GB"},
    };
    for (const SizeCase &c : sizes)
        EXPECT_EQ(recordingSizeLabel(c.bytes), QString::fromUtf8(c.label)) << c.bytes;

    const qint64 now = QDateTime(QDate(2026, 3, 20), QTime(12, 0)).toMSecsSinceEpoch();
    constexpr qint64 kHour = 3'600'000, kDay = 24 * kHour;
    struct DaysCase
    {
        const char *name;
        qint64 ago;
        int days;
    };
    // Ten days of 24 hours run from the modification time, and a partly used day is not cut off.
    // One second after recording the label still says 10; after 9 days and 1 hour 23 hours are
    // left, which count as 1. Past the limit the answer stays at 0 and does not turn negative.
    const DaysCase days[] = {
        {"just now", 1000, 10},
        {"9 days 1 hour ago", 9 * kDay + kHour, 1},
        {"a millisecond past the ten days", 10 * kDay + 1, 0},
        {"11 days ago", 11 * kDay, 0},
    };
    for (const DaysCase &c : days)
        EXPECT_EQ(daysUntilAutoDelete(QDateTime::fromMSecsSinceEpoch(now - c.ago), now), c.days) << c.name;
}

TEST(RecordingAdultNames, OnlyTheExactPrefixBeforeAStampHides)
{
    const QSet<QString> news{QStringLiteral("News")};
    struct Case
    {
        const char *name;
        bool hidden;
    };
    // The prefix must fill the whole name up to the stamp. "Newsnight" goes on after it, "Old
    // News" has words before it, and `_partial` is no part number, so these stay visible. The
    // suffix matches in capitals too, and may be absent.
    const Case cases[] = {
        {"News_2026-03-05_2107.ts", true},
        {"News_2026-03-05_2107_part2.ts", true},
        {"News_2026-03-05_2107.TS", true},
        {"News_2026-03-05_2107", true}, // the name as listed, ".ts" cut
        {"Newsnight_2026-03-05_2107.ts", false},
        {"News_extra.ts", false},
        {"Old News_2026-03-05_2107.ts", false},
        {"News_2026-03-05_2107_partial.ts", false},
        {"News.ts", false},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(stampedAdult(name, news), c.hidden) << c.name;
        // None of these names is adult by its words, so with the same prefixes both functions must
        // agree.
        EXPECT_EQ(isAdultRecordingFile(name, news), c.hidden) << c.name;
    }
    EXPECT_FALSE(stampedAdult(QStringLiteral("_2026-03-05_2107.ts"), {QString()})) << "an empty prefix hides nothing";
    // No prefixes are given here, so the stamp rule cannot be what hides this name.
    EXPECT_TRUE(isAdultRecordingFile(QStringLiteral("XXX Night_2026-03-05_2107"), {})) << "adult by its words";
}

TEST(RecordingAnswers, VolumesAndPostersReadOnlyWhatTheyShould)
{
    // Lets the cases below be written as bare braces, which become a map and then the QVariant
    // that the reader takes. The plain text "/media" skips it, to show that an answer that is not
    // a map gives no volume.
    const auto volume = [](QVariantMap m) { return recordingVolumeFrom(m); };
    EXPECT_FALSE(volume({{QStringLiteral("freeBytes"), 5}}));
    EXPECT_FALSE(volume({{QStringLiteral("path"), QString()}}));
    EXPECT_FALSE(volume({{QStringLiteral("path"), 7}}));
    EXPECT_FALSE(recordingVolumeFrom(QVariant(QStringLiteral("/media"))));
    // A fractional byte count is cut, not rounded: 12.9 gives 12. In the next case the missing
    // count becomes 0, and "true" as text does not pass for a bool, so the volume is not
    // removable. Without a path held as text there is no volume at all.
    EXPECT_EQ(volume({{QStringLiteral("path"), QStringLiteral("/v")}, {QStringLiteral("freeBytes"), 12.9}, {QStringLiteral("removable"), true}}),
              (RecordingVolume{QStringLiteral("/v"), 12, true}));
    EXPECT_EQ(volume({{QStringLiteral("path"), QStringLiteral("/v")}, {QStringLiteral("removable"), QStringLiteral("true")}}),
              (RecordingVolume{QStringLiteral("/v"), 0, false}));

    struct PosterCase
    {
        const char *name;
        QVariantMap answer;
        RecordingPoster poster;
        std::optional<QString> length;
    };
    const QString thumb = QStringLiteral("/t.jpg");
    // A length counts when it is a number above zero and below 24 hours. 2,527,000 ms are 42 × 60
    // + 7 seconds, hence "42m 07s"; 86,399,999 ms drop their seconds and read "23h 59m"; one
    // millisecond more is refused. Values of the wrong type are ignored, not converted, so "5000"
    // as text leaves the poster without a length.
    const PosterCase posters[] = {
        {"nothing", {}, {}, std::nullopt},
        {"thumb and 42 min 7 s", {{QStringLiteral("thumb"), thumb}, {QStringLiteral("durationMs"), 2'527'000}}, {thumb, 2'527'000},
         QStringLiteral("42m 07s")},
        {"just under a day", {{QStringLiteral("durationMs"), 86'399'999.0}}, {std::nullopt, 86'399'999}, QStringLiteral("23h 59m")},
        {"a whole day", {{QStringLiteral("durationMs"), 86'400'000}}, {}, std::nullopt},
        {"zero", {{QStringLiteral("durationMs"), 0}}, {}, std::nullopt},
        {"length as text, thumb as number", {{QStringLiteral("durationMs"), QStringLiteral("5000")}, {QStringLiteral("thumb"), 3}}, {},
         std::nullopt},
    };
    for (const PosterCase &c : posters) {
        const RecordingPoster read = recordingPosterFrom(c.answer);
        EXPECT_EQ(read, c.poster) << c.name;
        EXPECT_EQ(read.lengthLabel(), c.length) << c.name;
    }
}

TEST(RecordingWording, TheStorageTextsNameThisComputerAndItsVideosFolder)
{
    const QStringList keys{QStringLiteral("recording_room_body"),      QStringLiteral("recording_space_none"),
                           QStringLiteral("recording_no_space"),       QStringLiteral("recording_no_volume"),
                           QStringLiteral("recording_space_short"),    QStringLiteral("recording_space_needs"),
                           QStringLiteral("recording_low_space_body"), QStringLiteral("recording_low_space_body_full")};
    const RecordingTranslate english = [](const QString &key) { return AppStrings::translate(QStringLiteral("en"), key); };
    // Wraps the plain translator: the storage keys are looked up with `_pc` added, other keys go
    // through as they are. The loop takes a text equal to its own key as a missing translation, so
    // a new storage key needs its `_pc` text too.
    const RecordingTranslate wording = pcRecordingWording(english);
    for (const QString &key : keys) {
        EXPECT_EQ(recordingStorageKey(key), key + QStringLiteral("_pc"));
        const QString text = wording(key);
        EXPECT_NE(text, key + QStringLiteral("_pc")) << qPrintable(key) << " has no English text";
        EXPECT_TRUE(text.contains(QStringLiteral("this computer"))) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("Mac")) || text.contains(QStringLiteral("Movies"))) << qPrintable(text);
    }
    EXPECT_TRUE(wording(QStringLiteral("recording_room_body")).contains(QStringLiteral("the ZelvoView folder in your Videos folder")));
    EXPECT_EQ(recordingStorageKey(QStringLiteral("recording_started")), QStringLiteral("recording_started"));
    EXPECT_EQ(wording(QStringLiteral("recording_started")), QStringLiteral("Recording started"));
    EXPECT_EQ(desktopRecordingNeedsApp(), QStringLiteral("Recordings only run while this computer is awake and ZelvoView is open"));
    EXPECT_EQ(desktopRecordingNeedsAppTail(), QStringLiteral("keep this computer awake with ZelvoView open"));
}

TEST(RecordingLibrary, ListsTheTsFilesOfTheFolderNewestFirst)
{
    QTemporaryDir home;
    Start start(home.path());
    ASSERT_TRUE(QDir().mkpath(start.folder));
    // Written now, while b.TS is set back an hour, which fixes the expected order. c.mp4 is there
    // to be left out.
    makeFile(start.file(QStringLiteral("a.ts")), 1'572'864);
    makeFile(start.file(QStringLiteral("b.TS")));
    makeFile(start.file(QStringLiteral("c.mp4")));
    age(start.file(QStringLiteral("b.TS")), QStringLiteral("1 hour ago"));

    QList<Recording> listed = start.list();
    // Files are matched by suffix in either case, but just the lower-case ".ts" is cut from the
    // name, so the second one is listed as "b.TS".
    ASSERT_EQ(namesOf(listed), (QStringList{QStringLiteral("a"), QStringLiteral("b.TS")}));
    EXPECT_EQ(listed[0].path, start.file(QStringLiteral("a.ts")));
    EXPECT_EQ(listed[0].sizeLabel(), QStringLiteral("2 MB"));
    EXPECT_EQ(listed[1].modified, QFileInfo(start.file(QStringLiteral("b.TS"))).lastModified());

    // What is not a file of its own is passed over without losing the rest.
    ASSERT_TRUE(QDir().mkpath(start.file(QStringLiteral("folder.ts"))));
    // The target is never created, so this link leads nowhere and must be skipped, while the link
    // to outside.ts below counts as a recording.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("nowhere.ts")), start.file(QStringLiteral("dangling.ts"))));
    const QString outside = home.filePath(QStringLiteral("outside.ts"));
    makeFile(outside);
    ASSERT_TRUE(QFile::link(outside, start.file(QStringLiteral("linked.ts"))));
    // touch follows links, and the listing goes by the target's time: at 2 hours old, "linked"
    // comes after "b.TS" at 1 hour.
    age(outside, QStringLiteral("2 hours ago"));
    // The bytes ff fe are not valid UTF-8, so such a name cannot be made through a QString. The
    // file is therefore created with the system's own open().
    const QByteArray undecodable = QFile::encodeName(start.folder) + "/\xff\xfe.ts";
    const int fd = ::open(undecodable.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const RecordingListing again = runTask(start.service->listing());
    // `whole` tells whether the folder itself could be read. Skipped entries do not make the
    // listing partial.
    EXPECT_TRUE(again.whole);
    EXPECT_EQ(namesOf(again.recordings), (QStringList{QStringLiteral("a"), QStringLiteral("b.TS"), QStringLiteral("linked")}));
}

TEST(RecordingLibrary, TwoKeepsInOneTurnBothSurviveTheNextStart)
{
    QTemporaryDir home;
    {
        Start start(home.path());
        const std::shared_ptr<RecordingService> service = start.container->read(recordingServiceProvider);
        EXPECT_TRUE(runTask(start.container->read(keptRecordingsProvider.future())).isEmpty());
        // The four changes follow one another without a wait, so each has to build on the one
        // before. Were each to start from the set as last loaded, the later writes would drop
        // a.ts. The set goes {a}, {a, b}, {a, b, c} and back to {a, b}. The files are never
        // created: a kept entry is just a path.
        setRecordingKept(*start.container, start.file(QStringLiteral("a.ts")), true);
        setRecordingKept(*start.container, start.file(QStringLiteral("b.ts")), true);
        setRecordingKept(*start.container, start.file(QStringLiteral("c.ts")), true);
        setRecordingKept(*start.container, start.file(QStringLiteral("c.ts")), false);
        EXPECT_EQ(runTask(start.container->read(keptRecordingsProvider.future())),
                  (QSet<QString>{start.file(QStringLiteral("a.ts")), start.file(QStringLiteral("b.ts"))}));
    }
    // The block above has closed the first start, so this one has nothing but preferences.json to
    // know the kept paths from.
    Start next(home.path());
    EXPECT_EQ(next.service->keptPaths(), (QSet<QString>{next.file(QStringLiteral("a.ts")), next.file(QStringLiteral("b.ts"))}));
}

TEST(RecordingLibrary, AFolderThatCannotBeListedChangesNothingKept)
{
    QTemporaryDir home;
    Start start(home.path());
    ASSERT_TRUE(QDir().mkpath(start.folder));
    const QStringList names{QStringLiteral("one.ts"), QStringLiteral("two.ts")};
    for (const QString &name : names) {
        makeFile(start.file(name));
        age(start.file(name), QStringLiteral("11 days ago"));
    }
    // Just one of the two is kept, so either mistake would show below: a first run on the failed
    // listing would add two.ts, and a clean-up against an empty list would remove one.ts.
    start.service->setKept(start.file(QStringLiteral("one.ts")), true);

    // The folder's place taken by a file: the recorder has no volume to answer.
    ASSERT_TRUE(QDir(start.folder).removeRecursively());
    makeFile(start.folder);
    const RecordingListing failed = runTask(start.service->listing());
    EXPECT_FALSE(failed.whole);
    EXPECT_TRUE(failed.recordings.isEmpty());
    EXPECT_EQ(runTask(start.service->sweepExpired()), 0);
    EXPECT_EQ(start.service->keptPaths(), QSet<QString>{start.file(QStringLiteral("one.ts"))});
    EXPECT_NE(start.prefs.getBool(QStringLiteral("rec_retention_grandfathered_v1")), true)
        << "the first run waits for a listing that worked";

    // Back in place, the first run that sees them keeps both.
    ASSERT_TRUE(QFile::remove(start.folder));
    ASSERT_TRUE(QDir().mkpath(start.folder));
    for (const QString &name : names) {
        makeFile(start.file(name));
        age(start.file(name), QStringLiteral("11 days ago"));
    }
    // Both files are 11 days old and past the limit, yet nothing is deleted: the first run that
    // can read the folder adds what it finds to the kept set.
    EXPECT_EQ(runTask(start.service->sweepExpired()), 0);
    EXPECT_EQ(start.service->keptPaths(), (QSet<QString>{start.file(names[0]), start.file(names[1])}));
}

TEST(RecordingRetention, FirstRunKeepsEverythingAndLaterStartsDeleteOnlyWhatIsDue)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("ZelvoView"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList firstFive;
    for (int i = 1; i <= 5; ++i) {
        // arg() replaces both places of %1, so i = 3 gives old3_2026-01-03_2100.ts.
        firstFive.append(folder + QStringLiteral("/old%1_2026-01-0%1_2100.ts").arg(i));
        makeFile(firstFive.last());
        age(firstFive.last(), QStringLiteral("11 days ago"));
    }
    {
        Start start(home.path());
        EXPECT_EQ(start.sweep(), 0);
        EXPECT_EQ(start.service->keptPaths(), QSet<QString>(firstFive.begin(), firstFive.end()));
        for (const QString &path : firstFive)
            EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);

        // Once per start: a file due now waits for the next one.
        makeFile(start.file(QStringLiteral("due.ts")));
        age(start.file(QStringLiteral("due.ts")), QStringLiteral("11 days ago"));
        // Invalidating the service provider must not allow a second sweep in the same start:
        // due.ts is past its time and still stays.
        start.container->invalidate(recordingServiceProvider);
        EXPECT_EQ(start.sweep(), 0);
        EXPECT_TRUE(QFileInfo::exists(start.file(QStringLiteral("due.ts"))));
    }

    // The first run is behind it, as the preferences file remembers, so this start really deletes.
    // due.ts was added after that run and is not in the kept set; mine.ts is just as old but kept
    // by hand, and recent.ts has a day left.
    Start next(home.path());
    makeFile(next.file(QStringLiteral("mine.ts")));
    age(next.file(QStringLiteral("mine.ts")), QStringLiteral("11 days ago"));
    next.service->setKept(next.file(QStringLiteral("mine.ts")), true);
    makeFile(next.file(QStringLiteral("recent.ts")));
    age(next.file(QStringLiteral("recent.ts")), QStringLiteral("9 days ago"));
    // Read before the sweep, so its next reading shows that the sweep asked for one.
    auto listening = next.container->listen(recordingsProvider, [](const AsyncValue<QList<Recording>> *, const AsyncValue<QList<Recording>> &) {});
    // Five old files, due.ts, mine.ts and recent.ts make 8; the sweep takes due.ts and leaves 7.
    EXPECT_EQ(runTask(next.container->read(recordingsProvider.future())).size(), 8);

    EXPECT_EQ(next.sweep(), 1);
    EXPECT_FALSE(QFileInfo::exists(next.file(QStringLiteral("due.ts"))));
    for (const QString &path : firstFive + QStringList{next.file(QStringLiteral("mine.ts")), next.file(QStringLiteral("recent.ts"))})
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_EQ(runTask(next.container->read(recordingsProvider.future())).size(), 7);
}

TEST(RecordingRetention, KeptPathsOfGoneFilesGoOnlyWhenTheRelistingShowsOthers)
{
    QTemporaryDir home;
    Start start(home.path());
    ASSERT_TRUE(QDir().mkpath(start.folder));
    // Marks the first run as done. Otherwise the sweep below would add x.ts to the kept set
    // instead of deleting it.
    start.prefs.setBool(QStringLiteral("rec_retention_grandfathered_v1"), true);
    const QString gone = start.file(QStringLiteral("gone.ts"));
    start.service->setKept(gone, true);

    // The only file goes: an empty folder says nothing of the kept paths.
    makeFile(start.file(QStringLiteral("x.ts")));
    age(start.file(QStringLiteral("x.ts")), QStringLiteral("11 days ago"));
    // x.ts was the last file, so the listing after the deletion is empty. An empty list is not
    // taken as proof that gone.ts is gone, and its entry stays.
    EXPECT_EQ(runTask(start.service->sweepExpired()), 1);
    EXPECT_EQ(start.service->keptPaths(), QSet<QString>{gone});

    // With a file left in the folder the relisting shows what is gone.
    makeFile(start.file(QStringLiteral("kept.ts")));
    start.service->setKept(start.file(QStringLiteral("kept.ts")), true);
    makeFile(start.file(QStringLiteral("y.ts")));
    age(start.file(QStringLiteral("y.ts")), QStringLiteral("11 days ago"));
    // Now kept.ts is still listed after y.ts is deleted, so the kept set is compared with the
    // folder and gone.ts, which never had a file, is dropped.
    EXPECT_EQ(runTask(start.service->sweepExpired()), 1);
    EXPECT_EQ(start.service->keptPaths(), QSet<QString>{start.file(QStringLiteral("kept.ts"))});
}

TEST(RecordingsProvider, HidesAdultRecordingsWhileLockedAndFollowsTheFiles)
{
    for (const AdultVisibility visibility : {AdultVisibility::hidden, AdultVisibility::visible}) {
        QTemporaryDir home;
        {
            // The prefixes have to be in the file before Start opens its own store over it, so
            // this one is closed at the end of the block.
            PreferencesStore seed(home.filePath(QStringLiteral("preferences.json")));
            seed.setStringList(QStringLiteral("adult_recording_prefixes"), {QStringLiteral("News")});
        }
        Start start(home.path(), {adultVisibilityProvider.overrideWithValue(visibility)});
        ASSERT_TRUE(QDir().mkpath(start.folder));
        makeFile(start.file(QStringLiteral("News_2026-03-05_2107.ts")));
        makeFile(start.file(QStringLiteral("Newsnight_2026-03-05_2107.ts")));
        auto listening = start.container->listen(recordingsProvider, [](const AsyncValue<QList<Recording>> *, const AsyncValue<QList<Recording>> &) {});
        const QStringList expected = visibility == AdultVisibility::hidden
                                         ? QStringList{QStringLiteral("Newsnight_2026-03-05_2107")}
                                         : QStringList{QStringLiteral("News_2026-03-05_2107"), QStringLiteral("Newsnight_2026-03-05_2107")};
        QStringList names = namesOf(runTask(start.container->read(recordingsProvider.future())));
        // The two files are written moments apart, so their order by time is not dependable.
        // Sorted, "News_" comes before "Newsnight", because the underscore precedes small letters.
        names.sort();
        EXPECT_EQ(names, expected);

        // A record-now that stopped has the list read again.
        makeFile(start.file(QStringLiteral("Film_2026-03-05_2200.ts")));
        // The new value makes the provider read the folder again. The last check shows that the
        // adult filter applies to this second reading as well.
        start.container->set(recordingFilesChangedProvider, 1);
        names = namesOf(runTask(start.container->read(recordingsProvider.future())));
        EXPECT_TRUE(names.contains(QStringLiteral("Film_2026-03-05_2200"))) << qPrintable(names.join(u','));
        EXPECT_EQ(names.contains(QStringLiteral("News_2026-03-05_2107")), visibility == AdultVisibility::visible);
    }
}

// Appends n for an empty poster and -n for any other, so one list shows both the order of the
// answers and what they were. The service and the list are taken by reference and must outlive the
// task.
QCoro::Task<void> posterInto(RecordingService &service, QList<int> &order, int n)
{
    const RecordingPoster poster = co_await service.poster();
    order.append(poster.isEmpty() ? n : -n);
}

TEST(RecordingPosterProvider, LookupsRunInTurnAndAnswerTheRecordersEmptyPoster)
{
    QTemporaryDir home;
    Start start(home.path());
    QList<int> order;
    // A QCoro task starts running when it is called, so all three lookups are under way before any
    // is awaited. The order 1, 2, 3 then shows that they are answered in turn.
    auto first = posterInto(*start.service, order, 1);
    auto second = posterInto(*start.service, order, 2);
    auto third = posterInto(*start.service, order, 3);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
    auto listening = start.container->listen(recordingPosterProvider(QStringLiteral("/r/a.ts")),
                                             [](const AsyncValue<RecordingPoster> *, const AsyncValue<RecordingPoster> &) {});
    EXPECT_TRUE(runTask(start.container->read(recordingPosterProvider(QStringLiteral("/r/a.ts")).future())).isEmpty());
}

} // namespace zv::test::recording_library_test
