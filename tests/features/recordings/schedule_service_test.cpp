// The schedule service over the real recorder, and record-now from the interface's side: the
// booking map, the guarded calls, and a record-now that must see its file grow before it counts.

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_paths.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/schedule_service.h"
#include "state/active_content.h"
#include "state/line_arbiter.h"
#include "state/recording_lines.h"
#include "support/category_log.h"
#include "support/record_now_rig.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::test::schedule_service_test {

constexpr qint64 kMinute = 60'000;

// Read in the zone of the machine that runs the test, on one fixed day; expected and actual times
// go through the same zone, so the cases hold in any of them.
qint64 at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute)).toMSecsSinceEpoch();
}

// The window runs from programme start minus padding to programme end plus padding, and its start
// is then lifted to now. For 19:50 to 20:50 with 5 and 2 minutes, 19:45 becomes 20:00 and the end
// is 20:52, so 52 minutes are sent. If even the padded end is past (18:00 to 19:00, plus 10), the
// full 60 minutes run from now without padding. Each padding is held between 0 and 60 minutes.
TEST(PcBookingMap, PadsWithinLimitsAndNeverStartsBeforeNow)
{
    struct Case
    {
        const char *name;
        qint64 programmeStart;
        qint64 durationMinutes;
        int padBefore, padAfter;
        qint64 start, durationMs; // what the recorder is sent
    };
    const qint64 now = at(20, 0);
    const Case cases[] = {
        {"ahead, padded", at(21, 0), 60, 5, 10, at(20, 55), 75 * kMinute},
        {"began 10 minutes ago, padded by 5", at(19, 50), 60, 5, 2, now, 52 * kMinute},
        {"padded end already past", at(18, 0), 60, 0, 10, now, 60 * kMinute},
        {"padding over 60 acts as 60", at(22, 0), 30, 90, 0, at(21, 0), 90 * kMinute},
        {"negative padding acts as none", at(21, 0), 30, -5, -5, at(21, 0), 30 * kMinute},
    };
    for (const Case &c : cases) {
        ScheduleRequest r;
        r.start = QDateTime::fromMSecsSinceEpoch(c.programmeStart);
        r.durationSeconds = c.durationMinutes * 60;
        r.title = QStringLiteral("News — Late");
        r.url = QStringLiteral("http://panel.test/live/u/p/1.ts");
        r.padBeforeMinutes = c.padBefore;
        r.padAfterMinutes = c.padAfter;
        const QVariantMap map = pcBookingMap(r, now);
        EXPECT_EQ(map.value(QStringLiteral("startAtMs")).toLongLong(), c.start) << c.name;
        EXPECT_EQ(map.value(QStringLiteral("durationMs")).toLongLong(), c.durationMs) << c.name;
        // The id is the moment of booking in whole seconds, not the programme's time, so it is the
        // same for all the rows here.
        EXPECT_EQ(map.value(QStringLiteral("id")).toLongLong(), now / 1000) << c.name;
    }
}

TEST(PcScheduledRecordingFrom, DropsIncompleteElementsAndFillsDefaults)
{
    // Holds the four required entries and the channel, but no title and no playlist, so those two
    // must come from the defaults. The fraction in the start time checks that a number with
    // decimals is read and cut down to 1000.
    const QVariantMap full{{QStringLiteral("id"), 7},
                           {QStringLiteral("url"), QStringLiteral("u")},
                           {QStringLiteral("startAtMs"), 1000.9},
                           {QStringLiteral("durationMs"), 60'000},
                           {QStringLiteral("channelId"), QStringLiteral("1234")}};
    const std::optional<ScheduledRecording> read = pcScheduledRecordingFrom(full);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, QStringLiteral("Recording"));
    EXPECT_EQ(read->playlistId, QString());
    EXPECT_EQ(read->channelId, QStringLiteral("1234"));
    EXPECT_EQ(read->startMs, 1000);
    // Without one of these four there is nothing that could be recorded or stopped, so the element
    // is dropped quietly and does not get a default.
    for (const char *key : {"url", "durationMs", "id", "startAtMs"}) {
        QVariantMap without = full;
        without.remove(QString::fromLatin1(key));
        EXPECT_FALSE(pcScheduledRecordingFrom(without)) << key;
    }
    // A value that is there but cannot be read is treated differently from a missing one: it
    // throws, so the caller learns of it. An element that is not a map at all is dropped.
    QVariantMap wrong = full;
    wrong.insert(QStringLiteral("durationMs"), QStringLiteral("an hour"));
    EXPECT_THROW(pcScheduledRecordingFrom(wrong), std::exception);
    EXPECT_FALSE(pcScheduledRecordingFrom(QVariant(QStringLiteral("not a map"))));
}

TEST(PcRecorderCall, AFailureIsLoggedWithItsTypeAndAnswersTheDefault)
{
    CategoryLog lines("zv.recordings.service");
    const int answer = runTask(pcRecorderCall<int>([]() -> QCoro::Task<int> {
        // The co_return after the throw is not reached, but it makes the lambda a coroutine.
        // Without it the exception would leave the call itself instead of being stored in the task
        // and rethrown where the task is awaited.
        throw std::invalid_argument("broken");
        co_return 1;
    }, 42));
    EXPECT_EQ(answer, 42);
    // The line holds the exception's type and not its message, "broken".
    EXPECT_EQ(lines.lines(), QStringList{QStringLiteral("PcRecorder call failed: std::invalid_argument")});
}

// A relay that only notes its routes; the real one serves over loopback.
class NotedRelay final : public RecordingRelay
{
public:
    // The address is made from the id alone, so a test can work out the relayUrl it expects
    // without asking the relay.
    std::optional<QString> start(const QString &path, qint64 id) override
    {
        routes.insert(id, path);
        return QStringLiteral("http://127.0.0.1:1/rec-%1.ts").arg(id);
    }
    // With an id one route goes; without one the whole map is cleared.
    void stop(std::optional<qint64> id) override
    {
        if (id)
            routes.remove(*id);
        else
            routes.clear();
    }
    QHash<qint64, QString> routes;
};

// The real recorder behind the real service, in a container as the program has it, recording
// from one stand-in channel into a temp folder on a fake clock.
struct Scene
{
    // Members are built in the order they are declared, not in the order of this list. The folder,
    // the clock, the stores and the relay stand above the rig because its initialiser uses them; a
    // member moved below it would be used before it exists.
    explicit Scene(const QList<StandInChannel> &turns)
        : prefs(dir.filePath(QStringLiteral("preferences.json")))
        , secure(std::make_unique<MemorySecureBackend>())
        , rig(prefs, secure, clock, dir.filePath(QStringLiteral("ZelvoView")), {.relay = relay})
    {
        serveLive(server, QStringLiteral("/live/1.ts"), turns);
        container = std::make_unique<ProviderContainer>(rig.clockOverrides({
            rig.scheduleServiceOverride(),
            rig.relayOverride(),
            preferencesStoreProvider.overrideWithValue(&prefs),
            canRecordProvider.overrideWithValue(true),
        }));
    }
    ~Scene()
    {
        // The container goes first, so that nothing read through it can reach a recorder that is
        // already disposed. dispose is run to its end here, while the server and the folder still
        // exist: members are destroyed after this body.
        container.reset();
        runTask(rig.recorder().dispose());
    }

    // Starts a record-now; once the capture has written `written` bytes beyond what the file
    // held, moves the fake clock on in the 200 ms steps of its checks until the answer comes.
    bool recordNow(qint64 written)
    {
        // A file that does not exist yet has size 0, so the same difference works for a new file
        // and for one that is appended to.
        const qint64 before = QFileInfo(file()).size();
        bool done = false, started = false;
        // The state comes in as parameters and not as captures. The closure is a temporary that is
        // gone after this statement, and a coroutine resumed later would read its captures from
        // freed memory; parameters live in the coroutine's own frame.
        auto task = [](Scene &s, bool &d, bool &ok) -> QCoro::Task<void> {
            ok = co_await startRecordNowRaw(*s.container, QStringLiteral("1"), QStringLiteral("pl-1"), QStringLiteral("Channel One"),
                                            s.server.url(QStringLiteral("/live/1.ts")).toString());
            d = true;
        }(*this, done, started);
        // Waits in real time, as the bytes come over a real connection, while the fake clock
        // stands still. So the checks for growth run only after the wanted bytes are in the file.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(file()).size() - before >= written; }, std::chrono::seconds(20)));
        // At most 50 steps of 200 ms, which is 10 s of fake time. spin lets the event loop resume
        // the waiting coroutine between steps.
        for (int step = 0; !done && step < 50; ++step) {
            clock.advanceMs(200);
            spin(1);
        }
        waitUntil([&] { return done; });
        return started;
    }

    // Integer division cuts the clock to its whole minute. The scene starts at 20:00:00 and
    // recordNow moves it by 10 s at most, so this names the same file before and after a
    // recording.
    QString file() const { return pcPartPath(rig.folder(), QStringLiteral("Channel One"), clock.nowMs() / kMinute * kMinute, 0); }

    StandInServer server;
    QTemporaryDir dir;
    FakeClock clock{at(20, 0)};
    PreferencesStore prefs;
    SecureStore secure;
    std::shared_ptr<NotedRelay> relay = std::make_shared<NotedRelay>();
    RecordNowRig rig;
    std::shared_ptr<PcScheduleService> service = rig.scheduleService();
    std::unique_ptr<ProviderContainer> container;
};

StandInChannel bytesThenNothing(const QString &file)
{
    StandInChannel first;
    first.file = file;
    return first;
}

// Used as the second turn, so that a new connection brings no more bytes and the file stays at its
// short length.
StandInChannel refusing(const QString &file)
{
    StandInChannel c;
    c.file = file;
    c.status = 503;
    return c;
}

// A transport stream packet has 188 bytes, so 200 of them are 37'600. The file has 37'599, one
// byte too few.
TEST(RecordNow, CountsOnlyOnceTheFileHasGrownByTwoHundredPackets)
{
    QTemporaryDir media;
    const QString shortFile = media.filePath(QStringLiteral("short.ts"));
    {
        // The inner block closes the file, which writes its buffer out before the server reads it.
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(37'599, '\x47'));
    }
    Scene scene({bytesThenNothing(shortFile), refusing(shortFile)});
    EXPECT_FALSE(scene.recordNow(37'599));
    EXPECT_EQ(QFileInfo(scene.file()).size(), 37'599);
    // A record-now that fails must undo all it set up: the active entry, the relay's route, the
    // hold on the line and the capture. The short file itself stays on disk.
    EXPECT_TRUE(scene.container->read(activeRecordingsProvider).isEmpty());
    EXPECT_TRUE(scene.relay->routes.isEmpty());
    EXPECT_FALSE(scene.container->read(lineArbiterProvider)->current());
    EXPECT_EQ(scene.rig.recorder().runningCount(), 0) << "the capture was stopped";
}

TEST(RecordNow, AnEarlierFileOfTheSameMinuteDoesNotCountAsGrowth)
{
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(1'000'000, 20);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    QTemporaryDir media;
    const QString shortFile = media.filePath(QStringLiteral("short.ts"));
    {
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(37'599, '\x47'));
    }
    Scene dead({bytesThenNothing(shortFile), refusing(shortFile)});
    // The folder must be there before the earlier file can be written. That file takes the very
    // path which the capture will use, as both are named from the same minute.
    QDir().mkpath(dead.rig.folder());
    {
        QFile earlier(dead.file());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(5'000'000, '\x47'));
    }
    EXPECT_FALSE(dead.recordNow(37'599)) << "5 MB from an earlier run, then too little new";
    EXPECT_EQ(QFileInfo(dead.file()).size(), 5'000'000 + 37'599) << "appended to, never cut";

    StandInChannel live;
    live.file = ts.file;
    // Sent at the stream's own rate, so the channel goes on like a live one and does not end at
    // once.
    live.pacedBytesPerSecond = ts.bytesPerSecond;
    Scene scene({live});
    ASSERT_TRUE(scene.recordNow(37'600));
    const QList<ActiveRecording> running = scene.container->read(activeRecordingsProvider);
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running.first().title, QStringLiteral("Channel One"));
    EXPECT_EQ(running.first().playlistId, QStringLiteral("pl-1"));
    EXPECT_EQ(running.first().filePath, scene.file());
    EXPECT_EQ(running.first().relayUrl, QStringLiteral("http://127.0.0.1:1/rec-%1.ts").arg(running.first().id));
    EXPECT_EQ(scene.relay->routes.value(running.first().id), scene.file());
    // The shared pointer keeps the lease alive after the arbiter has let go of it, so the test can
    // still ask it further down whether it was released.
    const std::shared_ptr<LineLease> lease = scene.container->read(lineArbiterProvider)->current();
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->user(), LineUser::recording);
    EXPECT_EQ(recordingPlaylistOf(*scene.container, running.first().id), QStringLiteral("pl-1"));

    // Called without an id, it stops the recording that runs, and the route and the line go with
    // it. The service's list is empty afterwards, so a record-now leaves no booking behind.
    runTask(stopRecordNow(*scene.container, std::nullopt));
    EXPECT_TRUE(scene.container->read(activeRecordingsProvider).isEmpty());
    EXPECT_TRUE(scene.relay->routes.isEmpty());
    EXPECT_TRUE(lease->released());
    EXPECT_TRUE(runTask(scene.service->list()).isEmpty());
}

} // namespace zv::test::schedule_service_test
