/*
 * Drives ProgrammeActions against an in-memory recorder, a fake clock and a scripted confirmation,
 * and checks the notices it answers with as well as the calls, bookings and reminder rows it
 * leaves behind. The fixture keeps the booking and reminder-slot providers listened to; a test
 * changes the recorder or the database, waits until the provider shows the change, and then acts.
 * Tables of cases share one recorder, so they empty it for each row and compare call counts as
 * differences. The last tests cover the status line's timer and the app's own confirmation dialog
 * in a window.
 */
#include "state/live/live_lists_fixture.h"

#include "core/async/clock_timer.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "state/active_content.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_clock.h"
#include "state/preference_switches.h"
#include "support/memory_recorder.h"
#include "support/root_navigator_scene.h"
#include "widgets/programme_actions.h"

#include "core/navigation/navigator.h"

#include <QFont>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// Bookings count in milliseconds while programmes count in seconds, so callers multiply a
// programme's start by 1000. The id is not set here; addBooking hands one out.
ScheduledRecording bookingOf(const QString &title, qint64 startMs, qint64 durationMs, const QString &channelId)
{
    ScheduledRecording booking;
    booking.title = title;
    booking.startMs = startMs;
    booking.durationMs = durationMs;
    booking.playlistId = QStringLiteral("p");
    booking.channelId = channelId;
    return booking;
}

// What the record confirmation was asked and what it answers.
struct ConfirmAsks
{
    // Entries have the form "channel|title", in the order of asking.
    QStringList asked;
    bool answer = true;
};

// The stand-in panel as the active playlist "p" on a fake clock, with the in-memory recorder
// and a record confirmation in the test's hands.
class ProgrammeActionsTest : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        if (withPlaylist()) {
            addPanel();
            waitForActiveRepo();
        }
        // The callbacks do nothing. Holding the subscriptions keeps both providers listened to
        // between the polls in bookingsWhen and slotHeld.
        m_bookingsHeld = std::make_unique<ProviderSubscription>(c().listen(scheduledRecordingsProvider, [](const auto *, const auto &) {}));
        m_slotsHeld = std::make_unique<ProviderSubscription>(c().listen(reminderSlotsProvider, [](const auto *, const auto &) {}));
        settled(scheduledRecordingsProvider);
    }
    void TearDown() override
    {
        // The subscriptions end before the base tear-down; left to the fixture's destructor they
        // would outlast it.
        m_bookingsHeld.reset();
        m_slotsHeld.reset();
        LiveListsTest::TearDown();
    }
    // Asked from SetUp and not from a constructor, so a derived fixture's override takes effect.
    // False leaves the panel out, and with it the active playlist.
    virtual bool withPlaylist() const { return true; }

    std::vector<Override> liveExtraOverrides() override
    {
        // The confirmer captures this shared copy and not the fixture, so the asks live as long as
        // the override that writes to them.
        std::shared_ptr<ConfirmAsks> asks = m_asks;
        std::vector<Override> extra;
        extra.push_back(memoryRecorderOverride(m_recorder));
        // Notes the question and answers at once with what `answer` holds at that moment, so a
        // test can change the answer between two asks.
        extra.push_back(recordConfirmerProvider.overrideWithValue(
            RecordConfirmer([asks](QObject *, QString channel, QString title) -> QCoro::Task<bool> {
                asks->asked.append(channel + u'|' + title);
                co_return asks->answer;
            })));
        return extra;
    }

    qint64 nowS() const { return m_clock.nowMs() / 1000; }
    // Start and stop are whole seconds since the epoch, the unit nowS() gives.
    static EpgProgramme programme(const QString &title, qint64 start, qint64 stop)
    {
        EpgProgrammeFields fields;
        fields.title = title;
        fields.start = start;
        fields.stop = stop;
        return EpgProgramme(fields);
    }
    static LiveChannel channel(const QString &streamId, const QString &name, const QString &playlistId = QStringLiteral("p"))
    {
        LiveChannelFields fields;
        fields.streamId = streamId;
        fields.name = name;
        // An empty playlist id leaves the field at its default.
        if (!playlistId.isEmpty())
            fields.playlistId = playlistId;
        return LiveChannel(fields);
    }

    // The bookings once the holder has read them anew and `ready` holds.
    QList<ScheduledRecording> bookingsWhen(const std::function<bool(const QList<ScheduledRecording> &)> &ready)
    {
        // Polls until the bookings are loaded and `ready` accepts them. Loading is tested apart
        // from having a value, so a list still present during a reload is not taken for the new
        // one. On a time-out the expectation fails and the last loaded list seen is returned, or
        // an empty one if there was none.
        QList<ScheduledRecording> out;
        EXPECT_TRUE(waitUntil([&] {
            const auto v = c().read(scheduledRecordingsProvider);
            if (v.isLoading() || !v.hasValue())
                return false;
            out = *v.valueOrNull();
            return ready(out);
        }));
        return out;
    }
    // Leaves nothing booked, requested or running, and returns once the bookings provider shows
    // the empty list. The call counters, the failure switches and the free space stay as they are,
    // so callers set those themselves and subtract the counts taken before a case.
    void resetRecorder()
    {
        m_recorder->booked.clear();
        m_recorder->requests.clear();
        c().set(activeRecordingsProvider, {});
        c().invalidate(scheduledRecordingsProvider);
        bookingsWhen([](const auto &list) { return list.isEmpty(); });
    }
    // Reads the default profile's rows straight from the database, counted from time 0, so no
    // provider has to catch up first.
    QStringList reminderIds()
    {
        QStringList out;
        for (const Reminder &row : runTask(db().upcomingReminders(QStringLiteral("default"), 0)))
            out.append(row.id);
        return out;
    }
    // Puts in a row past ProgrammeActions, under an id the test chooses. The row's start is in
    // seconds, though the ids carry milliseconds.
    void addReminderRow(const QString &id, const QString &streamId, qint64 startS)
    {
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = QStringLiteral("default"),
                                                    .channelId = streamId, .startTime = startS, .title = QStringLiteral("News")}));
    }
    // Waits until the loaded slots say what `held` asks, and returns false on a time-out. Call it
    // after a write and before the next action, so that the action does not meet slots from before
    // the write.
    bool slotHeld(const QString &streamId, const EpgProgramme &p, bool held)
    {
        return waitUntil([&] {
            const auto v = c().read(reminderSlotsProvider);
            return !v.isLoading() && v.hasValue() && hasProgrammeReminder(c(), streamId, p) == held;
        });
    }

    // The recorder asks the fake clock whenever it needs the time, so an advance of the clock
    // reaches it too.
    std::shared_ptr<MemoryRecorder> m_recorder = std::make_shared<MemoryRecorder>([this] { return m_clock.nowMs(); });
    std::shared_ptr<ConfirmAsks> m_asks = std::make_shared<ConfirmAsks>();
    std::unique_ptr<ProviderSubscription> m_bookingsHeld;
    std::unique_ptr<ProviderSubscription> m_slotsHeld;
};

// The same fixture without an active playlist, for the reminder id that has no playlist to name.
class ProgrammeActionsWithoutPlaylist : public ProgrammeActionsTest
{
protected:
    bool withPlaylist() const override { return false; }
};

TEST_F(ProgrammeActionsTest, RecordThenCancelTouchesOnlyThisChannelsBookingThoughAnotherStartsAtTheSameTime)
{
    // The 5 is the padding before the start, in minutes. The request below carries it in a field
    // of its own, while its start and its 1800 seconds remain those of the programme.
    c().read(recordPaddingProvider.notifier()).set(std::nullopt, 5);
    ProgrammeActions actions(c());
    const qint64 at = nowS() + 2 * 3600;
    const LiveChannel alpha = channel(QStringLiteral("1000"), QStringLiteral("Alpha"));
    const LiveChannel bravo = channel(QStringLiteral("1001"), QStringLiteral("Bravo"));
    const LiveChannel charlie = channel(QStringLiteral("1002"), QStringLiteral("Charlie"));
    const EpgProgramme news = programme(QStringLiteral("News"), at, at + 1800);
    const EpgProgramme later = programme(QStringLiteral("Later"), at + 1800, at + 3600);
    const EpgProgramme film = programme(QStringLiteral("Film"), at, at + 5400);

    // Bravo's booking starts exactly at the programmes' start: no padding of its own.
    ScheduledRecording bravoBooking = bookingOf(QStringLiteral("Bravo — Film"), at * 1000, 5'400'000, QStringLiteral("1001"));
    bravoBooking.id = m_recorder->addBooking(bravoBooking);
    // A booking put straight into the recorder is not announced, so the provider has to be told to
    // read again. The bookings made through recordChip further down need no such line.
    c().invalidate(scheduledRecordingsProvider);
    bookingsWhen([](const auto &list) { return list.size() == 1; });
    EXPECT_FALSE(actions.bookingFor(news, alpha.name(), alpha.playlistId()));

    const QString scheduled = runTask(actions.recordChip(alpha, std::nullopt, news, StopNotice::withTitle));
    // A prefix is enough here: the local clock time and the standby part follow it, and the
    // schedule test compares those in full.
    EXPECT_TRUE(scheduled.startsWith(QStringLiteral("Recording scheduled: News · "))) << scheduled.toStdString();
    ASSERT_EQ(m_recorder->requests.size(), 1);
    const ScheduleRequest &request = m_recorder->requests.first();
    EXPECT_EQ(request.channelId, QStringLiteral("1000"));
    EXPECT_EQ(request.playlistId, QStringLiteral("p"));
    EXPECT_EQ(request.title, QStringLiteral("Alpha — News"));
    EXPECT_EQ(request.padBeforeMinutes, 5);
    EXPECT_EQ(request.start.toSecsSinceEpoch(), at);
    EXPECT_EQ(request.durationSeconds, 1800);
    EXPECT_TRUE(request.url.contains(login() + QStringLiteral("/1000"))) << "the channel's own stream";

    const QList<ScheduledRecording> both = bookingsWhen([](const auto &list) { return list.size() == 2; });
    // One padding goes in for both channels, though just Alpha was booked with it. The match
    // therefore has to accept Bravo's unpadded start as well as Alpha's.
    const int pad = actions.padBeforeMinutes();
    EXPECT_EQ(pad, 5);
    EXPECT_TRUE(ProgrammeActions::bookedIn(both, news, alpha.name(), alpha.playlistId(), pad));
    // Later begins the second News stops. With five minutes of padding it would begin at `at` +
    // 1500, inside the time booked for News, and it must still not count as booked.
    EXPECT_FALSE(ProgrammeActions::bookedIn(both, later, alpha.name(), alpha.playlistId(), pad));
    EXPECT_TRUE(ProgrammeActions::bookedIn(both, film, bravo.name(), bravo.playlistId(), pad));
    EXPECT_FALSE(ProgrammeActions::bookedIn(both, film, charlie.name(), charlie.playlistId(), pad));
    EXPECT_FALSE(ProgrammeActions::bookedIn(both, news, alpha.name(), QStringLiteral("q"), pad)) << "another playlist's channel";

    // The same call now does the opposite, because it finds the booking the first one made. The id
    // below proves that the one left is Bravo's.
    EXPECT_EQ(runTask(actions.recordChip(alpha, std::nullopt, news, StopNotice::withTitle)), QStringLiteral("Recording cancelled"));
    ASSERT_EQ(m_recorder->booked.size(), 1);
    EXPECT_EQ(m_recorder->booked.first().id, bravoBooking.id);
    bookingsWhen([](const auto &list) { return list.size() == 1; });
    EXPECT_FALSE(actions.bookingFor(news, alpha.name(), alpha.playlistId()));
    EXPECT_TRUE(actions.bookingFor(film, bravo.name(), bravo.playlistId()));
}

// What the record chip does by the programme's state, the channel's recording and its booking.
TEST_F(ProgrammeActionsTest, TheRecordChipStopsRecordsNowSchedulesOrCancels)
{
    ProgrammeActions actions(c());
    const LiveChannel alpha = channel(QStringLiteral("1000"), QStringLiteral("Alpha"));
    const qint64 now = nowS();
    const EpgProgramme onAir = programme(QStringLiteral("Now"), now - 600, now + 600);
    const EpgProgramme upcoming = programme(QStringLiteral("Next"), now + 600, now + 2400);
    const EpgProgramme ended = programme(QStringLiteral("Gone"), now - 2400, now - 600);
    ActiveRecording running;
    running.id = 90;
    running.channelId = QStringLiteral("1000");
    running.title = QStringLiteral("Alpha");
    running.playlistId = QStringLiteral("p");
    // The title joins channel and programme as "Alpha — Next", the form ProgrammeActions gives its
    // own requests. The 1800 seconds from now + 600 to now + 2400 become 1'800'000 ms.
    const ScheduledRecording upcomingBooking = bookingOf(QStringLiteral("Alpha — Next"), (now + 600) * 1000, 1'800'000, QStringLiteral("1000"));
    const ScheduledRecording onAirBooking = bookingOf(QStringLiteral("Alpha — Now"), (now - 600) * 1000, 1'200'000, QStringLiteral("1000"));

    struct Case
    {
        const char *name;
        EpgProgramme programme;
        bool recording = false;
        std::optional<ScheduledRecording> booking;
        StopNotice stopNotice = StopNotice::withTitle;
        bool recorderOffered = true;
        bool recordNowFails = false;
        QString text; // a prefix of the answer; empty: no answer
        // The recorder calls this one case must cause. A call that fails still counts, as in the
        // row where record-now fails.
        int stops = 0, recordNows = 0, schedules = 0, cancels = 0;
    };
    // The rows show which state wins. On air, a running recording is stopped even if a booking
    // exists too; without one, a booking is cancelled before record-now is considered. For an
    // upcoming programme the running recording plays no part, and an ended one gets no answer even
    // while the channel records.
    const QList<Case> cases{
        {"on air while recording", onAir, true, std::nullopt, StopNotice::withTitle, true, false,
         QStringLiteral("Stopped recording Alpha"), 1, 0, 0, 0},
        {"on air while recording, plain", onAir, true, onAirBooking, StopNotice::plain, true, false,
         QStringLiteral("Recording stopped"), 1, 0, 0, 0},
        {"on air", onAir, false, std::nullopt, StopNotice::withTitle, true, false, QStringLiteral("Recording Alpha"), 0, 1, 0, 0},
        {"on air, record-now fails", onAir, false, std::nullopt, StopNotice::withTitle, true, true,
         QStringLiteral("Recording failed"), 0, 1, 0, 0},
        {"on air and booked", onAir, false, onAirBooking, StopNotice::withTitle, true, false,
         QStringLiteral("Recording cancelled"), 0, 0, 0, 1},
        {"upcoming", upcoming, false, std::nullopt, StopNotice::withTitle, true, false,
         QStringLiteral("Recording scheduled: Next · "), 0, 0, 1, 0},
        {"upcoming and booked", upcoming, true, upcomingBooking, StopNotice::withTitle, true, false,
         QStringLiteral("Recording cancelled"), 0, 0, 0, 1},
        {"ended", ended, true, std::nullopt, StopNotice::withTitle, true, false, QString(), 0, 0, 0, 0},
        {"recording not offered", upcoming, false, std::nullopt, StopNotice::withTitle, false, false, QString(), 0, 0, 0, 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        resetRecorder();
        m_recorder->offered = tc.recorderOffered;
        m_recorder->failRecordNow = tc.recordNowFails;
        // Whether recording is offered was worked out from the former switch, so it must be asked
        // again once `offered` changes.
        c().invalidate(canRecordProvider);
        if (tc.recording)
            c().set(activeRecordingsProvider, {running});
        if (tc.booking) {
            m_recorder->addBooking(*tc.booking);
            c().invalidate(scheduledRecordingsProvider);
            // The chip decides by the bookings, so the added one has to be visible before it is
            // pressed.
            bookingsWhen([](const auto &list) { return list.size() == 1; });
        }
        const int stops = m_recorder->stopCalls, recordNows = m_recorder->recordNowCalls;
        const int schedules = m_recorder->scheduleCalls, cancels = m_recorder->cancelCalls;

        const QString text = runTask(actions.recordChip(alpha, std::nullopt, tc.programme, tc.stopNotice));
        // Every string starts with the empty string, so startsWith would accept any answer here; a
        // case without an answer needs the exact comparison.
        if (tc.text.isEmpty())
            EXPECT_EQ(text, QString());
        else
            EXPECT_TRUE(text.startsWith(tc.text)) << text.toStdString();
        EXPECT_EQ(m_recorder->stopCalls - stops, tc.stops);
        EXPECT_EQ(m_recorder->recordNowCalls - recordNows, tc.recordNows);
        EXPECT_EQ(m_recorder->scheduleCalls - schedules, tc.schedules);
        EXPECT_EQ(m_recorder->cancelCalls - cancels, tc.cancels);
    }
    // The last row leaves recording switched off, and what follows needs it on.
    m_recorder->offered = true;
    m_recorder->failRecordNow = false;
    c().invalidate(canRecordProvider);

    resetRecorder();
    // The round trip without a hand-made running entry: recordNow puts the recording into the
    // list, and the chip then finds it there and takes it out.
    EXPECT_EQ(runTask(actions.recordNow(alpha)), QStringLiteral("Recording Alpha"));
    ASSERT_EQ(c().read(activeRecordingsProvider).size(), 1) << "a started recording joins the running list";
    EXPECT_EQ(runTask(actions.recordChip(alpha, std::nullopt, onAir, StopNotice::withTitle)), QStringLiteral("Stopped recording Alpha"));
    EXPECT_TRUE(c().read(activeRecordingsProvider).isEmpty());
}

// The schedule notice ends by the standby verdict, or asks to leave the device on.
TEST_F(ProgrammeActionsTest, ScheduleAnswersByTheStandbyVerdictAndRecordsWhatIsLeft)
{
    ProgrammeActions actions(c());
    const LiveChannel alpha = channel(QStringLiteral("1000"), QStringLiteral("Alpha"));
    const qint64 now = nowS();
    const EpgProgramme upcoming = programme(QStringLiteral("Next"), now + 600, now + 2400);
    // Formatted from the local time by the app's own function, so the expected text holds in
    // whatever time zone the tests run.
    const QString at = formatClockTime(QDateTime::fromSecsSinceEpoch(now + 600).toLocalTime().time());
    struct Case
    {
        const char *name;
        const char *stored; // "standby_verdict"; null: nothing stored
        ScheduleNotice notice;
        bool refused;
        QString text;
    };
    // The notice kind goes before the stored verdict: keepDeviceOn says to leave the device on,
    // and gives no time, even with "records" stored. With nothing stored, timeAndStandby ends in
    // that same advice. A refused schedule answers with the failure alone.
    const QList<Case> cases{
        {"unknown", nullptr, ScheduleNotice::timeAndStandby, false,
         "Recording scheduled: Next · " + at + " — leave this device on"},
        {"records", "records", ScheduleNotice::timeAndStandby, false,
         "Recording scheduled: Next · " + at + " — You can record with the TV off"},
        {"sleeps", "sleeps", ScheduleNotice::timeAndStandby, false,
         "Recording scheduled: Next · " + at + " — You can't record with the TV off"},
        {"keep the device on", "records", ScheduleNotice::keepDeviceOn, false,
         QStringLiteral("Recording scheduled: Next — leave this device on")},
        {"refused", "records", ScheduleNotice::timeAndStandby, true, QStringLiteral("Recording failed")},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        resetRecorder();
        PreferencesStore *prefs = c().read(preferencesStoreProvider);
        if (tc.stored)
            prefs->setString(QStringLiteral("standby_verdict"), QString::fromLatin1(tc.stored));
        else
            prefs->remove(QStringLiteral("standby_verdict"));
        m_recorder->refuseSchedule = tc.refused;
        // The verdict was read from the preferences earlier; without this the next case could
        // still be answered by the one before.
        c().invalidate(standbyCapabilityProvider);
        EXPECT_EQ(runTask(actions.schedule(alpha, std::nullopt, upcoming, tc.notice)), tc.text);
    }
    m_recorder->refuseSchedule = false;

    // A programme that began 20 minutes ago is booked from now to its stop.
    resetRecorder();
    const EpgProgramme begun = programme(QStringLiteral("Begun"), now - 1200, now + 1800);
    runTask(actions.schedule(alpha, std::nullopt, begun, ScheduleNotice::keepDeviceOn));
    ASSERT_EQ(m_recorder->requests.size(), 1);
    EXPECT_EQ(m_recorder->requests.first().start.toMSecsSinceEpoch(), m_clock.nowMs());
    // The programme lasts 3000 seconds, from now - 1200 to now + 1800. The 1200 already gone are
    // left out, which leaves 1800.
    EXPECT_EQ(m_recorder->requests.first().durationSeconds, 1800);

    // Starts and stops at the same second. With nothing to record it counts as finished, although
    // its start is still ten minutes away.
    const EpgProgramme instant = programme(QStringLiteral("Instant"), now + 600, now + 600);
    const EpgProgramme over = programme(QStringLiteral("Over"), now - 1200, now - 1);
    for (const EpgProgramme &p : {instant, over})
        EXPECT_EQ(runTask(actions.schedule(alpha, std::nullopt, p, ScheduleNotice::timeAndStandby)),
                  QStringLiteral("That programme has already finished"));
    // Five rows and the begun programme make six calls. The refused one is among them; the two
    // finished programmes were turned away before the recorder was called.
    EXPECT_EQ(m_recorder->scheduleCalls, 1 + static_cast<int>(cases.size()));
}

TEST_F(ProgrammeActionsTest, CancelThatFailsSaysSo)
{
    ProgrammeActions actions(c());
    const qint64 id = m_recorder->addBooking(bookingOf(QStringLiteral("Alpha — Next"), m_clock.nowMs() + 600'000, 1'800'000, QStringLiteral("1000")));
    m_recorder->failCancel = true;
    EXPECT_EQ(runTask(actions.cancel(m_recorder->booked.first())), QStringLiteral("Could not cancel that recording"));
    // After a failed cancel the booking must still be there, or the notice would be untrue.
    ASSERT_EQ(m_recorder->booked.size(), 1);
    EXPECT_EQ(m_recorder->booked.first().id, id);
}

// Remind twice clears what the first set, also when an older "rem:" row held the slot.
TEST_F(ProgrammeActionsTest, RemindTwiceSetsThenRemovesTheSlotWhicheverFormHeldIt)
{
    ProgrammeActions actions(c());
    const qint64 startS = nowS() + 3600;
    const EpgProgramme later = programme(QStringLiteral("News"), startS, startS + 1800);
    const QString startMs = QString::number(startS * 1000);

    EXPECT_EQ(runTask(actions.toggleReminder(QStringLiteral("1000"), later)), QStringLiteral("Reminder set"));
    // With an active playlist the id is "remp:", the playlist, the stream id and the start in
    // milliseconds. The same stream id in another playlist therefore gets a slot of its own.
    EXPECT_EQ(reminderIds(), QStringList{QStringLiteral("remp:p:1000:") + startMs});
    ASSERT_TRUE(slotHeld(QStringLiteral("1000"), later, true));
    EXPECT_EQ(runTask(actions.toggleReminder(QStringLiteral("1000"), later)), QStringLiteral("Reminder removed"));
    EXPECT_EQ(reminderIds(), QStringList());

    // The removal has to show in the slots before the older row goes in; otherwise the next wait
    // for a held slot could be met by the reminder just removed.
    ASSERT_TRUE(slotHeld(QStringLiteral("1000"), later, false));
    addReminderRow(QStringLiteral("rem:1000:") + startMs, QStringLiteral("1000"), startS);
    ASSERT_TRUE(slotHeld(QStringLiteral("1000"), later, true));
    // The row now has the older id, without the playlist. Removing just the scoped id would leave
    // it in the table, and the check below would find it.
    EXPECT_EQ(runTask(actions.toggleReminder(QStringLiteral("1000"), later)), QStringLiteral("Reminder removed"));
    EXPECT_EQ(reminderIds(), QStringList());

    EXPECT_EQ(runTask(actions.toggleReminder(QString(), later)), QString()) << "no stream id, nothing to remind of";
    EXPECT_EQ(reminderIds(), QStringList());
}

TEST_F(ProgrammeActionsWithoutPlaylist, ARemindersIdIsTheOlderFormWithoutAnActivePlaylist)
{
    ProgrammeActions actions(c());
    const qint64 startS = nowS() + 3600;
    EXPECT_EQ(runTask(actions.toggleReminder(QStringLiteral("1000"), programme(QStringLiteral("News"), startS, startS + 60))),
              QStringLiteral("Reminder set"));
    // With no playlist to name, the id is "rem:", the stream id and the start in milliseconds.
    EXPECT_EQ(reminderIds(), QStringList{QStringLiteral("rem:1000:") + QString::number(startS * 1000)});
}

// The grid's remind adds no second row to a slot held under either form; the notice comes anyway.
TEST_F(ProgrammeActionsTest, SetReminderLeavesAHeldSlotAlone)
{
    ProgrammeActions actions(c());
    const qint64 startS = nowS() + 3600;
    const EpgProgramme later = programme(QStringLiteral("News"), startS, startS + 1800);
    const QString startMs = QString::number(startS * 1000);
    const QString scoped = QStringLiteral("remp:p:1000:") + startMs;
    const QString legacy = QStringLiteral("rem:1000:") + startMs;
    struct Case
    {
        const char *name;
        QStringList before;
        QStringList after;
    };
    // A held slot keeps the row it has: the older id is neither replaced by the scoped one nor
    // joined by it.
    const QList<Case> cases{
        {"free", {}, {scoped}},
        {"held by the older form", {legacy}, {legacy}},
        {"held by the scoped form", {scoped}, {scoped}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clears what the case before left, then puts in this case's rows.
        for (const QString &id : reminderIds())
            runTask(db().removeReminder(id));
        for (const QString &id : tc.before)
            addReminderRow(id, QStringLiteral("1000"), startS);
        // Waits for both directions: held when rows were put in, free when there were none.
        // Without it a case could be decided by the slots of the one before.
        ASSERT_TRUE(slotHeld(QStringLiteral("1000"), later, !tc.before.isEmpty()));
        EXPECT_EQ(runTask(actions.setReminder(QStringLiteral("1000"), later)), QStringLiteral("Reminder set for News"));
        EXPECT_EQ(reminderIds(), tc.after);
    }
}

// The grid sheet's record: confirm, warn about space, book, or stop quietly.
TEST_F(ProgrammeActionsTest, RecordFromTheSheetConfirmsWarnsAndBooks)
{
    ProgrammeActions actions(c());
    const LiveChannel alpha = channel(QStringLiteral("1000"), QStringLiteral("Alpha"));
    const qint64 now = nowS();
    const EpgProgramme hour = programme(QStringLiteral("Film"), now + 600, now + 4200);
    const EpgProgramme over = programme(QStringLiteral("Over"), now - 3600, now - 60);
    // The sheet's notice is the keepDeviceOn wording, so it has neither a clock time nor a standby
    // verdict in it.
    const QString booked = QStringLiteral("Recording scheduled: Film — leave this device on");
    // This computer's wording: no drive to plug in.
    const QString noVolume = uiText(QStringLiteral("recording_no_volume_pc"));
    // "About 1h" is the film's 3600 seconds, and "about 10m" is the 600 seconds that room(600)
    // leaves.
    const QString lowSpace = QStringLiteral("This needs about 1h but there is only about 10m of space left on this computer. Free up some space first.");
    using Notices = QList<std::pair<QString, qint64>>;
    // A target whose usable room holds this many seconds at 9 Mbit/s.
    const auto room = [](qint64 seconds) {
        // 9 Mbit/s is 1'125'000 bytes a second, so 600 seconds take 675'000'000 bytes. They are
        // added on top of the reserve, which does not count as usable room.
        return std::optional<ScheduleTarget>(ScheduleTarget{kRecordingReserveBytes + seconds * 1'125'000, false});
    };
    struct Case
    {
        const char *name;
        EpgProgramme programme;
        bool confirms;
        bool shown;
        std::optional<ScheduleTarget> space;
        Notices notices;
        int schedules;
    };
    // A warning does not stop the booking: it comes first and stays 8000 ms, followed by the
    // booking's own notice for 4000 ms. A programme that has ended is found out after the yes and
    // books nothing. If the screen is gone by then, nothing is booked and nothing is said.
    const QList<Case> cases{
        {"declined", hour, false, true, room(86'400), {}, 0},
        {"booked", hour, true, true, room(86'400), {{booked, 4000}}, 1},
        {"little space", hour, true, true, room(600), {{lowSpace, 8000}, {booked, 4000}}, 1},
        {"no target", hour, true, true, std::nullopt, {{noVolume, 8000}, {booked, 4000}}, 1},
        {"ended meanwhile", over, true, true, room(86'400), {{QStringLiteral("That programme has already finished"), 4000}}, 0},
        {"screen gone", hour, true, false, room(86'400), {}, 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        resetRecorder();
        m_asks->asked.clear();
        m_asks->answer = tc.confirms;
        m_recorder->freeSpace = tc.space;
        const int schedules = m_recorder->scheduleCalls;
        const bool shown = tc.shown;
        // The scripted confirmer ignores its context object, so nullptr will do here. The callback
        // tells recordFromSheet whether its screen is still there.
        const QList<ProgrammeNotice> notices = runTask(actions.recordFromSheet(nullptr, alpha, tc.programme, [shown] { return shown; }));
        Notices got;
        for (const ProgrammeNotice &n : notices)
            got.append({n.text, static_cast<qint64>(n.shownFor.count())});
        EXPECT_EQ(got, tc.notices);
        // The question is put exactly once in every case, also for the ended programme and the
        // screen that goes away, because those are noticed after it.
        EXPECT_EQ(m_asks->asked, QStringList{"Alpha|" + tc.programme.title()});
        EXPECT_EQ(m_recorder->scheduleCalls - schedules, tc.schedules);
        if (tc.schedules) {
            ASSERT_EQ(m_recorder->requests.size(), 1);
            EXPECT_EQ(m_recorder->requests.first().title, QStringLiteral("Alpha — Film"));
            EXPECT_EQ(m_recorder->requests.first().channelId, QStringLiteral("1000"));
        }
    }
}

TEST(GuideStatusLine, ANewStatusReplacesTheShownOneAndEachClearsFourSecondsAfterItCame)
{
    FakeClock clock;
    int changes = 0;
    // The callback counts changes of the text, both when one is said and when it clears.
    GuideStatusLine line(clock, [&] { ++changes; });
    line.say(QStringLiteral("first"));
    clock.advanceMs(3999);
    EXPECT_EQ(line.text(), QStringLiteral("first"));
    clock.advanceMs(1);
    EXPECT_EQ(line.text(), QString());

    line.say(QStringLiteral("one"));
    clock.advanceMs(3000);
    line.say(QStringLiteral("two"));
    // Now 4000 ms have passed since "one", when its timer would have run out, but just 1000 since
    // "two". That one has to last until 4000 ms after it was said, so it is still there 2999 ms
    // from here and gone 1 ms later.
    clock.advanceMs(1000);
    EXPECT_EQ(line.text(), QStringLiteral("two")) << "the first one's timer went with it";
    clock.advanceMs(2999);
    EXPECT_EQ(line.text(), QStringLiteral("two"));
    clock.advanceMs(1);
    EXPECT_EQ(line.text(), QString());
    // "first" said and cleared, "one" said, "two" said and cleared. Replacing "one" is a single
    // change, with no clearing in between.
    EXPECT_EQ(changes, 5);
}

// The app's own record confirmation over a root navigator.
class ConfirmRecordDialogTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("confirm_record_dialog_test"), &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_nav
        // without checking it.
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // Without this the view would live past the base tear-down, until the fixture itself is
        // destroyed.
        m_view.reset();
        AppScopeTest::TearDown();
    }
    // Null while no popup is open, which is how the tests tell that a dialog has closed.
    QObject *dialog() { return windowPopup(m_window); }
    QQuickItem *inDialog(const QString &name) { return popupItemNamed(m_window, name); }

    // Members are destroyed in reverse order, so the engine, declared first, outlives the window
    // and the view.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Not owned here; set by SetUp.
    Navigator *m_nav = nullptr;
};

TEST_F(ConfirmRecordDialogTest, NamesTheProgrammeAndChannelAsWrittenAndBackDeclines)
{
    const RecordConfirmer confirm = c().read(recordConfirmerProvider);
    // The question is left pending while the test works the dialog, and runTask collects the
    // answer afterwards. Both names contain "%s": if the title went in first and the text were
    // then searched for the next marker, the channel would land inside the title.
    auto asking = confirm(m_view.get(), QStringLiteral("Alpha %s"), QStringLiteral("News <b>%s</b>"));
    ASSERT_TRUE(waitUntil([&] { return inDialog(QStringLiteral("cancelButton")) && inDialog(QStringLiteral("cancelButton"))->hasActiveFocus(); }));
    QQuickItem *body = inDialog(QStringLiteral("confirmRecordBody"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("Confirm you want to record “News <b>%s</b>” on Alpha %s."));
    // As plain text the "<b>" stays visible; rich text would swallow it as a tag.
    EXPECT_EQ(body->property("textFormat").toInt(), int(Qt::PlainText));
    QMetaObject::invokeMethod(inDialog(QStringLiteral("scheduleButton")), "pressed");
    EXPECT_TRUE(runTask(std::move(asking)));
    // The first dialog must be gone before the second question, or the next wait could be met by
    // the one still closing.
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));

    auto again = confirm(m_view.get(), QStringLiteral("Alpha"), QStringLiteral("News"));
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr && inDialog(QStringLiteral("cancelButton"))->hasActiveFocus(); }));
    // Back goes through the navigator. It has to close the popup and answer no, while the page
    // below stays.
    EXPECT_TRUE(m_nav->maybePop());
    EXPECT_FALSE(runTask(std::move(again)));
    EXPECT_EQ(m_nav->depth(), 1) << "Back closed the question, not the page";
}

// The guide's record question: the programme and channel in the body as written, the desktop
// note under it, Cancel first; only "Schedule recording" says yes, every dismissal no.
TEST_F(ConfirmRecordDialogTest, AsksWithTheDesktopNoteAndCancelFirstAndEveryDismissalDeclines)
{
    const RecordConfirmer confirm = c().read(recordConfirmerProvider);
    // Open means that Cancel has the focus, not just that it exists, because the keys sent next go
    // to whatever item is focused.
    const auto opened = [&] {
        return waitUntil([&] {
            QQuickItem *cancel = inDialog(QStringLiteral("cancelButton"));
            return cancel && cancel->hasActiveFocus();
        });
    };
    const auto closed = [&] { return waitUntil([&] { return dialog() == nullptr; }); };

    auto asking = confirm(m_view.get(), QStringLiteral("News 24"), QStringLiteral("Evening News"));
    ASSERT_TRUE(opened());
    QQuickItem *title = inDialog(QStringLiteral("confirmRecordTitle"));
    QQuickItem *body = inDialog(QStringLiteral("confirmRecordBody"));
    QQuickItem *note = inDialog(QStringLiteral("confirmRecordNote"));
    ASSERT_TRUE(title && body && note);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Record this programme?"));
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("Confirm you want to record “Evening News” on News 24."));
    EXPECT_EQ(note->property("text").toString(), QStringLiteral("Recordings only run while this computer is awake and ZelvoView is open"));
    EXPECT_EQ(note->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_TRUE(note->isVisible());
    // Once the column has laid its texts out.
    EXPECT_TRUE(waitUntil([&] { return note->mapToScene(QPointF(0, 0)).y() >= body->mapToScene(QPointF(0, body->height())).y(); }))
        << "the note is under the body";
    EXPECT_LT(note->property("font").value<QFont>().pixelSize(), body->property("font").value<QFont>().pixelSize())
        << "the note is in the small style";
    EXPECT_EQ(inDialog(QStringLiteral("scheduleButton"))->property("label").toString(), QStringLiteral("Schedule recording"));
    // OK on the focused button is Cancel.
    QTest::keyClick(&m_window, Qt::Key_Return);
    // Return was pressed without moving the focus first, so a stray OK on a fresh dialog declines.
    EXPECT_FALSE(runTask(std::move(asking)));
    ASSERT_TRUE(closed());

    // Each way of dismissal gets a fresh question, since an answered one is over. The click at (4,
    // 4) lands by the window's top left corner, away from the dialog.
    const struct
    {
        const char *how;
        std::function<void()> dismiss;
    } dismissals[] = {
        {"Escape", [this] { QTest::keyClick(&m_window, Qt::Key_Escape); }},
        {"a click outside", [this] { QTest::mouseClick(&m_window, Qt::LeftButton, {}, QPoint(4, 4)); }},
    };
    for (const auto &d : dismissals) {
        auto again = confirm(m_view.get(), QStringLiteral("News 24"), QStringLiteral("Evening News"));
        ASSERT_TRUE(opened()) << d.how;
        d.dismiss();
        // A dismissal has to finish the pending question with no; if it merely closed the popup,
        // the caller would wait on.
        EXPECT_FALSE(runTask(std::move(again))) << d.how;
        ASSERT_TRUE(closed()) << d.how;
        EXPECT_EQ(m_nav->depth(), 1) << d.how;
    }

    // A title that looks like markup or placeholders is shown as written; Schedule says yes.
    auto odd = confirm(m_view.get(), QStringLiteral("News 24"), QStringLiteral("100%s %1 <b>"));
    ASSERT_TRUE(opened());
    // Looked up again, because the item found earlier belonged to a dialog that has closed since.
    body = inDialog(QStringLiteral("confirmRecordBody"));
    // The title has its own "%1". A later arg() call for the channel would take it for a marker
    // and write "News 24" there.
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("Confirm you want to record “100%s %1 <b>” on News 24."));
    EXPECT_EQ(body->property("textFormat").toInt(), int(Qt::PlainText));
    // Cancel holds the focus at first, so saying yes by keyboard takes one deliberate step to the
    // right before Return.
    QTest::keyClick(&m_window, Qt::Key_Right);
    ASSERT_TRUE(inDialog(QStringLiteral("scheduleButton"))->hasActiveFocus());
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(runTask(std::move(odd)));
    ASSERT_TRUE(closed());
}

} // namespace
} // namespace zv::test
