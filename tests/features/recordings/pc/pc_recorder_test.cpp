// The recorder on a fake clock, with real captures of live channels over loopback into a temp
// folder: which bookings start when, who gets a provider line, what a restart continues or
// drops, what quitting keeps, and the guards on its answers and deletions.

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_paths.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/pc/pc_schedule_store.h"
#include "support/category_log.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace zv::test::pc_recorder_test {

constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 3'600'000;

// Local time on one fixed day. File names are built from local time too, so the tests hold in
// whatever zone they run.
qint64 at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute, second)).toMSecsSinceEpoch();
}

// A task that is finished at once, for a callback that has to return something to await.
QCoro::Task<void> nothingToWaitFor()
{
    co_return;
}

// Made on first use and then shared by the tests of this program. Tests that capture check ok()
// first, because without the file there is nothing to serve.
const TestMedia::ConstantRateTs &stream()
{
    static const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(1'000'000, 20);
    return ts;
}

// Real bytes arrive in real time while the tests move the fake clock by hours: no time limit of
// a connection may run out on the way.
PcRecorderLimits patientLimits()
{
    PcRecorderLimits limits;
    limits.connectTimeout = limits.readTimeout = std::chrono::hours(24);
    return limits;
}

// A recorder over a real preferences file and an in-memory keychain, recording from the
// channels of one stand-in server into a temp folder, on a clock that starts at `startMs`.
struct Scene
{
    // The callbacks hold `this` and read `folder` and `space` when they are called, so a test can
    // change either one midway, but a Scene must stay where it was built. The fallback has no
    // answer of its own, so an empty `space` leaves the free room unknown.
    explicit Scene(qint64 startMs, PcRecorderLimits limits = patientLimits())
        : clock(startMs)
        , prefs(dir.filePath(QStringLiteral("preferences.json")))
        , secure(std::make_unique<MemorySecureBackend>())
        , folder(dir.filePath(QStringLiteral("Videos/ZelvoView")))
    {
        setup.limits = limits;
        setup.folder = [this] { return std::optional<QString>(folder); };
        setup.spaceDirect = [this](const QString &) { return space; };
        setup.spaceFallback = [this](QString) -> QCoro::Task<std::optional<PcDiskSpace>> { co_return std::nullopt; };
    }

    // Captures still running must be ended and awaited while the clock, the stores and the server
    // are alive. A test may have disposed of the recorder already, or may have stopped before
    // make() created one.
    ~Scene()
    {
        if (recorder)
            runTask(recorder->dispose());
    }

    // Creates the recorder but does not start it on stored bookings; that is what init() does,
    // where a test calls it.
    PcRecorder &make()
    {
        recorder = std::make_unique<PcRecorder>(prefs, secure, clock,
                                                [this](bool on) {
                                                    // The callback is no coroutine itself, so the
                                                    // request is noted at the moment of the call,
                                                    // whether or not the task is awaited.
                                                    awake.append(on);
                                                    return nothingToWaitFor();
                                                },
                                                setup);
        return *recorder;
    }

    // The stream is sent at its own bit rate, as a live channel would. Each path is registered
    // with the server once, and a later call with the same name just returns the same address.
    QString channel(const QString &name)
    {
        StandInChannel live;
        live.file = stream().file;
        live.pacedBytesPerSecond = stream().bytesPerSecond;
        const QString path = QStringLiteral("/live/") + name + QStringLiteral(".ts");
        if (!served.contains(path))
            serveLive(server, path, live);
        served.insert(path);
        return server.url(path).toString();
    }

    // Also puts a channel on the server, named after the identifier, so a row can be recorded
    // without further preparation and different identifiers use different channels.
    PcRecordingRow row(qint64 id, qint64 startMs, qint64 durationMs, const QString &playlist, QString title = {})
    {
        return PcRecordingRow{id,
                              title.isEmpty() ? QStringLiteral("Show %1").arg(id) : title,
                              channel(QStringLiteral("ch%1").arg(id)),
                              startMs,
                              durationMs,
                              QStringLiteral("101"),
                              playlist};
    }

    // Stores bookings as an earlier run of the program left them.
    void stored(const QList<PcRecordingRow> &rows)
    {
        // Goes through a store of its own over the same preferences and keychain, so the recorder
        // first learns of these rows when it loads them in init().
        PcScheduleStore store(prefs, secure);
        for (const PcRecordingRow &r : rows)
            runTask(store.put(r));
    }

    // Needs make() first. An empty result means the booking was refused.
    std::optional<QVariantMap> book(const PcRecordingRow &r)
    {
        QVariantMap map = r.toMap();
        return runTask(recorder->schedule(map));
    }

    // Computed with the recorder's own naming from title and start minute, so two rows that share
    // both would share the file.
    QString file(const PcRecordingRow &r) const { return pcPartPath(folder, r.title, r.startAtMs, 0); }

    // Waits in real time for more bytes. A file that does not exist yet has size 0, so this also
    // waits for a capture's first bytes. Each look takes a new QFileInfo, because an old one would
    // repeat its cached size.
    bool grows(const PcRecordingRow &r)
    {
        const QString path = file(r);
        const qint64 before = QFileInfo(path).size();
        return waitUntil([&] { return QFileInfo(path).size() > before; });
    }

    // Asks the recorder and not the store, so it needs make() first.
    QList<qint64> storedIds()
    {
        QList<qint64> ids;
        for (const QVariantMap &m : runTask(recorder->list()))
            ids.append(m.value(QStringLiteral("id")).toLongLong());
        return ids;
    }

    // Jumps to a time of day given in milliseconds; a target equal to the present time moves
    // nothing. Callers must not pass an earlier time.
    void advanceTo(qint64 wallMs) { clock.advanceMs(wallMs - clock.nowMs()); }

    // Compares whole lines. The prefix variant below is for lines that go on with a value the test
    // cannot know, such as a saved size.
    bool logged(const QString &line) const { return lines.lines().contains(QStringLiteral("PC-REC: ") + line); }
    bool loggedPrefix(const QString &start) const
    {
        const QStringList all = lines.lines();
        return std::any_of(all.begin(), all.end(), [&](const QString &l) { return l.startsWith(QStringLiteral("PC-REC: ") + start); });
    }
    std::string log() const { return lines.lines().join(u'\n').toStdString(); }

    StandInServer server;
    QSet<QString> served;
    QTemporaryDir dir;
    FakeClock clock;
    PreferencesStore prefs;
    SecureStore secure;
    QString folder;
    // Plenty of room by default: 1 << 40 bytes is 1 TiB. Tests lower the first number to just
    // under what a start needs, or empty the optional to make the room unknown.
    std::optional<PcDiskSpace> space = PcDiskSpace{1LL << 40, 1LL << 41};
    PcRecorderSetup setup;
    // Notes the requests in order, so {true, false} means one unbroken stretch awake and {true}
    // one that has not ended yet.
    QList<bool> awake;
    CategoryLog lines{"zv.recordings.pc"};
    // Declared last so that it is destroyed first, before the clock, the stores and the server it
    // works with.
    std::unique_ptr<PcRecorder> recorder;
};

struct LateCase
{
    const char *name;
    qint64 startedAt;
    bool records;
};

class PcRecorderRestart : public ::testing::TestWithParam<LateCase>
{
};

// A booking for 20:00 to 21:00 and the program started at some time after 20:00.
TEST_P(PcRecorderRestart, AStartUpAfterTheStartRecordsOnlyWithinFiveMinutes)
{
    ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
    const LateCase &c = GetParam();
    Scene scene(c.startedAt);
    const PcRecordingRow booking = scene.row(1'772'730'000, at(20, 0), kHour, QStringLiteral("pl-1"));
    scene.stored({booking});

    PcRecorder &recorder = scene.make();
    // The decision about late bookings falls in here. At 20:04 the booking is four minutes late
    // and is recorded for the rest of its window; at 20:06 it is given up, taken out of the store
    // and leaves no file.
    runTask(recorder.init());

    const QString id = QStringLiteral("#") + QString::number(booking.id);
    if (c.records) {
        EXPECT_TRUE(scene.logged(QStringLiteral("late start for ") + id + QStringLiteral(", window still open"))) << scene.log();
        EXPECT_EQ(recorder.runningCount(), 1);
        EXPECT_TRUE(scene.grows(booking));
        // A booking stays stored while it records, which lets another start-up find it again.
        EXPECT_EQ(scene.storedIds(), QList<qint64>{booking.id});
    } else {
        EXPECT_TRUE(scene.logged(id + QStringLiteral(" missed — ZelvoView was not running when it was due"))) << scene.log();
        EXPECT_EQ(recorder.runningCount(), 0);
        EXPECT_TRUE(scene.storedIds().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(scene.file(booking)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PcRecorderRestart,
                         ::testing::Values(LateCase{"at2004", at(20, 4), true}, LateCase{"at2006", at(20, 6), false}),
                         [](const auto &info) { return std::string(info.param.name); });

// One way for a second booking to meet the first: when it starts, which playlist it uses and what
// should come of it.
struct LineCase
{
    const char *name;
    qint64 secondStart;
    QString secondPlaylist;
    // What the second booking does at its start: begins beside the first, takes over from
    // the first, waits for the first to finish, or never records.
    enum { together, follows, queued, blocked } outcome;
};

class PcRecorderLines : public ::testing::TestWithParam<LineCase>
{
};

// The first booking records 20:00 to 21:00 on "pl-1"; the second wants a line from its start.
TEST_P(PcRecorderLines, OneCapturePerProviderLine)
{
    ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
    const LineCase &c = GetParam();
    Scene scene(at(19, 59));
    PcRecorder &recorder = scene.make();
    const PcRecordingRow first = scene.row(1001, at(20, 0), kHour, QStringLiteral("pl-1"));
    const PcRecordingRow second = scene.row(1002, c.secondStart, kHour, c.secondPlaylist);
    // Both are booked at 19:59, before either is due, so the outcome is decided by the clock
    // reaching their starts and not by the order of the calls.
    ASSERT_TRUE(scene.book(first));
    ASSERT_TRUE(scene.book(second));
    const QString secondBegan = QStringLiteral("#1002: recording \"Show 1002\"");
    // Matches only the beginning, since the line goes on with the amount saved.
    const auto firstDone = [&] { return scene.loggedPrefix(QStringLiteral("#1001: done — saved, ")); };

    scene.advanceTo(at(20, 0));
    ASSERT_TRUE(scene.logged(QStringLiteral("#1001: recording \"Show 1001\""))) << scene.log();
    ASSERT_TRUE(scene.grows(first));

    // The clock jumps straight to the second start, and the outcome is read before the first
    // window is moved past its end.
    scene.advanceTo(c.secondStart);
    switch (c.outcome) {
    case LineCase::together:
        EXPECT_TRUE(scene.logged(secondBegan)) << scene.log();
        EXPECT_EQ(recorder.runningCount(), 2);
        EXPECT_TRUE(scene.grows(second));
        EXPECT_TRUE(scene.grows(first));
        break;
    // The first window ends at the very moment the second begins. The new capture is announced
    // right away, while the old one may still be finishing its file, so only its closing line has
    // to be waited for.
    case LineCase::follows:
        EXPECT_TRUE(scene.logged(secondBegan)) << scene.log();
        EXPECT_TRUE(waitUntil(firstDone)) << scene.log();
        break;
    case LineCase::queued:
        EXPECT_FALSE(scene.logged(secondBegan)) << scene.log();
        EXPECT_TRUE(scene.logged(QStringLiteral("sequential handoff: #1002 queued after #1001"))) << scene.log();
        break;
    case LineCase::blocked:
        EXPECT_FALSE(scene.logged(secondBegan)) << scene.log();
        EXPECT_TRUE(scene.logged(QStringLiteral("overlap on the same line: #1001 is recording; can't also record #1002")))
            << scene.log();
        break;
    }

    // The first one's window ends.
    scene.advanceTo(std::max(at(21, 0), c.secondStart));
    ASSERT_TRUE(waitUntil(firstDone)) << scene.log();
    if (c.outcome == LineCase::blocked) {
        // One minute more shows that a blocked booking is dropped for good and not merely waiting
        // for the line.
        scene.advanceTo(at(21, 1));
        EXPECT_FALSE(scene.logged(secondBegan)) << scene.log();
        EXPECT_FALSE(QFileInfo::exists(scene.file(second)));
        EXPECT_EQ(recorder.runningCount(), 0);
        EXPECT_EQ(scene.awake, (QList<bool>{true, false}));
    } else {
        // Both conditions are needed: the second may have begun long before, as with another
        // playlist, and the count falls to 1 only when the first is completely finished.
        ASSERT_TRUE(waitUntil([&] { return scene.logged(secondBegan) && recorder.runningCount() == 1; })) << scene.log();
        EXPECT_TRUE(scene.grows(second));
        // One request to stay awake covers captures that follow each other.
        EXPECT_EQ(scene.awake, QList<bool>{true});
    }
    EXPECT_FALSE(scene.storedIds().contains(first.id));
}

// Against a first window ending at 21:00, a start at 20:59:30 overlaps by 30 s and waits its turn,
// while 20:58 overlaps by two minutes and is refused. A blank playlist cannot be shown to be a
// different line, so it is treated as if it were the busy one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcRecorderLines,
    ::testing::Values(LineCase{"backToBack", at(21, 0), QStringLiteral("pl-1"), LineCase::follows},
                      LineCase{"thirtySecondsEarly", at(20, 59, 30), QStringLiteral("pl-1"), LineCase::queued},
                      LineCase{"twoMinutesEarly", at(20, 58), QStringLiteral("pl-1"), LineCase::blocked},
                      LineCase{"anotherPlaylist", at(20, 30), QStringLiteral("pl-2"), LineCase::together},
                      LineCase{"unknownPlaylist", at(20, 30), QStringLiteral(" "), LineCase::blocked}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PcRecorder, QuittingEndsEveryCapturePromptlyAndKeepsTheirBookings)
{
    ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
    Scene scene(at(20, 0));
    PcRecorder &recorder = scene.make();
    const PcRecordingRow a = scene.row(2001, at(20, 0), kHour, QStringLiteral("pl-1"));
    const PcRecordingRow b = scene.row(2002, at(20, 0), kHour, QStringLiteral("pl-2"));
    ASSERT_TRUE(scene.book(a));
    ASSERT_TRUE(scene.book(b));
    // Both bookings are due at the moment they are made, so they record without the clock moving;
    // different playlists let them run side by side.
    ASSERT_EQ(recorder.runningCount(), 2);
    ASSERT_TRUE(scene.grows(a));
    ASSERT_TRUE(scene.grows(b));

    // Not a moment of the fake clock passes: both runs end because they were stopped, not by
    // the 5 s bound.
    runTask(recorder.dispose());
    EXPECT_EQ(recorder.runningCount(), 0);
    EXPECT_EQ(scene.awake, (QList<bool>{true, false}));
    EXPECT_TRUE(scene.loggedPrefix(QStringLiteral("#2001: done — saved, "))) << scene.log();
    EXPECT_TRUE(scene.loggedPrefix(QStringLiteral("#2002: done — saved, "))) << scene.log();
    const qint64 size = QFileInfo(scene.file(a)).size();
    // Lets real time pass so that a late write would have a chance to show before the size is read
    // again.
    spin(300);
    EXPECT_EQ(QFileInfo(scene.file(a)).size(), size) << "nothing writes after the quit";

    // Reads the bookings back through a separate store, so the check rests on what was persisted
    // and not on what the recorder remembers.
    PcScheduleStore reread(scene.prefs, scene.secure);
    reread.load();
    QList<qint64> kept;
    for (const PcRecordingRow &r : reread.all())
        kept.append(r.id);
    EXPECT_EQ(kept, (QList<qint64>{2001, 2002}));

    // The next start within five minutes continues the same files.
    scene.clock.advanceMs(2 * kMinute);
    // The same recorder can be started again after dispose(). It is now 20:02, two minutes after
    // the start, so both bookings are still taken up, and the continuing line must give exactly
    // the size measured after the quit.
    runTask(recorder.init());
    EXPECT_EQ(recorder.runningCount(), 2);
    EXPECT_TRUE(scene.logged(QStringLiteral("#2001: continuing ") + QString::number(size) + QStringLiteral(" B already in part 1")))
        << scene.log();
    EXPECT_TRUE(scene.grows(a));
}

TEST(PcRecorder, ABookingWhoseAddressCannotBeReadIsDroppedAsFailed)
{
    ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
    Scene scene(at(20, 1));
    const PcRecordingRow booking = scene.row(3001, at(20, 0), kHour, QStringLiteral("pl-1"));
    scene.stored({booking});
    // Removes only the address from the keychain. The booking itself stays in the preferences, so
    // the recorder finds a row it cannot record.
    runTask(scene.secure.remove(PcScheduleStore::urlKey(booking.id)));

    PcRecorder &recorder = scene.make();
    runTask(recorder.init());
    // The closing line comes last, so once it is there the reason and the removal from the store
    // can be checked without further waiting.
    ASSERT_TRUE(waitUntil([&] { return scene.logged(QStringLiteral("#3001: done — failed, 0 MB")); })) << scene.log();
    EXPECT_TRUE(scene.logged(QStringLiteral("#3001: its stream address cannot be read — not recording")));
    EXPECT_TRUE(scene.storedIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(scene.file(booking)));
}

TEST(PcRecorder, BookingsGetIdentifiersOfTheirOwn)
{
    Scene scene(at(20, 0));
    scene.make();
    // Lies two hours ahead, so nothing is captured and only the bookkeeping is tested.
    const PcRecordingRow later = scene.row(4001, at(22, 0), kHour, QStringLiteral("pl-1"));

    const auto once = scene.book(later);
    // Repeating an identical booking gives back the one already stored and adds no second row.
    const auto twice = scene.book(later);
    ASSERT_TRUE(once && twice);
    EXPECT_EQ(once->value(QStringLiteral("id")).toLongLong(), 4001);
    EXPECT_EQ(twice->value(QStringLiteral("id")).toLongLong(), 4001);
    EXPECT_EQ(once->value(QStringLiteral("url")).toString(), QString()) << "answers never carry the address";

    // The same identifier with a different title is a different booking, so it gets the next free
    // number, 4002, and the first one is kept.
    PcRecordingRow renamed = later;
    renamed.title = QStringLiteral("Another title");
    const auto moved = scene.book(renamed);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->value(QStringLiteral("id")).toLongLong(), 4002);
    EXPECT_EQ(scene.storedIds(), (QList<qint64>{4001, 4002}));

    // An empty address and a start that is no number are both refused, with an empty result and
    // not an exception.
    QVariantMap noUrl = later.toMap();
    noUrl.insert(QStringLiteral("url"), QString());
    QVariantMap noStart = later.toMap();
    noStart.insert(QStringLiteral("startAtMs"), QStringLiteral("soon"));
    EXPECT_FALSE(runTask(scene.recorder->schedule(noUrl)));
    EXPECT_FALSE(runTask(scene.recorder->schedule(noStart)));
}

TEST(PcRecorder, RecordNowTakesAFreeLineAndAJustStoppedOneAgain)
{
    ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
    Scene scene(at(20, 0));
    PcRecorder &recorder = scene.make();
    // The title also names the channel, so "First" asked for twice means the same stream.
    const auto now = [&](const QString &playlist, const QString &title) {
        return runTask(recorder.recordNow({{QStringLiteral("url"), scene.channel(title)},
                                           {QStringLiteral("title"), title},
                                           {QStringLiteral("playlistId"), playlist}}));
    };

    const auto first = now(QStringLiteral("pl-1"), QStringLiteral("First"));
    const auto second = now(QStringLiteral("pl-2"), QStringLiteral("Second"));
    ASSERT_TRUE(first && second) << scene.log();
    const qint64 firstId = first->value(QStringLiteral("id")).toLongLong();
    // The identifier is the start time in whole seconds. The clock has not moved for the second
    // request, so that one takes the next number up.
    EXPECT_EQ(firstId, at(20, 0) / 1000);
    EXPECT_EQ(second->value(QStringLiteral("id")).toLongLong(), firstId + 1) << "the same second, another id";
    // No duration was passed in, so this is the length a recording gets by default.
    EXPECT_EQ(first->value(QStringLiteral("durationMs")).toLongLong(), 6 * kHour);
    EXPECT_EQ(first->value(QStringLiteral("path")).toString(), pcPartPath(scene.folder, QStringLiteral("First"), at(20, 0), 0));
    EXPECT_EQ(recorder.runningCount(), 2);

    // The line of pl-1 is still taken by the first recording, and a request for now is refused and
    // not queued.
    EXPECT_FALSE(now(QStringLiteral("pl-1"), QStringLiteral("Third")));
    EXPECT_TRUE(scene.logged(QStringLiteral("record-now refused: #%1 is already recording on that line").arg(firstId)));

    // Stopped, and at once started again on the same line into the same file.
    EXPECT_TRUE(runTask(recorder.stopNow(firstId)));
    const auto again = now(QStringLiteral("pl-1"), QStringLiteral("First"));
    ASSERT_TRUE(again) << scene.log();
    // Title and start minute are unchanged, so the path is the same, yet the recording is a new
    // one with its own identifier.
    EXPECT_EQ(again->value(QStringLiteral("path")), first->value(QStringLiteral("path")));
    EXPECT_NE(again->value(QStringLiteral("id")), first->value(QStringLiteral("id")));

    // The stopped recording no longer counts: what runs is "Second" and the restarted "First". The
    // single-answer call returns the head of this same list.
    const QList<QVariantMap> running = runTask(recorder.runningRecordNows());
    ASSERT_EQ(running.size(), 2);
    EXPECT_TRUE(running.first().contains(QStringLiteral("path")));
    EXPECT_EQ(runTask(recorder.runningRecordNow()), running.first());

    // One byte less than a start needs, so the refusal comes from the free space alone; pl-3 is an
    // unused line.
    scene.space = PcDiskSpace{recorder.limits().startNeedsBytes() - 1, 1LL << 41};
    scene.clock.advanceMs(6'000); // past the probe's cache
    EXPECT_FALSE(now(QStringLiteral("pl-3"), QStringLiteral("Fourth")));
    EXPECT_TRUE(scene.logged(QStringLiteral("record-now refused: not enough free space")));
}

TEST(PcRecorder, TargetVolumesAndDeletionsStayInTheFolder)
{
    ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
    Scene scene(at(20, 0));
    PcRecorder &recorder = scene.make();

    scene.space.reset(); // unknown: enough
    const auto target = runTask(recorder.target());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->value(QStringLiteral("path")).toString(), scene.folder);
    // With no measurement to go by, the answer carries 1 << 40 bytes, and the volume below reports
    // the same figure as its total.
    EXPECT_EQ(target->value(QStringLiteral("freeBytes")).toLongLong(), 1'099'511'627'776);
    EXPECT_EQ(target->value(QStringLiteral("removable")).toBool(), false);
    const QList<QVariantMap> volumes = runTask(recorder.recordingVolumes());
    ASSERT_EQ(volumes.size(), 1);
    EXPECT_EQ(volumes.first().value(QStringLiteral("label")).toString(), QStringLiteral("This computer"));
    EXPECT_EQ(volumes.first().value(QStringLiteral("totalBytes")).toLongLong(), 1'099'511'627'776);

    const PcRecordingRow running = scene.row(5001, at(20, 0), kHour, QStringLiteral("pl-1"));
    ASSERT_TRUE(scene.book(running));
    ASSERT_TRUE(scene.grows(running));
    // Puts a small file in place, with its folder if needed. The result of mkpath() is not checked
    // because opening the file would then fail anyway.
    const auto make = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("ts") == 2;
    };
    // Three files with the same name, so only their place decides: directly in the folder, one
    // level below it, and beside it.
    const QString done = scene.folder + QStringLiteral("/Old show_2026-03-01_2000.ts");
    const QString nested = scene.folder + QStringLiteral("/sub/Old show_2026-03-01_2000.ts");
    const QString outside = scene.dir.filePath(QStringLiteral("Videos/Old show_2026-03-01_2000.ts"));
    for (const QString &path : {done, nested, outside})
        ASSERT_TRUE(make(path));

    // Refused although the file lies directly in the folder, because the recorder is still writing
    // to it.
    EXPECT_FALSE(runTask(recorder.deleteFile(scene.file(running)))) << "a capture writes it";
    EXPECT_FALSE(runTask(recorder.deleteFile(nested)));
    EXPECT_FALSE(runTask(recorder.deleteFile(outside)));
    EXPECT_TRUE(scene.logged(QStringLiteral("refused to delete a file outside the recordings folder")));
    EXPECT_TRUE(runTask(recorder.deleteFile(done)));
    // The second attempt finds nothing to delete and answers false, so true means that a file was
    // really removed.
    EXPECT_FALSE(runTask(recorder.deleteFile(done))) << "already gone";
    EXPECT_TRUE(QFileInfo::exists(scene.file(running)));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(done));

    scene.space = PcDiskSpace{recorder.limits().startNeedsBytes() - 1, 1LL << 41};
    // Moves past the cached space reading, as in the test above; without it the earlier answer
    // could still be used.
    scene.clock.advanceMs(6'000);
    // A target is offered only where a recording could start, while the list of volumes does not
    // depend on the free room.
    EXPECT_FALSE(runTask(recorder.target())) << "too little room";
    EXPECT_EQ(runTask(recorder.recordingVolumes()).size(), 1) << "the volume is still listed";
}

TEST(PcRecorder, WithoutAFolderNothingRecords)
{
    Scene scene(at(20, 0));
    // Replaced before make(), which hands the setup to the recorder.
    scene.setup.folder = [] { return std::optional<QString>(); };
    PcRecorder &recorder = scene.make();
    const PcRecordingRow booking = scene.row(6001, at(20, 0), kHour, QStringLiteral("pl-1"));
    // The booking itself is accepted; it is the start, due at this same moment, that fails for
    // want of a folder.
    ASSERT_TRUE(scene.book(booking));
    EXPECT_TRUE(scene.logged(QStringLiteral("#6001: no recordings folder — not recording"))) << scene.log();
    EXPECT_EQ(recorder.runningCount(), 0);
    EXPECT_FALSE(runTask(recorder.recordNow({{QStringLiteral("url"), booking.url}})));
    EXPECT_FALSE(runTask(recorder.target()));
    EXPECT_TRUE(runTask(recorder.recordingVolumes()).isEmpty());
    EXPECT_TRUE(runTask(recorder.runningRecordNows()).isEmpty());
    // The booking is dropped after the failed start and not kept for another try.
    EXPECT_TRUE(scene.storedIds().isEmpty());
}

} // namespace zv::test::pc_recorder_test
