/*
 * Drives the guide page of a single channel through ChannelEpgController: its day tabs, programme
 * rows, action chips, reminders and recordings. openWith() makes the panel serve a set of
 * listings, attaches a controller for stream 7 and waits for the schedule; the tests then send
 * keys and clicks and read back what the page would show. The fake live clock decides what is on
 * air and how long a notice stays, so time moves only when a test advances it. The player and the
 * snack bar are replaced by recorders of their calls, and the second fixture adds an in-memory
 * recorder, which brings in the Record chip.
 */
#include "features/guide/channel_epg_controller.h"

#include "features/player/player_routes.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/guide/guide_days.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_clock.h"
#include "state/live/live_schedules.h"
#include "state/maker_service.h"
#include "state/preference_switches.h"
#include "support/env_override.h"
#include "support/memory_recorder.h"
#include "widgets/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace channel_epg_test {

using namespace zv;
using namespace zv::test;

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3'600;

// Berlin wall time as epoch seconds. The zone is named outright, so the result does not depend on
// the machine, and file-level constants can use it before a fixture sets the local zone.
qint64 berlinAt(const QDate &date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute), QTimeZone("Europe/Berlin")).toSecsSinceEpoch();
}

// Title in Base64, start text in UTC and timestamps as strings, the form in which the panel
// answers get_simple_data_table.
QJsonObject listing(const QString &title, qint64 start, qint64 stop)
{
    return {{QStringLiteral("title"), QString::fromLatin1(title.toUtf8().toBase64())},
            {QStringLiteral("start"), QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("start_timestamp"), QString::number(start)},
            {QStringLiteral("stop_timestamp"), QString::number(stop)}};
}

// Sunday 10 March 2024, 12:10 in Berlin.
const QDate kToday(2024, 3, 10);
// The time is fixed so that "Noon news", 12:00 to 12:30, is ten minutes in. The seven days from
// here end on 16 March, before the clocks change, so each has 24 hours.
const qint64 kNow = berlinAt(kToday, 12, 10);

struct OpenedChannel
{
    Playable playable;
};

class ChannelEpgControllerTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        // The clock style outlives the container, so it is remembered here and restored at the end
        // of TearDown.
        m_was24 = use24HourClock();
        setUse24HourClock(true);
    }
    void TearDown() override
    {
        // The controller goes first. The event loop then runs for a moment, so that work it had
        // started can finish before the container is torn down.
        m_epg.reset();
        spin(100);
        ContentActionsTest::TearDown();
        setUse24HourClock(m_was24);
    }

    std::vector<Override> extraOverrides() override
    {
        // The pooled guide returns nothing and the channel lists are empty, which leaves the
        // panel's listings as the guide these tests work with.
        std::vector<Override> extra{
            liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_live)),
            linkInfoProvider.overrideWithValue(LinkInfo{QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("device-key")}),
            pooledEpgFetchProvider.overrideWithValue(
                [](QString, QString, QJsonArray, int) -> QCoro::Task<QList<PooledChannelGuide>> { co_return QList<PooledChannelGuide>{}; }),
            scheduleChannelListsProvider.overrideWith([](Ref &) { return ScheduleChannelLists{}; }),
            livePlayerOpenerProvider.overrideWithValue(
                LivePlayerOpener([this](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions) -> QCoro::Task<void> {
                    m_opened.append(playable);
                    // Without this keyword the lambda would not be a coroutine and would reach its
                    // end without returning a task.
                    co_return;
                })),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
        };
        for (Override &more : channelEpgOverrides())
            extra.push_back(std::move(more));
        return extra;
    }
    // Lets a derived fixture add overrides without repeating the ones above. It is called while
    // the container is being set up, so anything it creates is there before the test body starts.
    virtual std::vector<Override> channelEpgOverrides() { return {}; }

    // The guide of stream 7 that the panel answers, then the page on that channel with its
    // schedule loaded.
    ChannelEpgController &openWith(const QJsonArray &listings)
    {
        // The answer must be in place before attach(), which starts the loading.
        m_panel.setFault(QStringLiteral("get_simple_data_table"),
                         PanelFault::body(QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"), listings}}).toJson()));
        addPanel();
        waitForPlaylists(1);
        LiveChannel::Fields f;
        f.streamId = QStringLiteral("7");
        f.name = QStringLiteral("Arte");
        f.playlistId = QStringLiteral("p");
        // A local path on purpose: logoUrl() has to come out empty for it, as the first test
        // checks.
        f.streamIcon = QStringLiteral("file:///etc/passwd");
        m_epg = std::make_unique<ChannelEpgController>();
        m_epg->setChannel(LiveChannel(std::move(f)));
        m_epg->attach(c());
        // EXPECT, as a function that returns a reference cannot use ASSERT. If loading never ends,
        // the test goes on and its own checks fail too.
        EXPECT_TRUE(waitUntil([&] { return !m_epg->loading(); }));
        // Gives updates queued behind the load a chance to arrive before the test acts on the
        // rows.
        spin(50);
        return *m_epg;
    }

    // Only the day on show: rows() is refilled when the day changes, so this list follows the
    // selected tab.
    QStringList titles() const
    {
        QStringList out;
        for (const ChannelEpgRow &row : m_epg->rows()->rows())
            out << row.programme.title();
        return out;
    }

    // One key and the state the page must be in after it: the pane with the focus, the day counted
    // from today, and the row.
    struct Step
    {
        int key;
        QString pane;
        int day;
        int cursor;
    };
    void press(const QList<Step> &steps)
    {
        for (const Step &step : steps) {
            // keyPressed() must return true even for keys that change nothing, so that no key gets
            // past the page.
            EXPECT_TRUE(m_epg->keyPressed(step.key));
            const QString where = QStringLiteral("after key %1").arg(step.key, 0, 16);
            EXPECT_EQ(m_epg->paneText(), step.pane) << where.toStdString();
            EXPECT_EQ(m_epg->day(), step.day) << where.toStdString();
            EXPECT_EQ(m_epg->cursor(), step.cursor) << where.toStdString();
        }
    }

    // Listings for day 0 (one on air, then five) and one programme a day after that.
    static QJsonArray aWeek()
    {
        QJsonArray out;
        out.append(listing(QStringLiteral("Noon news"), berlinAt(kToday, 12, 0), berlinAt(kToday, 12, 30)));
        // One hour each, back to back from 12:30: "Afternoon 0" is 12:30 to 13:30, "Afternoon 4"
        // is 16:30 to 17:30. With "Noon news" that makes six rows for today.
        for (int i = 0; i < 5; ++i)
            out.append(listing(QStringLiteral("Afternoon %1").arg(i), berlinAt(kToday, 12, 30) + i * kHour,
                               berlinAt(kToday, 13, 30) + i * kHour));
        for (int d = 1; d < 7; ++d)
            out.append(listing(QStringLiteral("Day %1").arg(d), berlinAt(kToday.addDays(d), 20, 0), berlinAt(kToday.addDays(d), 21, 0)));
        return out;
    }

    test::LocalTimeZone m_zone{"Europe/Berlin"};
    // In milliseconds, while kNow is in seconds.
    FakeClock m_live{kNow * 1000};
    bool m_was24 = true;
    std::unique_ptr<ChannelEpgController> m_epg;
    QList<Playable> m_opened;
    QStringList m_snacks;
};

// The same page with recording offered by an in-memory recorder.
class ChannelEpgRecordingTest : public ChannelEpgControllerTest
{
protected:
    std::vector<Override> channelEpgOverrides() override
    {
        // The recorder reads the page's own clock, so both agree on what has started or ended. It
        // is created while the overrides are gathered and is null before SetUp.
        m_recorder = std::make_shared<MemoryRecorder>([this] { return m_live.nowMs(); });
        return {memoryRecorderOverride(m_recorder)};
    }

    // Presses the keys, then waits for the notice the last one brings.
    QString noticeAfter(const QList<int> &keys)
    {
        // The earlier notice is remembered so that one still on show is not taken for the new one.
        // If the new notice has the same words, the wait runs its full five seconds and the text
        // is returned all the same.
        const QString before = m_epg->notice();
        for (int key : keys)
            m_epg->keyPressed(key);
        waitUntil([&] { return !m_epg->notice().isEmpty() && m_epg->notice() != before; }, std::chrono::seconds(5));
        return m_epg->notice();
    }

    // Shared with the container, so that tests can look at the requests and bookings it received.
    std::shared_ptr<MemoryRecorder> m_recorder;
};

// 25 s into a programme of 100 s is 0.25. Times before the start give 0 and times after the end
// give 1.
TEST(ChannelEpgProgress, ElapsedOverLengthInWholeSecondsClamped)
{
    EpgProgramme::Fields f;
    f.start = 1'000;
    f.stop = 1'100;
    const EpgProgramme p(f);
    EXPECT_DOUBLE_EQ(channelEpgProgress(p, 1'025), 0.25);
    EXPECT_DOUBLE_EQ(channelEpgProgress(p, 900), 0.0);
    EXPECT_DOUBLE_EQ(channelEpgProgress(p, 2'000), 1.0);
    // With start and stop equal there is no length to divide by, and the result is 0.
    f.stop = 1'000;
    EXPECT_DOUBLE_EQ(channelEpgProgress(EpgProgramme(f), 1'000), 0.0);
}

TEST_F(ChannelEpgControllerTest, OpensOnTheProgrammeOnAirWithItsHeaderAndTabs)
{
    ChannelEpgController &epg = openWith(aWeek());

    EXPECT_EQ(epg.paneText(), QStringLiteral("programmes"));
    EXPECT_EQ(titles().first(), QStringLiteral("Noon news"));
    EXPECT_EQ(titles().size(), 6);
    const ChannelEpgRow &onAir = epg.rows()->rows().first();
    EXPECT_TRUE(onAir.onAir);
    EXPECT_EQ(onAir.startTime, QStringLiteral("12:00"));
    EXPECT_EQ(onAir.timeRange, QStringLiteral("12:00 – 12:30"));
    // 12:10 is ten of thirty minutes in.
    EXPECT_NEAR(onAir.progress, 1.0 / 3.0, 1e-9);
    // Recording is not offered by the stand-in recorder: one chip.
    EXPECT_EQ(epg.chipLabels(), QStringList{QStringLiteral("[Watch]")});
    EXPECT_EQ(epg.selectedTitle(), QStringLiteral("Noon news"));
    // The header shows the name in capitals, while the player is later given "Arte" as it was set.
    EXPECT_EQ(epg.channelName(), QStringLiteral("ARTE"));
    EXPECT_EQ(epg.logoUrl(), QString()) << "only http and https pictures";
    EXPECT_EQ(epg.clockText(), QStringLiteral("12:10"));
    EXPECT_EQ(epg.dateText(), QStringLiteral("Sunday, 10 Mar"));
    // Today plus six days. Only the first tab has a word in place of the weekday.
    const QVariantList tabs = epg.dayTabs();
    ASSERT_EQ(tabs.size(), 7);
    EXPECT_EQ(tabs.at(0).toMap().value(QStringLiteral("top")).toString(), QStringLiteral("Today"));
    EXPECT_EQ(tabs.at(1).toMap().value(QStringLiteral("top")).toString(), QStringLiteral("Mon"));
    EXPECT_EQ(tabs.at(1).toMap().value(QStringLiteral("bottom")).toString(), QStringLiteral("11 Mar"));
}

// Walks through the page by keys alone and checks pane, day and row after each one. Up from the
// first row leads to the day strip and Down leads back; Left and Right change the day in the
// strip, while the page and channel keys change it without leaving the list. At either end of the
// days or rows the key is taken but nothing moves.
TEST_F(ChannelEpgControllerTest, KeysMoveBetweenPanesDaysAndRowsAndEveryKeyIsConsumed)
{
    ChannelEpgController &epg = openWith(aWeek());
    int closes = 0;
    QObject::connect(&epg, &ChannelEpgController::closeRequested, [&] { ++closes; });
    QList<int> listJumps;
    QList<int> stripJumps;
    // Both signals carry a scroll offset; the lists keep them in order so that they can be matched
    // to the moves.
    QObject::connect(&epg, &ChannelEpgController::revealList, [&](int offset) { listJumps << offset; });
    QObject::connect(&epg, &ChannelEpgController::revealDayStrip, [&](int offset) { stripJumps << offset; });

    const QString programmes = QStringLiteral("programmes");
    const QString days = QStringLiteral("days");
    press({
        {Qt::Key_Down, programmes, 0, 1},
        {Qt::Key_Down, programmes, 0, 2},
        {Qt::Key_Down, programmes, 0, 3},
        {Qt::Key_Up, programmes, 0, 2},
        {Qt::Key_Up, programmes, 0, 1},
        {Qt::Key_Up, programmes, 0, 0},
        {Qt::Key_Up, days, 0, 0},          // the first row hands over to the day strip
        {Qt::Key_Up, days, 0, 0},          // nothing above the strip
        {Qt::Key_Left, days, 0, 0},        // no day before today
        {Qt::Key_Right, days, 1, 0},
        {Qt::Key_Right, days, 2, 0},
        {Qt::Key_Down, programmes, 2, 0},
        {Qt::Key_PageUp, programmes, 3, 0},
        {Qt::Key_ChannelUp, programmes, 4, 0},
        {Qt::Key_PageUp, programmes, 5, 0},
        {Qt::Key_PageUp, programmes, 6, 0},
        {Qt::Key_ChannelUp, programmes, 6, 0}, // no day after the sixth
        {Qt::Key_PageDown, programmes, 5, 0},
        {Qt::Key_ChannelDown, programmes, 4, 0},
        {Qt::Key_Down, programmes, 4, 0},  // the last row: nothing
        {Qt::Key_A, programmes, 4, 0},
        {Qt::Key_Tab, programmes, 4, 0},
    });
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Day 4")});
    // The three Down presses ask for row × 56 − 130, which is -74, -18 and 38. Negative offsets
    // are passed on as they are.
    EXPECT_EQ(listJumps.mid(0, 3), (QList<int>{56 - 130, 2 * 56 - 130, 3 * 56 - 130}));
    // Changing the day has put the list back to the top.
    EXPECT_EQ(epg.lastListOffset(), 0);
    // Days 1, 2 and 3 give day × 118 − 160: -42, 76 and 194. The Left press on day 0 before them
    // changed no day and sent nothing, or -160 would come first.
    EXPECT_EQ(stripJumps.mid(0, 3), (QList<int>{118 - 160, 2 * 118 - 160, 3 * 118 - 160}));
    EXPECT_EQ(epg.lastDayStripOffset(), 4 * 118 - 160);

    // Days pane: OK returns to the list, as Down does.
    press({{Qt::Key_PageDown, programmes, 3, 0}});
    // A click on a tab both selects the day and moves the focus to the strip, so Return is needed
    // to get back to the list.
    epg.tabClicked(0);
    EXPECT_EQ(epg.paneText(), days);
    EXPECT_EQ(epg.day(), 0);
    press({{Qt::Key_Return, programmes, 0, 0}});
    EXPECT_EQ(epg.hints().size(), 5);

    EXPECT_EQ(closes, 0);
    // The controller only asks to be closed and stays as it is, so the second key sends the signal
    // again and both are counted.
    EXPECT_TRUE(epg.keyPressed(Qt::Key_Escape));
    EXPECT_TRUE(epg.keyPressed(Qt::Key_Back));
    EXPECT_EQ(closes, 2);
}

TEST_F(ChannelEpgControllerTest, ADayChangePutsTheCursorOnTheFirstRowWithTheFirstChip)
{
    ChannelEpgController &epg = openWith(aWeek());
    // Row 3 is "Afternoon 2", which has not begun, so its chip offers a reminder instead of
    // watching.
    epg.rowClicked(3);
    EXPECT_EQ(epg.cursor(), 3);
    EXPECT_EQ(epg.chipLabels(), QStringList{QStringLiteral("[Remind]")});
    // Page up moves one day ahead. Day 1 has a single row, so a cursor left at 3 would point past
    // the end.
    epg.keyPressed(Qt::Key_PageUp);
    EXPECT_EQ(epg.cursor(), 0);
    EXPECT_EQ(epg.action(), 0);
    EXPECT_EQ(epg.selectedTitle(), QStringLiteral("Day 1"));
    // Clicking a row outside the list does nothing.
    epg.rowClicked(9);
    EXPECT_EQ(epg.cursor(), 0);
}

TEST_F(ChannelEpgControllerTest, AProgrammeAcrossMidnightBelongsToTheDayItStarts)
{
    // Tuesday is day 2. Its film ends at 00:30 on Wednesday, when "Night" begins, so the two share
    // midnight but not a day.
    const QDate tuesday = kToday.addDays(2);
    ChannelEpgController &epg = openWith({
        listing(QStringLiteral("Late film"), berlinAt(tuesday, 23, 30), berlinAt(tuesday.addDays(1), 0, 30)),
        listing(QStringLiteral("Night"), berlinAt(tuesday.addDays(1), 0, 30), berlinAt(tuesday.addDays(1), 1, 30)),
    });
    // Today and Monday both have no rows, yet the text differs: one speaks of the whole channel,
    // the other of that day.
    EXPECT_EQ(epg.emptyText(), QStringLiteral("No guide data for this channel"));
    epg.keyPressed(Qt::Key_PageUp);
    EXPECT_EQ(epg.emptyText(), QStringLiteral("Nothing listed for this day"));
    epg.keyPressed(Qt::Key_PageUp);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Late film")});
    epg.keyPressed(Qt::Key_PageUp);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Night")});
}

TEST_F(ChannelEpgControllerTest, OkOnTheProgrammeOnAirWatchesTheChannel)
{
    ChannelEpgController &epg = openWith(aWeek());
    epg.keyPressed(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !m_opened.isEmpty(); }));
    EXPECT_EQ(m_opened.first().title, QStringLiteral("Arte"));
    // The stream id is followed directly by the file extension, so "/7." cannot match a longer id
    // such as 77.
    EXPECT_TRUE(m_opened.first().url.contains(QStringLiteral("/7."))) << m_opened.first().url.toStdString();
    EXPECT_TRUE(m_snacks.isEmpty());
}

// In chipLabels() the brackets mark the chosen chip. Left and Right move between chips while the
// list has the focus, and change the day only in the strip.
TEST_F(ChannelEpgRecordingTest, TheChipsFollowTheProgrammeAndRightReachesTheRecordChip)
{
    ChannelEpgController &epg = openWith(aWeek());
    EXPECT_EQ(epg.chipLabels(), (QStringList{QStringLiteral("[Watch]"), QStringLiteral("Record")}));
    epg.keyPressed(Qt::Key_Right);
    EXPECT_EQ(epg.chipLabels(), (QStringList{QStringLiteral("Watch"), QStringLiteral("[Record]")}));
    EXPECT_TRUE(epg.chips().at(1).toMap().value(QStringLiteral("red")).toBool());
    epg.keyPressed(Qt::Key_Left);
    EXPECT_EQ(epg.action(), 0);
    // The next row is still to come, so its first chip turns from Watch into Remind, while Record
    // stays.
    epg.keyPressed(Qt::Key_Down);
    EXPECT_EQ(epg.chipLabels(), (QStringList{QStringLiteral("[Remind]"), QStringLiteral("Record")}));
    // The days pane shows no chips.
    epg.keyPressed(Qt::Key_Up);
    // The first Up only returned to row 0; this one leaves the list for the strip.
    epg.keyPressed(Qt::Key_Up);
    EXPECT_TRUE(epg.chips().isEmpty());
}

TEST_F(ChannelEpgRecordingTest, RemindTwiceSetsThenClearsTheReminderAndItsBell)
{
    ChannelEpgController &epg = openWith(aWeek());
    // Row 1 is "Afternoon 0", which starts at 12:30, twenty minutes from now.
    epg.keyPressed(Qt::Key_Down);

    EXPECT_EQ(noticeAfter({Qt::Key_Return}), QStringLiteral("Reminder set"));
    ASSERT_TRUE(waitUntil([&] { return epg.rows()->rows().at(1).reminded; }));
    EXPECT_EQ(epg.chipLabels().first(), QStringLiteral("[Cancel reminder]"));
    // Programmes keep their start in seconds, but the reminder id is built from milliseconds.
    const qint64 startMs = epg.rows()->rows().at(1).programme.start() * 1000;
    // The id joins playlist, start and stream, so this finds exactly the reminder for this
    // programme on this channel.
    EXPECT_TRUE(runTask(db().hasReminder(scopedReminderId(QStringLiteral("p"), startMs, QStringLiteral("7")))));

    // Four seconds clear the first notice, so the next one appears on an empty line.
    m_live.advanceMs(4'000);
    EXPECT_EQ(noticeAfter({Qt::Key_Return}), QStringLiteral("Reminder removed"));
    ASSERT_TRUE(waitUntil([&] { return !epg.rows()->rows().at(1).reminded; }));
    EXPECT_FALSE(runTask(db().hasReminder(scopedReminderId(QStringLiteral("p"), startMs, QStringLiteral("7")))));
    EXPECT_EQ(epg.chipLabels().first(), QStringLiteral("[Remind]"));
}

// The first notice appears at 0 s and the second at 3 s. The first would have ended at 4 s, where
// the second must still be on show; it is there at 6.9 s and gone at 7 s, four seconds after its
// own start.
TEST_F(ChannelEpgRecordingTest, ANoticeShowsForFourSecondsAndANewOneStartsAgain)
{
    ChannelEpgController &epg = openWith(aWeek());
    epg.keyPressed(Qt::Key_Down);
    EXPECT_EQ(noticeAfter({Qt::Key_Return}), QStringLiteral("Reminder set"));
    m_live.advanceMs(3'000);
    EXPECT_EQ(noticeAfter({Qt::Key_Return}), QStringLiteral("Reminder removed"));
    m_live.advanceMs(1'000);
    EXPECT_EQ(epg.notice(), QStringLiteral("Reminder removed")) << "the first notice's timer no longer runs";
    m_live.advanceMs(2'900);
    EXPECT_EQ(epg.notice(), QStringLiteral("Reminder removed"));
    m_live.advanceMs(100);
    EXPECT_EQ(epg.notice(), QString());
}

TEST_F(ChannelEpgRecordingTest, AnOkDuringTheReminderWriteIsDroppedAndTheRowFollowsTheNotice)
{
    ChannelEpgController &epg = openWith(aWeek());
    epg.keyPressed(Qt::Key_Down);
    QStringList notices;
    // The signal also comes when a notice is cleared, so empty texts are left out and the list
    // holds only what was shown.
    QObject::connect(&epg, &ChannelEpgController::noticeChanged, [&] {
        if (!epg.notice().isEmpty())
            notices << epg.notice();
    });
    const qint64 startMs = epg.rows()->rows().at(1).programme.start() * 1000;
    const QString id = scopedReminderId(QStringLiteral("p"), startMs, QStringLiteral("7"));

    // Both before the first write is done.
    epg.keyPressed(Qt::Key_Return);
    // Dropped, since the write begun by the first OK is still going on. If it counted, it would
    // take the reminder away again.
    epg.keyPressed(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    // Read without waiting: by the time the notice appears, the row and its chip must already show
    // the reminder.
    EXPECT_TRUE(epg.rows()->rows().at(1).reminded);
    EXPECT_EQ(epg.chipLabels().first(), QStringLiteral("[Cancel reminder]"));
    EXPECT_TRUE(runTask(db().hasReminder(id)));

    // The next OK, at once, acts on what the row shows.
    EXPECT_EQ(noticeAfter({Qt::Key_Return}), QStringLiteral("Reminder removed"));
    EXPECT_FALSE(epg.rows()->rows().at(1).reminded);
    EXPECT_EQ(epg.chipLabels().first(), QStringLiteral("[Remind]"));
    EXPECT_FALSE(runTask(db().hasReminder(id)));
    // Three presses of OK, two notices: the dropped one left no trace.
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Reminder set"), QStringLiteral("Reminder removed")}));
}

TEST_F(ChannelEpgRecordingTest, RecordOnAnUpcomingProgrammeSchedulesItThenCancelsIt)
{
    ChannelEpgController &epg = openWith(aWeek());
    epg.keyPressed(Qt::Key_Down);

    // Right moves from Remind to Record, and Return then acts on the chosen chip.
    const QString scheduled = noticeAfter({Qt::Key_Right, Qt::Key_Return});
    EXPECT_TRUE(scheduled.startsWith(QStringLiteral("Recording scheduled: Afternoon 0"))) << scheduled.toStdString();
    EXPECT_TRUE(scheduled.endsWith(QStringLiteral("leave this device on"))) << scheduled.toStdString();
    ASSERT_EQ(m_recorder->requests.size(), 1);
    EXPECT_EQ(m_recorder->requests.first().channelId, QStringLiteral("7"));
    EXPECT_EQ(m_recorder->requests.first().playlistId, QStringLiteral("p"));
    ASSERT_TRUE(waitUntil([&] { return epg.rows()->rows().at(1).scheduled; }));
    // The mark belongs to one programme, not to the whole channel.
    EXPECT_FALSE(epg.rows()->rows().at(2).scheduled);
    // The second chip stays chosen when its label changes, so the same key now cancels the
    // booking.
    EXPECT_EQ(epg.chipLabels(), (QStringList{QStringLiteral("Remind"), QStringLiteral("[Cancel]")}));

    // The first notice runs out before the next press, as its four seconds are over.
    m_live.advanceMs(4'000);
    EXPECT_EQ(noticeAfter({Qt::Key_Return}), QStringLiteral("Recording cancelled"));
    EXPECT_TRUE(m_recorder->booked.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !epg.rows()->rows().at(1).scheduled; }));
}

// "Blip" starts and ends at 13:00, fifty minutes from now. It is listed like any other row, but a
// recording of it would have no length, so it is refused with a notice and the recorder is never
// asked.
TEST_F(ChannelEpgRecordingTest, AProgrammeOfNoLengthCannotBeScheduled)
{
    ChannelEpgController &epg = openWith({
        listing(QStringLiteral("Noon news"), berlinAt(kToday, 12, 0), berlinAt(kToday, 12, 30)),
        listing(QStringLiteral("Blip"), berlinAt(kToday, 13, 0), berlinAt(kToday, 13, 0)),
    });
    ASSERT_EQ(titles(), (QStringList{QStringLiteral("Noon news"), QStringLiteral("Blip")}));
    epg.keyPressed(Qt::Key_Down);
    EXPECT_EQ(noticeAfter({Qt::Key_Right, Qt::Key_Return}), QStringLiteral("That programme has already finished"));
    EXPECT_TRUE(m_recorder->requests.isEmpty());
}

} // namespace channel_epg_test
