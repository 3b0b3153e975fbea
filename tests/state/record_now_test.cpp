// Record-now's interface side over the in-memory recorder: progress over part files,
// re-attaching what the recorder captures, stopping, the confirmation's wording and the
// playlist memory.

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "state/recording_lines.h"
#include "support/memory_recorder.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::test::record_now_test {

// Creates a file of an exact size and age, the two things the progress code reads. The flush has
// to come before the time is set, since buffered bytes written on closing would move the
// modification time to now. Any step that fails gives false, which the callers assert on.
bool writeFile(const QString &path, qint64 bytes, const QDateTime &modified = QDateTime::currentDateTime())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'x')) != bytes || !f.flush())
        return false;
    return f.setFileTime(modified, QFileDevice::FileModificationTime);
}

TEST(RecordingProgress, SumsThePartsUpToTheFirstMissingOne)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("News_2026-03-05_2107.ts"));
    const QString part = dir.filePath(QStringLiteral("News_2026-03-05_2107_part%1.ts"));
    // The parts get rising times, 65, 35 and 5 seconds ago, so the reported time must come from
    // the last part counted. Comparison is in whole seconds, which allows for file systems that
    // store coarser times.
    const QDateTime newest = QDateTime::currentDateTime().addSecs(-5);
    ASSERT_TRUE(writeFile(first, 100, newest.addSecs(-60)));
    ASSERT_TRUE(writeFile(part.arg(2), 20, newest.addSecs(-30)));
    ASSERT_TRUE(writeFile(part.arg(3), 3, newest));
    // Part 4 does not exist, so the walk ends after part 3 with 100 + 20 + 3 = 123 bytes. Counting
    // this file would spoil both the sum and the newest time.
    ASSERT_TRUE(writeFile(part.arg(5), 1000)); // after a gap: not this recording's
    RecordingProgress p = recordingProgress(first);
    EXPECT_EQ(p.bytes, 123);
    ASSERT_TRUE(p.modified);
    EXPECT_EQ(p.modified->toSecsSinceEpoch(), newest.toSecsSinceEpoch());

    QFile::remove(first);
    p = recordingProgress(first);
    EXPECT_EQ(p.bytes, 23) << "a missing first part does not stop the walk";

    // With no part at all the size is 0 and the time is empty, which is how a caller can tell a
    // missing recording from an old one.
    p = recordingProgress(dir.filePath(QStringLiteral("Nothing.ts")));
    EXPECT_EQ(p.bytes, 0);
    EXPECT_FALSE(p.modified);
}

// Member order matters here. The store needs the directory's path, and the container is handed
// plain pointers to the clock and the store, so it is built last and destroyed first.
struct Scene
{
    Scene()
        : prefs(dir.filePath(QStringLiteral("preferences.json")))
        , container({memoryRecorderOverride(recorder), memoryRelayOverride(recorder),
                     recordingClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
                     preferencesStoreProvider.overrideWithValue(&prefs)})
    {
        recorder->relayUrl = QStringLiteral("http://127.0.0.1:9/rec.ts");
    }

    QTemporaryDir dir;
    // Starts at the real time so that it can be compared with file modification times, then moves
    // only when a test advances it.
    FakeClock clock{QDateTime::currentMSecsSinceEpoch()};
    std::shared_ptr<MemoryRecorder> recorder = std::make_shared<MemoryRecorder>();
    PreferencesStore prefs;
    ProviderContainer container;
};

// The limit itself is already too old: a file written 29 seconds ago is attached again, one
// written 30 seconds ago is not. The third recording has no file and so no time to judge by.
TEST(RestoreActiveRecording, ReattachesOnlyWhatWasWrittenInTheLastThirtySeconds)
{
    Scene s;
    const QDateTime now = s.clock.now();
    const QString fresh = s.dir.filePath(QStringLiteral("Fresh_2026-03-05_2107.ts"));
    const QString stale = s.dir.filePath(QStringLiteral("Stale_2026-03-05_2107.ts"));
    ASSERT_TRUE(writeFile(fresh, 10, now.addSecs(-29)));
    ASSERT_TRUE(writeFile(stale, 10, now.addSecs(-30)));
    s.recorder->running = {RunningRecordNow{QStringLiteral("7"), 11, fresh, QStringLiteral("Fresh")},
                           RunningRecordNow{QStringLiteral("8"), 12, stale, QStringLiteral("Stale")},
                           RunningRecordNow{QStringLiteral("9"), 13, s.dir.filePath(QStringLiteral("Gone.ts")), QStringLiteral("Gone")}};
    // The playlist is remembered under the recording's id before the restore, which looks it up
    // again; the blanks around it are gone by then.
    rememberRecordingPlaylist(s.container, 11, QStringLiteral(" pl-1 "));

    runTask(restoreActiveRecording(s.container, true));
    const QList<ActiveRecording> listed = s.container.read(activeRecordingsProvider);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, 11);
    EXPECT_EQ(listed.first().channelId, QStringLiteral("7"));
    EXPECT_EQ(listed.first().playlistId, QStringLiteral("pl-1"));
    EXPECT_EQ(listed.first().relayUrl, s.recorder->relayUrl);
    // A recording found again is marked as not started here, unlike one that comes from
    // startRecordNowRaw.
    EXPECT_FALSE(listed.first().startedHere);
    // Only the attached recording gets a relay route; the stale and the missing one leave none.
    EXPECT_EQ(s.recorder->routes, QList<qint64>{11});

    // Again: what is listed is not added twice.
    runTask(restoreActiveRecording(s.container));
    EXPECT_EQ(s.container.read(activeRecordingsProvider).size(), 1);
}

TEST(StopRecordNow, StopsTheGivenOrCurrentOneAndTheLastRemainingBecomesCurrent)
{
    Scene s;
    const auto recording = [](qint64 id) {
        ActiveRecording r;
        r.id = id;
        r.title = QStringLiteral("R%1").arg(id);
        return r;
    };
    // Nothing running: nothing is asked, the lists are still read again.
    const int changes = s.container.read(recordingFilesChangedProvider);
    runTask(stopRecordNow(s.container, std::nullopt));
    EXPECT_EQ(s.recorder->stopCalls, 0);
    EXPECT_EQ(s.container.read(recordingFilesChangedProvider), changes + 1);

    // The last entry is the current one. Stopping without a choice therefore takes 3 and makes 2
    // current; stopping 1 by name afterwards leaves 2 as it is.
    s.container.set(activeRecordingsProvider, {recording(1), recording(2), recording(3)});
    runTask(stopRecordNow(s.container, std::nullopt));
    EXPECT_EQ(s.recorder->stopped, QList<qint64>{3});
    EXPECT_EQ(s.container.read(activeRecordingProvider)->id, 2);
    runTask(stopRecordNow(s.container, recording(1)));
    EXPECT_EQ(s.recorder->stopped, (QList<qint64>{3, 1}));
    EXPECT_EQ(s.container.read(activeRecordingProvider)->id, 2);
}

TEST(StartRecordNow, AStreamThatNeverWritesIsStoppedAndLeavesNothingBehind)
{
    Scene s;
    // Scene's own container does not override canRecordProvider, so a second one is built over the
    // same recorder, clock and store. Declared after the scene, it is destroyed before the objects
    // it points to.
    ProviderContainer container({memoryRecorderOverride(s.recorder), memoryRelayOverride(s.recorder),
                                 recordingClockProvider.overrideWithValue(static_cast<Clock *>(&s.clock)),
                                 preferencesStoreProvider.overrideWithValue(&s.prefs), canRecordProvider.overrideWithValue(true)});
    // One byte under the amount that counts as a started stream; the second half of the test uses
    // 37'600 and succeeds.
    s.recorder->startBytes = 37'599;
    bool done = false, ok = true;
    // The lambda takes references as parameters and captures nothing. Captures would live in the
    // temporary closure, which is gone after this statement while the coroutine is still
    // suspended; the parameters refer to locals that stay alive. Keeping the returned task in a
    // variable holds on to the running coroutine.
    auto task = [](ProviderContainer &c, bool &d, bool &r) -> QCoro::Task<void> {
        r = co_await startRecordNowRaw(c, QStringLiteral("7"), QStringLiteral("pl-1"), QStringLiteral("News"),
                                       QStringLiteral("http://panel.test/live/u/p/7.ts"));
        d = true;
    }(container, done, ok);
    // Time moves in 200 ms steps, at most 40 of them or 8 seconds, so the start can check the file
    // repeatedly until it gives up.
    for (int step = 0; step < 40 && !done; ++step)
        s.clock.advanceMs(200);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(ok);
    // Giving up has to undo the start: the recorder is stopped once, nothing stays listed and no
    // relay route is left.
    EXPECT_EQ(s.recorder->stopped.size(), 1);
    EXPECT_TRUE(container.read(activeRecordingsProvider).isEmpty());
    EXPECT_TRUE(s.recorder->routes.isEmpty());

    s.recorder->startBytes = 37'600;
    done = false;
    auto again = [](ProviderContainer &c, bool &d, bool &r) -> QCoro::Task<void> {
        r = co_await startRecordNowRaw(c, QStringLiteral("7"), QStringLiteral("pl-1"), QStringLiteral("News"),
                                       QStringLiteral("http://panel.test/live/u/p/7.ts"));
        d = true;
    }(container, done, ok);
    // With enough bytes present a single 200 ms step is enough for the start to finish.
    s.clock.advanceMs(200);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    ASSERT_EQ(container.read(activeRecordingsProvider).size(), 1);
    EXPECT_TRUE(container.read(activeRecordingsProvider).first().startedHere);
    EXPECT_EQ(recordingPlaylistOf(container, container.read(activeRecordingsProvider).first().id), QStringLiteral("pl-1"));
}

TEST(RecordingPlaylistMemory, KeepsTrimmedIdsOfRealBookingsOnly)
{
    Scene s;
    // Id 0 is no real booking and a blank playlist says nothing, so neither call may leave an
    // entry.
    rememberRecordingPlaylist(s.container, 0, QStringLiteral("pl"));
    rememberRecordingPlaylist(s.container, 5, QStringLiteral("  "));
    EXPECT_FALSE(recordingPlaylistOf(s.container, 0));
    EXPECT_FALSE(recordingPlaylistOf(s.container, 5));
    rememberRecordingPlaylist(s.container, 5, QStringLiteral(" pl-2 "));
    EXPECT_EQ(recordingPlaylistOf(s.container, 5), QStringLiteral("pl-2"));
    // The entry lives in the preferences store under a key that ends in the recording's id, which
    // lets it outlast the container.
    EXPECT_EQ(s.prefs.getString(QStringLiteral("rec_playlist_5")), QStringLiteral("pl-2"));
}

TEST(RecordConfirmBody, OneStreamAtATimeOnAPrivateLineWarnsThatLiveTvPauses)
{
    Scene s;
    // Returns the key itself, so the checks compare message keys and do not depend on a language.
    const RecordingTranslate key = [](const QString &k) { return k; };
    EXPECT_EQ(recordConfirmBody(s.container, key, 2), QStringLiteral("record_confirm_body"));
    EXPECT_EQ(recordConfirmBody(s.container, key, 1, QStringLiteral("private")), QStringLiteral("record_confirm_body_max1"));
    EXPECT_EQ(recordConfirmBody(s.container, key), QStringLiteral("record_confirm_body_max1")) << "no account: one stream";
}

} // namespace zv::test::record_now_test
