// The Live tab's record button over the real recorder, the real relay and stand-in channels of
// the panel: what it asks, what it stops and starts, what it shows, and how the preview follows
// recordings that end.

#include "state/live/live_lists_fixture.h"

#include "core/async/ready_latch.h"
#include "core/i18n/locale_controller.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_recording.h"
#include "features/live/live_screen_controller.h"
#include "features/player/player_routes.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/schedule_service.h"
#include "features/recordings/timeshift_relay.h"
#include "state/line_ledger.h"
#include "state/live/live_signals.h"
#include "state/maker_service.h"
#include "state/recording_lines.h"
#include "support/record_now_rig.h"
#include "support/test_media.h"
#include "widgets/snack_bar.h"

#include <QDirIterator>
#include <QFileInfo>

namespace zv::test {
namespace {

constexpr qint64 kStartBytes = RecordNowRig::kStartBytes;

// The maker's service: nobody else is on the line.
class QuietLineService final : public ZelvonetRepository
{
public:
    // Answers without suspending, so no test here has to wait for the line question.
    QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery) override { co_return LineBusyAnswer{false, {}, {}}; }
};

struct Question
{
    QString title;
    QString body;
    QString action;
};

// What the tab asked and showed. Questions are answered with `answer`; while `held` is set,
// each waits for it to open first.
struct RecordWorld
{
    QList<Question> asked;
    QStringList snacks;
    // Read when a question is about to return, so a test can still change it while the question is
    // held.
    bool answer = true;
    // Copies of the latch share one state: a test keeps its own copy and opens that to release the
    // question waiting on this one.
    std::optional<ReadyLatch> held;
};

// Fills in just what the tests compare: for stream 1001 the identity is "p|1001", and the name
// "Channel 1001" is what questions, notices and recordings show.
zv::LiveChannel tabChannel(const QString &streamId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = QStringLiteral("Channel ") + streamId;
    fields.playlistId = QStringLiteral("p");
    return zv::LiveChannel(fields);
}

// Makes the stream at the first call and hands the same one to later callers in the process, so
// the cost of making it is paid once.
const TestMedia::ConstantRateTs &stream()
{
    static const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(1'000'000, 60);
    return ts;
}

class LiveRecording : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        resetPlayerEntryForTests();
        // A fatal failure in SetUp skips the test body, but TearDown still runs. It uses the rig,
        // so the base SetUp, which asks for the overrides, has to come before this check.
        ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
        addPanel();
        waitForActiveRepo();
    }

    void TearDown() override
    {
        // Taken apart from the user inwards: the screen goes first, then the rig disposes of its
        // work while the container still exists. The rig object itself outlives the base teardown,
        // because the container's overrides were taken from it.
        m_screen.reset();
        m_rig->dispose(c());
        spin(200);
        LiveListsTest::TearDown();
        m_rig.reset();
    }

    // The rig is made here, since its overrides have to exist when the container is built;
    // TearDown relies on this having run.
    std::vector<Override> liveExtraOverrides() override
    {
        m_rig = std::make_unique<RecordNowRig>(*m_prefs, *m_secure, m_clock, folder());

        // The lambdas hold the world through this shared pointer and not through the fixture, so a
        // late call still finds it.
        const std::shared_ptr<RecordWorld> world = m_world;
        std::vector<Override> overrides = m_rig->overrides(*m_prefs);
        std::vector<Override> more{
            liveDeviceKindProvider.overrideWithValue(LiveDeviceKind{}),
            zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(std::make_shared<QuietLineService>())),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([world](QObject *, QString text, std::chrono::milliseconds) { world->snacks.append(text); })),
            liveRecordConfirmProvider.overrideWithValue(
                LiveRecordConfirm([world](QObject *, QString title, QString body, QString action) -> QCoro::Task<bool> {
                    // Noted before the wait, so a test can see the question while it is still
                    // unanswered.
                    world->asked.append(Question{title, body, action});
                    // A copy of its own: resetting the world's latch affects later questions, not
                    // one that is already waiting.
                    if (const std::optional<ReadyLatch> held = world->held) {
                        auto waiting = held->wait();
                        co_await std::move(waiting);
                    }
                    co_return world->answer;
                })),
        };
        for (Override &o : more)
            overrides.push_back(std::move(o));
        return overrides;
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("Videos/ZelvoView")); }

    // Serves a paced stand-in channel where the panel's address of the stream id points.
    QString serveChannel(const QString &streamId)
    {
        StandInChannel live;
        live.file = stream().file;
        // Paced at the stream's own rate, so the file lasts as long as its playing time instead of
        // arriving in one go.
        live.pacedBytesPerSecond = stream().bytesPerSecond;
        // Has to spell the same address as urlOf, which the tests compare previews with.
        const QString path = QStringLiteral("/live/") + login() + u'/' + streamId + QStringLiteral(".ts");
        serveLive(m_panel.server(), path, live);
        return m_panel.baseUrl() + path;
    }

    LiveScreenController &openScreen()
    {
        m_screen = std::make_unique<LiveScreenController>();
        m_screen->setBodyWidth(1200);
        m_screen->attach(c());
        // Set once the screen is attached, so that it sees the tab become active.
        c().set(liveTabActiveProvider, true);
        // The first frame's re-attaching of recordings has run.
        spin(50);
        return *m_screen;
    }

    bool capturesBegun() const { return m_rig->capturesBegun(); }
    void drive(QCoro::Task<void> task) { m_rig->drive(std::move(task)); }

    // Previews the channel as a tap on its row does.
    void preview(LiveScreenController &screen, const zv::LiveChannel &channel) { runTask(screen.selectForPreview(channel, false)); }

    // In the order the provider lists them, which is the order of starting; the tests compare
    // whole lists and so depend on it.
    QStringList recordingTitles() const
    {
        QStringList titles;
        for (const ActiveRecording &running : m_container->read(activeRecordingsProvider))
            titles.append(running.title);
        return titles;
    }

    QString urlOf(const QString &streamId) const { return m_panel.baseUrl() + QStringLiteral("/live/") + login() + u'/' + streamId + QStringLiteral(".ts"); }

    std::unique_ptr<RecordNowRig> m_rig;
    std::shared_ptr<RecordWorld> m_world = std::make_shared<RecordWorld>();
    std::unique_ptr<LiveScreenController> m_screen;
};

// Placeholders inside a provider's own text must come through untouched. Were the text filled in
// by repeated replacing, the "%1" in "News %1" could be taken for a slot of the message.
TEST(LiveRecordTexts, ProviderNamesAreWrittenInOnceAsTheyAre)
{
    EXPECT_EQ(liveRecordConfirmTitle(QStringLiteral("100%s %1 <b>")), QStringLiteral("Record “100%s %1 <b>”?"));
    EXPECT_EQ(liveRecordNotice(QStringLiteral("recording_stopped"), QStringLiteral("News %1")),
              QStringLiteral("Recording stopped · News %1"));
    LineAnswer line;
    // Two recordings on one line become one phrase, "A %s & B", with the first name's %s left as
    // it is.
    line.uses = {LineUse{QStringLiteral("p"), LineUser::recording, QStringLiteral("A %s"), 1, std::nullopt, std::nullopt},
                 LineUse{QStringLiteral("p"), LineUser::recording, QStringLiteral("B"), 2, std::nullopt, std::nullopt}};
    EXPECT_EQ(liveLineFullBody(line), QStringLiteral("All of this provider's streams are in use. Recording this channel will stop "
                                                     "the recording of \"A %s & B\"."));
}

TEST_F(LiveRecording, RecordStartsAfterOneQuestionAndOnARecordingChannelStopsItAndPreviewsItAgain)
{
    serveChannel(QStringLiteral("1001"));
    LiveScreenController &screen = openScreen();
    const zv::LiveChannel one = tabChannel(QStringLiteral("1001"));
    preview(screen, one);
    ASSERT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1001")));
    EXPECT_EQ(c().read(recordingsCountProvider), 0);

    // One button with two meanings: the channel is not recording yet, so this press asks, takes
    // the line from the preview and starts. The same call further down finds it recording and
    // stops it.
    drive(screen.onRecord(one));
    ASSERT_EQ(m_world->asked.size(), 1);
    EXPECT_EQ(m_world->asked.first().title, QStringLiteral("Record “Channel 1001”?"));
    EXPECT_EQ(m_world->asked.first().body, uiText(QStringLiteral("record_confirm_body_max1"))) << "one stream on this line";
    EXPECT_EQ(m_world->asked.first().action, QStringLiteral("Record"));
    EXPECT_EQ(m_world->snacks, QStringList{QStringLiteral("Recording started · Channel 1001")});
    EXPECT_TRUE(screen.previewUrl().isEmpty()) << "the preview let go of the line for the recorder";
    ASSERT_EQ(recordingTitles(), QStringList{QStringLiteral("Channel 1001")});
    // Copied now, because the list is empty after the stop while the file path and the relay
    // address are still needed.
    const ActiveRecording running = c().read(activeRecordingsProvider).first();
    EXPECT_EQ(m_rig->recorder().runningCount(), 1);

    // Previewed again meanwhile, the channel plays from its recording's relay.
    preview(screen, one);
    // A missing relay address becomes an empty string here, which the loopback check on the next
    // line then rejects.
    EXPECT_EQ(screen.previewUrl(), running.relayUrl.value_or(QString()));
    EXPECT_TRUE(isLoopbackStreamUrl(screen.previewUrl()));

    drive(screen.onRecord(one));
    EXPECT_EQ(m_world->asked.size(), 1) << "stopping asks nothing";
    EXPECT_EQ(m_world->snacks.last(), QStringLiteral("Recording stopped · Channel 1001"));
    EXPECT_TRUE(recordingTitles().isEmpty());
    EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1001"))) << "live from the provider again";
    // The list is already empty when the press returns, but the recorder may take a little longer
    // to finish, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return m_rig->recorder().runningCount() == 0; }));
    // Measured after the recorder has stopped, so the file no longer grows.
    EXPECT_GE(QFileInfo(running.filePath).size(), kStartBytes);
    EXPECT_FALSE(screen.recordActionRunning());
    EXPECT_TRUE(waitUntil([&] { return c().read(recordingsCountProvider) == 1; })) << "the Live tab counts the library's file";
}

TEST_F(LiveRecording, TwoQuickPressesAskOnceAndADeclinedQuestionChangesNothing)
{
    serveChannel(QStringLiteral("1001"));
    LiveScreenController &screen = openScreen();
    const zv::LiveChannel one = tabChannel(QStringLiteral("1001"));
    preview(screen, one);
    ReadyLatch answer;
    m_world->held = answer;
    m_world->answer = false;

    bool firstDone = false;
    // Not run to its end here: runTask would wait on the held question, and the second press has
    // to come while the first is unfinished.
    screen.onRecord(one).then([&] { firstDone = true; });
    ASSERT_TRUE(waitUntil([&] { return m_world->asked.size() == 1; }));
    bool secondDone = false;
    screen.onRecord(one).then([&] { secondDone = true; });
    EXPECT_TRUE(waitUntil([&] { return secondDone; })) << "the second press returns at once";
    // Time for a second question to turn up, had the press queued one.
    spin(50);
    EXPECT_EQ(m_world->asked.size(), 1);
    EXPECT_TRUE(screen.recordActionRunning()) << "the first press waits for its answer";

    // The answer given is the refusal set above, so the press ends without a recording or a
    // notice.
    answer.open();
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_FALSE(screen.recordActionRunning());
    EXPECT_TRUE(recordingTitles().isEmpty());
    EXPECT_EQ(m_rig->recorder().runningCount(), 0);
    EXPECT_TRUE(m_world->snacks.isEmpty());
    EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1001"))) << "declined, the preview never stopped";

    // With no latch the next question returns at once, still declined. The count of two is enough
    // to show that the guard against double presses was lifted.
    m_world->held.reset();
    runTask(screen.onRecord(one));
    EXPECT_EQ(m_world->asked.size(), 2) << "once an action ended, the next press asks again";
}

TEST_F(LiveRecording, TheSpaceWarningJoinsTheQuestionAndLowStorageStartsNothing)
{
    serveChannel(QStringLiteral("1001"));
    LiveScreenController &screen = openScreen();
    const zv::LiveChannel one = tabChannel(QStringLiteral("1001"));
    const QString body = uiText(QStringLiteral("record_confirm_body_max1"));
    struct Case
    {
        const char *name;
        qint64 freeBytes;
        QString warning;
        QString snack;
        bool records;
    };
    // The refused case comes first: it leaves nothing running, while the second leaves channel
    // 1001 recording, and another press on that would stop it instead of asking.
    const QList<Case> cases{
        {"400 MiB: no room at all", 419'430'400,
         QStringLiteral("There is no room to record on this computer, or the ZelvoView folder in your Videos folder cannot be "
                        "written to. Free up some space and try again."),
         QStringLiteral("Not enough free space on this computer to record. Delete a few recordings or free up some space, then "
                        "try again."),
         false},
        {"1 GiB: six minutes of room", 1'073'741'824,
         QStringLiteral("Only about 6m of recording space left on this computer. Free up some space on this computer to record more."),
         QStringLiteral("Recording started · Channel 1001"), true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_world->asked.clear();
        m_world->snacks.clear();
        // Changes what the rig reports as free; the recorder sees it once the clock has moved past
        // the answer it keeps.
        m_rig->space.free = tc.freeBytes;
        // Past the free-space answer the recorder keeps for 5 s.
        m_clock.advanceMs(5'001);
        // Previewed before each press, so the refused case can show that the preview was left
        // alone.
        preview(screen, one);

        drive(screen.onRecord(one));
        ASSERT_EQ(m_world->asked.size(), 1);
        // Question and warning form one text parted by an empty line, so there is still a single
        // question to answer.
        EXPECT_EQ(m_world->asked.first().body, body + QStringLiteral("\n\n") + tc.warning);
        EXPECT_EQ(m_world->snacks, QStringList{tc.snack});
        EXPECT_EQ(recordingTitles(), tc.records ? QStringList{QStringLiteral("Channel 1001")} : QStringList{});
        EXPECT_EQ(m_rig->recorder().runningCount(), tc.records ? 1 : 0);
        if (!tc.records) {
            EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1001"))) << "nothing started, so the preview stays";
        }
    }
}

// Playlist p has room for one stream, and playlist q's recording runs beside it. The recording
// named in the question and the one stopped must be the same, found through the use of p's line
// and not as the latest in the list.
TEST_F(LiveRecording, AFullLineAsksAndStopsTheRecordingItsFirstUseNames)
{
    serveChannel(QStringLiteral("1001"));
    serveChannel(QStringLiteral("1002"));
    const QString otherLine = serveChannel(QStringLiteral("2001"));
    LiveScreenController &screen = openScreen();
    const zv::LiveChannel one = tabChannel(QStringLiteral("1001"));
    const zv::LiveChannel two = tabChannel(QStringLiteral("1002"));
    drive(screen.onRecord(two));
    // Another line's record-now, started last: the current one, which must not be the one stopped.
    drive([](ProviderContainer &state, QString url) -> QCoro::Task<void> {
        // The lambda captures nothing: its arguments are kept in the coroutine's frame, while
        // captures would vanish with the temporary lambda once the coroutine suspends.
        const bool started = co_await startRecordNowRaw(state, QStringLiteral("2001"), QStringLiteral("q"), QStringLiteral("Other line"), url);
        EXPECT_TRUE(started);
    }(c(), otherLine));
    ASSERT_EQ(recordingTitles(), (QStringList{QStringLiteral("Channel 1002"), QStringLiteral("Other line")}));
    // Identifies this very recording at the end of the test, when its place in the list has been
    // taken by another.
    const qint64 twoId = c().read(activeRecordingsProvider).first().id;
    preview(screen, one);
    EXPECT_EQ(screen.refusedIdentity(), QStringLiteral("p|1001")) << "the line is full";

    const QString question = QStringLiteral("All of this provider's streams are in use. Recording this channel will stop the "
                                            "recording of \"Channel 1002\".");
    struct Case
    {
        const char *name;
        bool answer;
        QStringList recording;
        QString snack;
    };
    // Declined comes first, as it leaves both recordings in place for the second case. When
    // accepted, Channel 1002 leaves the list and the new recording goes to its end, behind the
    // other line.
    const QList<Case> cases{
        {"declined", false, {QStringLiteral("Channel 1002"), QStringLiteral("Other line")}, QString()},
        {"accepted", true, {QStringLiteral("Other line"), QStringLiteral("Channel 1001")}, QStringLiteral("Recording started · Channel 1001")},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_world->asked.clear();
        m_world->snacks.clear();
        m_world->answer = tc.answer;
        drive(screen.onRecord(one));
        ASSERT_EQ(m_world->asked.size(), 1);
        EXPECT_EQ(m_world->asked.first().title, QStringLiteral("Already recording"));
        EXPECT_EQ(m_world->asked.first().body, question);
        EXPECT_EQ(m_world->asked.first().action, QStringLiteral("Record"));
        EXPECT_EQ(recordingTitles(), tc.recording);
        // An empty expected text stands for no notice at all.
        EXPECT_EQ(m_world->snacks, tc.snack.isEmpty() ? QStringList{} : QStringList{tc.snack});
    }
    for (const ActiveRecording &running : c().read(activeRecordingsProvider))
        EXPECT_NE(running.id, twoId);
    // Still two: one recording on p was traded for another, and q's was not touched.
    EXPECT_EQ(m_rig->recorder().runningCount(), 2);
}

// The question is accepted here, as the world's answer stays true, yet nothing is stopped: the use
// it names is a booking and not a record-now that the tab could end.
TEST_F(LiveRecording, ALineABookingHoldsStopsNothing)
{
    serveChannel(QStringLiteral("1001"));
    const QString booked = serveChannel(QStringLiteral("1002"));
    const QString otherLine = serveChannel(QStringLiteral("2001"));
    LiveScreenController &screen = openScreen();
    const zv::LiveChannel one = tabChannel(QStringLiteral("1001"));
    drive([](ProviderContainer &state, QString url) -> QCoro::Task<void> {
        const bool started = co_await startRecordNowRaw(state, QStringLiteral("2001"), QStringLiteral("q"), QStringLiteral("Other line"), url);
        EXPECT_TRUE(started);
    }(c(), otherLine));
    // Due from the fake clock's present moment and 3,600 seconds long, so it begins at once and is
    // still running when the button is pressed.
    ScheduleRequest booking;
    booking.durationSeconds = 3'600;
    booking.start = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs());
    booking.title = QStringLiteral("Channel 1002 — Late news");
    booking.url = booked;
    booking.channelId = QStringLiteral("1002");
    booking.playlistId = QStringLiteral("p");
    ASSERT_TRUE(runTask(c().read(scheduleServiceProvider)->schedule(booking)));
    // The booking went in through the service directly; invalidating makes the provider read the
    // list again.
    c().invalidate(scheduledRecordingsProvider);
    const auto hasBooking = [](const QList<ScheduledRecording> &list) {
        return std::any_of(list.begin(), list.end(), [](const ScheduledRecording &b) { return b.title == QStringLiteral("Channel 1002 — Late news"); });
    };
    ASSERT_TRUE(settledValue(scheduledRecordingsProvider, hasBooking));
    // Both captures, the other line's and the booking's, must really be under way, or p's line
    // might still be free when the button is pressed.
    ASSERT_TRUE(waitUntil([&] { return m_rig->recorder().runningCount() == 2 && capturesBegun(); }, std::chrono::seconds(20)));

    drive(screen.onRecord(one));
    ASSERT_EQ(m_world->asked.size(), 1);
    EXPECT_EQ(m_world->asked.first().title, QStringLiteral("Already recording"));
    EXPECT_TRUE(m_world->asked.first().body.endsWith(QStringLiteral("\"Channel 1002 — Late news\".")));
    EXPECT_EQ(recordingTitles(), QStringList{QStringLiteral("Other line")}) << "the other line's record-now goes on";
    EXPECT_TRUE(hasBooking(runTask(c().read(scheduleServiceProvider)->list()))) << "the booking goes on";
    EXPECT_EQ(m_rig->recorder().runningCount(), 2);
    EXPECT_EQ(m_world->snacks, QStringList{QStringLiteral("Recording failed")}) << "the recorder keeps the line for the booking";
    // The press let the preview go, and bringing it back met the same full line.
    EXPECT_TRUE(screen.previewUrl().isEmpty());
    EXPECT_EQ(screen.refusedIdentity(), QStringLiteral("p|1001")) << "the preview came back to a full line";
}

TEST_F(LiveRecording, ThePreviewFollowsRecordingsThatEnd)
{
    serveChannel(QStringLiteral("1001"));
    serveChannel(QStringLiteral("1002"));
    LiveScreenController &screen = openScreen();
    const zv::LiveChannel one = tabChannel(QStringLiteral("1001"));
    const zv::LiveChannel two = tabChannel(QStringLiteral("1002"));

    // The relayed recording ends elsewhere (the channel sheet's stop row): live from the
    // provider again.
    drive(screen.onRecord(one));
    preview(screen, one);
    ASSERT_TRUE(isLoopbackStreamUrl(screen.previewUrl()));
    // Stopped past the screen, which gets no call of its own and has to notice the end by itself.
    runTask(stopRecordNow(c(), c().read(activeRecordingsProvider).first()));
    EXPECT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1001")); }));

    // A preview refused for the full line starts by itself once the recording that filled it ends.
    drive(screen.onRecord(two));
    // Channel 1002's recording holds the one stream of p, so this preview is refused and
    // remembered as "p|1001".
    preview(screen, one);
    ASSERT_EQ(screen.refusedIdentity(), QStringLiteral("p|1001"));
    ASSERT_TRUE(screen.previewUrl().isEmpty());
    // The first entry is channel 1002's, as the earlier recording has already ended.
    runTask(stopRecordNow(c(), c().read(activeRecordingsProvider).first()));
    EXPECT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1001")); }));
    // The refusal has to be cleared along with the start, or the screen would report a full line
    // beside a running preview.
    EXPECT_TRUE(screen.refusedIdentity().isEmpty());
}

} // namespace
} // namespace zv::test
