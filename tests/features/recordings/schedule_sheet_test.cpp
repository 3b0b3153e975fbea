// The schedule sheet's rules, and its controller over the real recorder on a fake clock: the
// start and the day, the lengths a known room leaves, the notes and one booking per sheet.

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/schedule_service.h"
#include "features/recordings/schedule_sheet_controller.h"
#include "state/active_content.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "support/env_override.h"
#include "support/record_now_rig.h"
#include "support/run_task.h"
#include "widgets/snack_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test::schedule_sheet_test {

constexpr qint64 kRate = 1'125'000; // bytes a second of recording

// Built in the zone that holds at the moment of the call, so a test that changes the zone must do
// that first. The month comes last because nearly all callers mean March.
QDateTime local(int day, int hour, int minute, int second = 0, int month = 3)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// The seconds are dropped and the next multiple of five after the minute is taken, even when now
// is on a mark: 14:40:00 gives 14:45. The distance can be as short as one second, from 14:44:59.
// From 23:58 the mark falls on the next day, so the date must move with the clock.
TEST(ScheduleSheetRules, FirstStartIsTheNextFiveMinuteMarkAfterTheMinute)
{
    struct Case
    {
        QDateTime now, start;
    };
    const Case cases[] = {
        {local(5, 14, 37, 50), local(5, 14, 40)},
        {local(5, 14, 40, 10), local(5, 14, 45)},
        {local(5, 14, 40, 0), local(5, 14, 45)},
        {local(5, 14, 44, 59), local(5, 14, 45)},
        {local(5, 23, 58), local(6, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scheduleSheetFirstStart(c.now), c.start) << c.now.toString().toStdString();
}

TEST(ScheduleSheetRules, LabelsOfLengthsClocksAndRoom)
{
    // A part that is zero is left out: 180 minutes is "3h" and not "3h 0m", while 125 is "2h 5m".
    const std::pair<int, const char *> lengths[] = {{5, "5m"}, {15, "15m"}, {60, "1h"}, {90, "1h 30m"}, {125, "2h 5m"}, {180, "3h"}};
    for (const auto &[minutes, label] : lengths)
        EXPECT_EQ(scheduleSheetLengthLabel(minutes), QString::fromLatin1(label)) << minutes;

    EXPECT_EQ(scheduleSheetClock(local(5, 7, 5)), QStringLiteral("07:05"));
    EXPECT_EQ(scheduleSheetClock(local(5, 0, 0)), QStringLiteral("00:00"));
    EXPECT_EQ(scheduleSheetClock(local(5, 23, 55)), QStringLiteral("23:55"));

    // Stands for the translations. Another key comes back unchanged, so a label that asked for the
    // wrong word would show the key and fail the comparison.
    const auto words = [](const QString &key) { return key == QLatin1String("minutes_short") ? QStringLiteral("min") : key; };
    // Minutes up to 119, whole hours from 7200 s on, both cut down, as on the banner of the
    // recordings screen.
    const std::pair<qint64, const char *> rooms[] = {
        {95 * 60 + 59, "95min"}, {119 * 60 + 59, "119min"}, {120 * 60, "2h"}, {3 * 3600 + 59 * 60, "3h"}, {59, "0min"}};
    for (const auto &[seconds, label] : rooms)
        EXPECT_EQ(scheduleSheetCapacityLabel(seconds, words), QString::fromLatin1(label)) << seconds;
}

// A preset is offered if the room holds it in full; an unknown room hides none. A trim is offered
// when the length does not fit, and it is the room cut down to a multiple of five minutes: 52 min
// 40 s gives 50. Under five minutes there is nothing to trim to, so the answer is empty and the
// length stays. A length of 52 in exactly 52 minutes fits, so it is not cut to 50.
TEST(ScheduleSheetRules, PresetsAndTrimFollowAKnownRoom)
{
    struct Case
    {
        const char *name;
        std::optional<qint64> room;
        int minutes;
        QList<int> presets;
        std::optional<int> trim;
    };
    const Case cases[] = {
        {"room unknown", std::nullopt, 180, {15, 30, 60, 90, 120, 180}, std::nullopt},
        {"50 min", 50 * 60, 60, {15, 30}, 50},
        {"52 min 40 s", 52 * 60 + 40, 60, {15, 30}, 50},
        {"exactly an hour", 60 * 60, 60, {15, 30, 60}, std::nullopt},
        {"room enough for the length", 50 * 60, 30, {15, 30}, std::nullopt},
        {"4 min 59 s leaves nothing to trim to", 4 * 60 + 59, 60, {}, std::nullopt},
        {"5 min 30 s", 5 * 60 + 30, 15, {}, 5},
        {"cut equals the length", 52 * 60, 52, {15, 30}, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scheduleSheetPresets(c.room), c.presets) << c.name;
        EXPECT_EQ(scheduleSheetTrim(c.room, c.minutes), c.trim) << c.name;
    }
}

// Windows include their start but not their end. From 21:00 to 21:30 touches both bookings and
// clashes with neither, while 19:59 to 20:01 shares one minute with the first. Where both overlap,
// from 19:00 to 23:00, the one that starts first is named.
TEST(ScheduleSheetRules, AnOverlapNeedsSharedTimeAndNamesTheEarliest)
{
    ScheduledRecording first;
    first.title = QStringLiteral("First");
    first.startMs = local(5, 20, 0).toMSecsSinceEpoch();
    first.durationMs = 3'600'000;
    ScheduledRecording second;
    second.title = QStringLiteral("Second");
    second.startMs = local(5, 21, 30).toMSecsSinceEpoch();
    second.durationMs = 1'800'000;
    const QList<ScheduledRecording> booked{first, second};
    struct Case
    {
        QDateTime from, to;
        const char *named; // "" for none
    };
    const Case cases[] = {
        {local(5, 20, 30), local(5, 21, 30), "First"},
        {local(5, 21, 0), local(5, 21, 30), ""},
        {local(5, 19, 0), local(5, 20, 0), ""},
        {local(5, 22, 0), local(5, 23, 0), ""},
        {local(5, 19, 59), local(5, 20, 1), "First"},
        {local(5, 21, 45), local(5, 22, 15), "Second"},
        {local(5, 19, 0), local(5, 23, 0), "First"},
    };
    for (const Case &c : cases) {
        const std::optional<ScheduledRecording> clash =
            scheduleSheetFirstOverlap(booked, c.from.toMSecsSinceEpoch(), c.to.toMSecsSinceEpoch());
        EXPECT_EQ(clash ? clash->title : QString(), QString::fromLatin1(c.named)) << c.from.toString().toStdString();
    }
}

// The real recorder and service in a container as the program has them, over a temp folder
// whose free space the test sets, on a fake clock; the sheet's controller attached to it.
struct Sheet
{
    // The default of 24 hours of room holds the longest preset with ease, so a test that says
    // nothing about room sees no trim and no warning. The clock, the folder and the stores are
    // declared above the rig because its initialiser takes them.
    explicit Sheet(const QDateTime &opened, qint64 roomSeconds = 24 * 3600)
        : clock(opened.toMSecsSinceEpoch())
        , prefs(dir.filePath(QStringLiteral("preferences.json")))
        , secure(std::make_unique<MemorySecureBackend>())
        , rig(prefs, secure, clock, dir.filePath(QStringLiteral("Videos/ZelvoView")))
    {
        // The room and the folder must be set before the container exists, as the controller reads
        // the target as soon as it is attached.
        setRoom(roomSeconds);
        QDir().mkpath(rig.folder());
        container = std::make_unique<ProviderContainer>(rig.clockOverrides({
            rig.scheduleServiceOverride(),
            preferencesStoreProvider.overrideWithValue(&prefs),
            canRecordProvider.overrideWithValue(true),
            playerSnackProvider.overrideWithValue(PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) {
                snacks.append(text);
            })),
        }));
        controller = std::make_unique<ScheduleSheetController>();
        controller->configure({QStringLiteral("News 24"), QStringLiteral("http://panel.test/live/u/p/24.ts"), QStringLiteral("24"),
                               QStringLiteral("pl-1"), false},
                              nullptr);
        // Attaching starts the reads; settle waits for them, so a test begins with a sheet that
        // already knows its room and the bookings.
        controller->attach(*container);
        settle();
    }
    ~Sheet()
    {
        // The reverse of how they were built: the controller is attached to the container, and the
        // container leads to the recorder, so each goes before the one it uses. The recorder's
        // dispose is run to its end while the temp folder still exists.
        controller.reset();
        container.reset();
        runTask(rig.recorder().dispose());
    }

    // Free bytes that hold `seconds` of recording beside the system disk's reserve.
    void setRoom(qint64 seconds) { rig.space = PcDiskSpace{kRecordingReserveBytes + seconds * kRate, 1'000'000'000'000}; }
    // The room changes on disk and the sheet learns of it: past the probe's memory, read again.
    void changeRoom(qint64 seconds)
    {
        setRoom(seconds);
        // Without this step the probe would answer with the size it remembers, and reading the
        // provider again would bring the old room. Six seconds are short enough to leave a sheet
        // opened at 14:37:50 before its 14:40 start.
        clock.advanceMs(6'000);
        container->invalidate(scheduleTargetProvider);
        settle();
    }
    // Waits for what the sheet reads, then lets it rebuild.
    void settle()
    {
        // The three reads come first and the events after them, because the controller rebuilds
        // from the event loop once the values are there. With the order turned round the labels
        // could still be the old ones.
        runTask(container->read(scheduleTargetProvider.future()));
        runTask(container->read(canScheduleExactProvider.future()));
        runTask(container->read(scheduledRecordingsProvider.future()));
        QCoreApplication::processEvents();
    }
    void book(const QString &title, const QDateTime &start, int minutes)
    {
        ScheduleRequest request;
        request.start = start;
        request.durationSeconds = minutes * 60;
        request.title = title;
        // The number in the address is the title's length, which gives the two bookings made in
        // one test different channels: 12 for "Evening News" and 9 for "Late Film".
        request.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(title.size());
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // it still run and can fail as well.
        ASSERT_TRUE(runTask(service->schedule(request))) << title.toStdString();
        // The booking went straight to the service, so the provider is told to read the list
        // again; otherwise the sheet would go on with the list from before.
        container->invalidate(scheduledRecordingsProvider);
        settle();
    }

    // Declared first and so destroyed last: the folder outlives the stores and the recorder that
    // keep files in it.
    QTemporaryDir dir;
    FakeClock clock;
    PreferencesStore prefs;
    SecureStore secure;
    RecordNowRig rig;
    std::shared_ptr<PcScheduleService> service = rig.scheduleService();
    std::unique_ptr<ProviderContainer> container;
    QStringList snacks;
    std::unique_ptr<ScheduleSheetController> controller;
};

TEST(ScheduleSheet, OpensAtTheNextMarkWithTheNotesOfThisComputer)
{
    Sheet sheet(local(5, 14, 37, 50));
    ScheduleSheetController &c = *sheet.controller;
    EXPECT_EQ(c.startLabel(), QStringLiteral("14:40"));
    EXPECT_FALSE(c.tomorrow());
    EXPECT_FALSE(c.past());
    // Without a choice the length is 30 minutes, and the end follows from it: 14:40 plus 30 is
    // 15:10.
    EXPECT_EQ(c.durationMinutes(), 30);
    EXPECT_EQ(c.endLabel(), QStringLiteral("15:10"));
    EXPECT_EQ(c.presetMinutes(), (QList<int>{15, 30, 60, 90, 120, 180}));
    EXPECT_EQ(c.storageText(), QStringLiteral("Internal storage · ~24h free"));
    EXPECT_FALSE(c.storageWarning());
    EXPECT_EQ(c.overlapText(), QString());
    EXPECT_FALSE(c.inexact());
    EXPECT_EQ(c.desktopNote(), QStringLiteral("Recordings only run while this computer is awake and ZelvoView is open"));
    EXPECT_TRUE(c.schedulable());

    // Stepping back past now shows the past text; forward again removes it.
    for (int i = 0; i < 2; ++i)
        c.earlier();
    // Two steps of five minutes back from 14:40. The clock stands at 14:37:50, so 14:30 is past
    // and the sheet can no longer be submitted.
    EXPECT_EQ(c.startLabel(), QStringLiteral("14:30"));
    EXPECT_TRUE(c.past());
    EXPECT_FALSE(c.schedulable());
    c.later();
    c.later();
    EXPECT_FALSE(c.past());
}

// The chip moves the date and keeps the time of day. At 23:58 the first start is 00:00 of the 6th;
// one day back is 00:00 of the 5th, almost 24 hours ago, so the start is past though its label is
// the same.
TEST(ScheduleSheet, OpenedAtTwoMinutesToMidnightStartsTomorrowAndTheChipGoesBackToAPastToday)
{
    Sheet sheet(local(5, 23, 58));
    ScheduleSheetController &c = *sheet.controller;
    EXPECT_EQ(c.start(), local(6, 0, 0));
    EXPECT_EQ(c.startLabel(), QStringLiteral("00:00"));
    EXPECT_TRUE(c.tomorrow());

    c.toggleDay();
    EXPECT_EQ(c.start(), local(5, 0, 0));
    EXPECT_FALSE(c.tomorrow());
    EXPECT_TRUE(c.past());
    EXPECT_FALSE(c.schedulable());
    c.setShown(true);
    // Runs the submit to its end, so the empty list below is the final answer and not a booking
    // still on its way. Busy must be false again afterwards, or the sheet could not be used once a
    // valid start is chosen.
    runTask(c.runSubmit());
    EXPECT_TRUE(runTask(sheet.service->list()).isEmpty()) << "a past start books nothing";
    EXPECT_FALSE(c.busy());

    c.toggleDay();
    EXPECT_EQ(c.start(), local(6, 0, 0));
    EXPECT_TRUE(c.schedulable());
}

TEST(ScheduleSheet, TheDayChipKeepsTheWallClockAcrossTheSpringChange)
{
    // Must come before the sheet and before the first call of local, as both read the zone. In
    // Berlin the clocks go from 02:00 to 03:00 on 29 March 2026, between the two evenings.
    LocalTimeZone berlin("Europe/Berlin");
    Sheet sheet(local(28, 19, 57));
    ScheduleSheetController &c = *sheet.controller;
    ASSERT_EQ(c.start(), local(28, 20, 0));
    c.toggleDay();
    EXPECT_EQ(c.start(), local(29, 20, 0));
    EXPECT_EQ(c.startLabel(), QStringLiteral("20:00"));
    // From 20:00 to 20:00 is 23 hours here. A day added as 24 hours of milliseconds would land at
    // 21:00, so the chip has to move the date and not the instant.
    EXPECT_EQ(c.start().toMSecsSinceEpoch() - local(28, 20, 0).toMSecsSinceEpoch(), 23 * 3'600'000LL) << "the night lost an hour";
    c.toggleDay();
    EXPECT_EQ(c.start(), local(28, 20, 0));
}

TEST(ScheduleSheet, ARoomThatShrinksHidesLongPresetsAndTrimsOnlyOnceShown)
{
    struct Case
    {
        const char *name;
        qint64 room;
        QList<int> presets;
        // In the last row it stays at 60: with less than five minutes of room there is nothing to
        // trim to, and the sheet refuses to submit instead.
        int trimmedTo; // the length after the trim
        const char *storage;
        bool schedulable;
    };
    const Case cases[] = {
        {"50 min", 50 * 60, {15, 30}, 50, "Internal storage · ~50min free", true},
        {"52 min 40 s", 52 * 60 + 40, {15, 30}, 50, "Internal storage · ~52min free", true},
        {"4 min 59 s", 4 * 60 + 59, {}, 60,
         "Not enough space to record. Delete a few recordings, or plug in a USB drive or external hard drive.", false},
    };
    for (const Case &k : cases) {
        // A new sheet for each row, since a trim changes the length for good and would carry over
        // into the next case.
        Sheet sheet(local(5, 14, 37, 50));
        ScheduleSheetController &c = *sheet.controller;
        // Chosen while there are still 24 hours of room; after the change this preset would be
        // hidden and the choice ignored.
        c.choosePreset(60);
        ASSERT_EQ(c.durationMinutes(), 60) << k.name;

        sheet.changeRoom(k.room);
        EXPECT_EQ(c.presetMinutes(), k.presets) << k.name;
        EXPECT_EQ(c.storageText(), QString::fromUtf8(k.storage)) << k.name;
        // The warning also shows where the sheet can still be submitted: 50 minutes of room are
        // too few for the 60 chosen but enough for the trimmed length.
        EXPECT_TRUE(c.storageWarning()) << k.name;
        EXPECT_EQ(c.schedulable(), k.schedulable) << k.name;
        // A trim goes in two steps. The new room only leaves a pending value, and applyTrim takes
        // it over once the sheet is shown. So the length holds at 60 through the first two checks
        // and changes at the third.
        EXPECT_EQ(c.durationMinutes(), 60) << k.name << ": not in the frame that shows the room";
        c.applyTrim();
        EXPECT_EQ(c.durationMinutes(), 60) << k.name << ": not while the sheet is not shown";
        c.setShown(true);
        c.applyTrim();
        EXPECT_EQ(c.durationMinutes(), k.trimmedTo) << k.name;
        // Nothing may stay pending, neither after a trim that was applied nor in the row that had
        // none, or a later call would cut the length again.
        EXPECT_EQ(c.pendingTrim(), 0) << k.name;
    }
}

TEST(ScheduleSheet, CustomLengthStepsStopAtFiveMinutesAndAtTheRoom)
{
    // Room for 40 min 30 s. The half minute cannot be used, so 40 is the longest length.
    Sheet sheet(local(5, 14, 37, 50), 40 * 60 + 30);
    ScheduleSheetController &c = *sheet.controller;
    c.chooseCustom();
    EXPECT_TRUE(c.custom());
    EXPECT_EQ(c.durationMinutes(), 30) << "the length stays";
    // The loops press until a limit holds the length: 40 here, as a longer one would not fit in
    // the room, and 5 in the loop below. Presses at a limit change nothing and do not wrap round.
    for (int i = 0; i < 5; ++i)
        c.lengthen();
    EXPECT_EQ(c.durationMinutes(), 40);
    EXPECT_EQ(c.endLabel(), QStringLiteral("15:20"));
    EXPECT_EQ(c.durationLabel(), QStringLiteral("40m"));
    for (int i = 0; i < 12; ++i)
        c.shorten();
    EXPECT_EQ(c.durationMinutes(), 5);
    c.choosePreset(15);
    EXPECT_FALSE(c.custom());
    EXPECT_EQ(c.durationMinutes(), 15);
    c.choosePreset(60);
    // 60 minutes do not fit in the room, so choosePreset ignores the call and the 15 chosen before
    // stays, rather than being set and then trimmed.
    EXPECT_EQ(c.durationMinutes(), 15) << "a hidden preset cannot be chosen";
}

TEST(ScheduleSheet, OverlapNamesTheFirstBookingThatSharesTimeAndNotOneThatTouches)
{
    Sheet sheet(local(5, 19, 58));
    sheet.book(QStringLiteral("Evening News"), local(5, 20, 0), 60);
    sheet.book(QStringLiteral("Late Film"), local(5, 21, 30), 30);
    ScheduleSheetController &c = *sheet.controller;
    ASSERT_EQ(c.start(), local(5, 20, 0));
    // Six steps of five minutes move the start from 20:00 to 20:30. With 60 minutes the end is
    // 21:30, so the window shares half an hour with "Evening News" and just touches "Late Film",
    // which must not be named.
    for (int i = 0; i < 6; ++i)
        c.later();
    c.choosePreset(60);
    EXPECT_EQ(c.overlapText(), QStringLiteral("Overlaps another recording — your line records one channel at a time, so only "
                                              "one will run. Clashes with \"Evening News\""));
    // Six more steps lead to 21:00. With 30 minutes the window starts as the first booking ends
    // and ends as the second begins.
    for (int i = 0; i < 6; ++i)
        c.later();
    c.choosePreset(30);
    ASSERT_EQ(c.startLabel(), QStringLiteral("21:00"));
    EXPECT_EQ(c.overlapText(), QString()) << "21:00–21:30 only touches both";
}

// The first press marks the sheet busy before its booking is done, and the second finds that mark
// and does nothing. If the mark were set only after the wait, both presses would book.
TEST(ScheduleSheet, TwoQuickPressesBookOnceWithoutPaddingAndCloseWithTheSnack)
{
    Sheet sheet(local(5, 14, 37, 50));
    ScheduleSheetController &c = *sheet.controller;
    QSignalSpy closes(&c, &ScheduleSheetController::closeRequested);
    c.setShown(true);
    c.submit();
    c.submit();
    // submit returns before the booking is made, so the test waits for the snack, the sign that it
    // went through, and then lets the remaining events run before it counts the close requests.
    ASSERT_TRUE(waitUntil([&] { return !sheet.snacks.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.snacks, QStringList{QStringLiteral("Scheduled · News 24")});
    EXPECT_EQ(closes.count(), 1);
    EXPECT_TRUE(c.busy()) << "never cleared: the sheet closes";

    const QList<ScheduledRecording> booked = runTask(sheet.service->list());
    ASSERT_EQ(booked.size(), 1);
    EXPECT_EQ(booked.first().title, QStringLiteral("News 24"));
    // Start and length are the ones on the sheet, 14:40 and 30 minutes; a padding would show here
    // as an earlier start or a longer run.
    EXPECT_EQ(booked.first().startMs, local(5, 14, 40).toMSecsSinceEpoch());
    EXPECT_EQ(booked.first().durationMs, 30 * 60'000);
    EXPECT_EQ(booked.first().playlistId, QStringLiteral("pl-1"));

    // The list was read again: the new booking is what a second booking would clash with.
    sheet.settle();
    // The sheet still stands at 14:40 to 15:10, the very window it has just booked, so its own
    // booking now shows up as the clash. That proves that the list was read again.
    EXPECT_TRUE(c.overlapText().endsWith(QStringLiteral("\"News 24\"")));
}

TEST(ScheduleSheet, AFailedBookingSaysSoAndAClosedSheetStillBooksInSilence)
{
    {
        // Each half has its own sheet, so the snacks and preferences of one cannot be seen in the
        // other.
        Sheet sheet(local(5, 14, 37, 50));
        ScheduleSheetController &c = *sheet.controller;
        // Configuring again replaces the channel given in the constructor. This one has an empty
        // address, so the booking fails and the user is told in a snack.
        c.configure({QStringLiteral("No Address"), QString(), QStringLiteral("9"), QString(), false}, nullptr);
        c.setShown(true);
        runTask(c.runSubmit());
        EXPECT_EQ(sheet.snacks, QStringList{QStringLiteral("Recording failed")});
    }
    {
        Sheet sheet(local(5, 14, 37, 50));
        ScheduleSheetController &c = *sheet.controller;
        c.configure({QStringLiteral("Night Adult"), QStringLiteral("http://panel.test/live/u/p/7.ts"), QStringLiteral("7"),
                     QString(), true},
                    nullptr);
        QSignalSpy closes(&c, &ScheduleSheetController::closeRequested);
        // setShown was not called, so the sheet counts as closed. The booking is still carried
        // out, but there is no snack and no close request, as nobody is there to see them.
        runTask(c.runSubmit());
        EXPECT_EQ(runTask(sheet.service->list()).size(), 1);
        EXPECT_TRUE(sheet.snacks.isEmpty());
        EXPECT_EQ(closes.count(), 0);
        // The last value passed to configure is true here, and with it the booking also puts the
        // title into this stored list.
        EXPECT_EQ(sheet.prefs.getStringList(QStringLiteral("adult_recording_prefixes")), QStringList{QStringLiteral("Night Adult")});
    }
}

} // namespace zv::test::schedule_sheet_test
