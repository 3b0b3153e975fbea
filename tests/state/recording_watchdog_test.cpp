// The recording watchdog on a fake clock over the in-memory recorder, with stop orders from the
// maker's service stand-in read by the real client and line keys of real playlists.

#include "state/recording_watchdog_fixture.h"

#include "state/line_arbiter.h"
#include "state/maker_service.h"
#include "state/recording_lines.h"
#include "support/category_log.h"

#include <QFile>

namespace zv::test {
namespace {

// Carries no channel, playlist or file: the selection under test goes by id, looked up in a
// separate table of line keys.
ActiveRecording recordNow(qint64 id)
{
    ActiveRecording r;
    r.id = id;
    r.title = QStringLiteral("Channel %1").arg(id);
    return r;
}

// An order without lines is the broadest one and stops everything. With lines, a recording stays
// only if its line key is known and not listed, so doubt about the line leads to a stop.
TEST(RecordingsOrderedToStop, AllForNoLinesElseListedAndUnknownLinesInListOrder)
{
    const QList<ActiveRecording> three{recordNow(1), recordNow(2), recordNow(3)};
    // Id 3 is present with no key, which is one of three ways to be unknown; an empty key and an
    // id missing from the table are the others.
    const QHash<qint64, std::optional<QString>> keys{{1, QStringLiteral("line-a")}, {2, QStringLiteral("line-b")}, {3, std::nullopt}};
    // With "line-b" listed, 2 goes because it is named and 3 because its key is unknown, while 1
    // stays on "line-a". In the last row the lines come as b, a, yet the result is 1, 2, 3: the
    // order follows the recordings, not the lines.
    const struct
    {
        const char *what;
        QStringList lines;
        QHash<qint64, std::optional<QString>> keys;
        QList<qint64> stopped;
    } cases[] = {
        {"no lines stops all", {}, keys, {1, 2, 3}},
        {"a listed line, and the recording of no known line", {QStringLiteral("line-b")}, keys, {2, 3}},
        {"lines that name none stop only the unknown one", {QStringLiteral("line-z")}, keys, {3}},
        {"an empty key counts as unknown", {QStringLiteral("line-z")}, {{1, QString()}, {2, QStringLiteral("line-b")}, {3, QStringLiteral("line-c")}}, {1}},
        {"no key at all for an id counts as unknown", {QStringLiteral("line-c")}, {{2, QStringLiteral("line-b")}, {3, QStringLiteral("line-c")}}, {1, 3}},
        {"every line listed", {QStringLiteral("line-b"), QStringLiteral("line-a")}, keys, {1, 2, 3}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordingIdsOf(recordingsOrderedToStop(three, c.lines, c.keys)), c.stopped) << c.what;
    // An order for everything over an empty list gives an empty result.
    EXPECT_TRUE(recordingsOrderedToStop({}, {}, {}).isEmpty());
}

// The two fields are read apart from each other: "stop" counts only as a JSON true, so 1 and
// "true" leave it false, while "lines" is still filled in. Lines may be a comma-separated string
// or an array; entries are trimmed, empty and null ones are dropped, and the number 7 becomes "7".
// Another type, such as 12, gives no lines, and an answer that is no object gives an empty order.
TEST_F(RecordingWatchdogTest, TheOrdersAnswerIsReadLenientlyAndAnyFailureOrdersNothing)
{
    const std::shared_ptr<ZelvonetRepository> service = c().read(zelvonetRepositoryProvider);
    const struct
    {
        const char *answer;
        QStringList lines;
        bool stop;
    } cases[] = {
        {R"({"stop":true,"lines":"a , ,b"})", {QStringLiteral("a"), QStringLiteral("b")}, true},
        {R"({"stop":true,"lines":["a",null," b ","",null,7]})", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("7")}, true},
        {R"({"stop":true,"lines":12})", {}, true},
        {R"({"stop":true})", {}, true},
        {R"({"stop":1,"lines":["a"]})", {QStringLiteral("a")}, false},
        {R"({"stop":"true","lines":"a"})", {QStringLiteral("a")}, false},
        {R"(["stop",true])", {}, false},
    };
    for (const auto &c : cases) {
        m_service.setAnswerText(QStringLiteral("recording-orders"), c.answer);
        const RecordingStopOrder order = runTask(service->recordingStopOrdered());
        EXPECT_EQ(order.lines, c.lines) << c.answer;
        EXPECT_EQ(order.stop, c.stop) << c.answer;
    }
    const QList<ServiceCall> calls = m_service.calls(QStringLiteral("recording-orders"));
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last().fieldOrder(), (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key")}));
    EXPECT_EQ(calls.last().status, 200) << "the device pair is the one the service issued";

    // This answer would stop every recording if it were read, so an empty order below shows that
    // the failure won over it.
    m_service.setAnswerText(QStringLiteral("recording-orders"), R"({"stop":true,"lines":[]})");
    for (const ServiceFault &fault : {ServiceFault{503}, ServiceFault{0, 0, true}}) {
        m_service.setFault(QStringLiteral("recording-orders"), fault);
        EXPECT_EQ(runTask(service->recordingStopOrdered()), RecordingStopOrder{}) << fault.status;
    }
    // With the fault gone, the base address is the one thing left that can make the next call
    // yield an empty order.
    m_service.clearFault(QStringLiteral("recording-orders"));
    setMakerServiceBase(QUrl(QStringLiteral("http://service.example")));
    EXPECT_EQ(runTask(service->recordingStopOrdered()), RecordingStopOrder{}) << "a base it may not call";
}

// Covers three states in turn: lines without a stop, a stop for one of the three recordings, and
// no order at all. The recordings' files never grow here, so the stall rule is pending throughout
// and its order relative to the stop orders shows.
TEST_F(RecordingWatchdogTest, AnOrderForTwoLinesEndsOnlyTheRecordNowOnOneOfThem)
{
    const QString a = playlistOn(QStringLiteral("http://one.example/a.m3u"));
    const QString b = playlistOn(QStringLiteral("http://two.example/b.m3u"));
    const QString d = playlistOn(QStringLiteral("http://three.example/d.m3u"));
    // An empty key would count as unknown and be stopped by any order with lines, and equal keys
    // would let an order for one line hit both. Either would spoil the expectations below.
    ASSERT_FALSE(lineKeyOf(a).isEmpty());
    ASSERT_NE(lineKeyOf(a), lineKeyOf(b));
    const ActiveRecording onA = startRecordNow(QStringLiteral("One"), a);
    const ActiveRecording onB = startRecordNow(QStringLiteral("Two"), b);
    const ActiveRecording onD = startRecordNow(QStringLiteral("Three"), d);

    // Lines without the stop flag end nothing, while none of the three grows for 40 s.
    m_service.setAnswer(QStringLiteral("recording-orders"),
                        {{QStringLiteral("stop"), false}, {QStringLiteral("lines"), QJsonArray{lineKeyOf(a), lineKeyOf(d)}}});
    // Nine ticks bring the stalled recordings to one tick before their limit of 45 s, so the next
    // tick meets the order and the stall together.
    for (int i = 0; i < 9; ++i)
        nextTick();
    EXPECT_EQ(listed(), (QList<qint64>{onA.id, onB.id, onD.id}));
    EXPECT_TRUE(m_recorder->stopped.isEmpty());

    m_service.setAnswer(QStringLiteral("recording-orders"),
                        {{QStringLiteral("stop"), true}, {QStringLiteral("lines"), QJsonArray{lineKeyOf(b), QStringLiteral("line-elsewhere")}}});
    // Set up before the tick, since the line it looks for is written while the order is carried
    // out.
    CategoryLog log("zv.recordings.watchdog");
    nextTick();
    EXPECT_EQ(listed(), (QList<qint64>{onA.id, onD.id})) << "stalled 45 s, but an order ended something in this tick";
    // The unrelated line in the order matches nothing here, which is why the log speaks of two
    // lines but finalises one of three.
    EXPECT_EQ(m_recorder->stopped, QList<qint64>{onB.id});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("RECORDING: stop ordered for 2 line(s) — finalising 1 of 3"))) << log.lines().join(u'\n').toStdString();

    // Withdrawing the order leaves the stall as the sole reason for what ends in the next tick.
    m_service.setAnswer(QStringLiteral("recording-orders"), {{QStringLiteral("stop"), false}});
    nextTick();
    EXPECT_TRUE(listed().isEmpty()) << "the stalled two go at the next tick";
    // The recorder's record is in the order of the stops: the ordered one came a tick earlier,
    // then the stalled two in list order.
    EXPECT_EQ(m_recorder->stopped, (QList<qint64>{onB.id, onA.id, onD.id}));
}

// The app's list and the recorder's running captures are separate. The list alone must not cause a
// question to the service, yet an entry without a file is still cleared out of it.
TEST_F(RecordingWatchdogTest, NoQuestionWhileTheRecorderCapturesNothingAndARecordNowWithoutAFileGoes)
{
    const ActiveRecording first = startRecordNow(QStringLiteral("One"), std::nullopt);
    const ActiveRecording second = startRecordNow(QStringLiteral("Two"), std::nullopt);
    // The list keeps both recordings; only the recorder now reports that it captures nothing.
    m_recorder->running.clear();
    // This would stop everything if it were fetched, so the first recording staying on the list
    // also shows that nobody asked.
    m_service.setAnswerText(QStringLiteral("recording-orders"), R"({"stop":true,"lines":[]})");
    // A record-now the list holds without a file (as a damaged restore could leave one).
    QList<ActiveRecording> list = c().read(activeRecordingsProvider);
    // Changes a copy, so the list has to be set on the provider again for the watchdog to see it.
    list[1].filePath.clear();
    c().set(activeRecordingsProvider, list);

    nextTick();
    EXPECT_EQ(listed(), QList<qint64>{first.id}) << "the one without a file is dropped";
    EXPECT_TRUE(m_recorder->stopped.isEmpty()) << "dropped without asking the recorder";
    // Four ticks in all stay far below the stall limit, so the first recording can't leave the
    // list for lack of growth.
    for (int i = 0; i < 3; ++i)
        nextTick();
    EXPECT_EQ(orderRequests(), 0) << "the service is asked only while the recorder captures";
    EXPECT_EQ(listed(), QList<qint64>{first.id});
    Q_UNUSED(second);
}

// Both entries are judged by the growth of their files, but they end differently: a record-now is
// stopped at the recorder and gives back its line and route, while a booking belongs to the
// recorder and merely disappears from the list.
TEST_F(RecordingWatchdogTest, AStalledRecordNowStopsAndAStalledReattachedBookingOnlyLeavesTheList)
{
    // A booking the recorder was already capturing, put back on the list as the Live tab does.
    QTemporaryDir folder;
    const QString bookingFile = folder.filePath(QStringLiteral("Evening News_2026-03-05_2100.ts"));
    // The file must exist with content and a recent write time before the restore, or the capture
    // would not look alive. 37,600 bytes are 200 blocks of the 188 bytes added later.
    grow(bookingFile, 37'600);
    ScheduledRecording booking;
    booking.title = QStringLiteral("Evening News");
    // Started 10 minutes ago and lasting 60, the booking has 50 minutes left, so its leaving the
    // list below can't be put down to its end time.
    booking.startMs = m_clock.nowMs() - 10 * 60'000;
    booking.durationMs = 60 * 60'000;
    const qint64 bookingId = m_recorder->addBooking(booking);
    // The shared id ties the running capture to the booking, which is how it differs from a plain
    // record-now.
    m_recorder->running.append(RunningRecordNow{QStringLiteral("7"), bookingId, bookingFile, booking.title});
    runTask(restoreActiveRecording(c(), true));
    ASSERT_EQ(listed(), QList<qint64>{bookingId});

    const ActiveRecording mine = startRecordNow(QStringLiteral("Sport"), std::nullopt);
    // Held by the test as well, so its state can still be read after the recording has gone.
    const std::shared_ptr<LineLease> lease = c().read(lineArbiterProvider)->current();
    ASSERT_TRUE(lease);
    ASSERT_EQ(listed(), (QList<qint64>{bookingId, mine.id}));

    // Growth at least every 30 s keeps both.
    for (int round = 0; round < 4; ++round) {
        // Each round grows both files once and then lets 30 s pass in six ticks. Four rounds make
        // 120 s, far more than the 45 s limit, so the files' growth must restart the count.
        grow(bookingFile, 188);
        grow(mine.filePath, 188);
        for (int i = 0; i < 6; ++i)
            nextTick();
    }
    EXPECT_EQ(listed(), (QList<qint64>{bookingId, mine.id}));

    grow(bookingFile, 188);
    grow(mine.filePath, 188);
    const qint64 lastGrowthMs = m_clock.nowMs();
    // A value of -1 means not gone yet. It keeps the loop running and, if twelve ticks pass
    // without an end, fails the lower bound below.
    qint64 goneAfterMs = -1;
    for (int i = 0; i < 12 && goneAfterMs < 0; ++i) {
        nextTick();
        if (listed().isEmpty())
            goneAfterMs = m_clock.nowMs() - lastGrowthMs;
        else
            ASSERT_EQ(listed(), (QList<qint64>{bookingId, mine.id})) << "both stalled together, so both go together";
    }
    // The files are looked at only on ticks, so the end may come up to one tick of 5 s after the
    // 45 s are over, hence the range up to 50 s.
    EXPECT_GE(goneAfterMs, 45'000);
    EXPECT_LE(goneAfterMs, 50'000);
    EXPECT_EQ(m_recorder->stopped, QList<qint64>{mine.id}) << "the booking's capture is never stopped";
    EXPECT_TRUE(lease->released());
    // Stopping the record-now also removes its relay route; the booking was captured without one.
    EXPECT_TRUE(m_recorder->routes.isEmpty());
    ASSERT_EQ(m_recorder->running.size(), 1);
    EXPECT_EQ(m_recorder->running.first().id, bookingId) << "the booking's capture goes on";
    EXPECT_GT(orderRequests(), 0) << "asked while the recorder captured";
}

} // namespace
} // namespace zv::test
