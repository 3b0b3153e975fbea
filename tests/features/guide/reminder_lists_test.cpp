/*
 * Checks the texts, list and dialog of upcoming reminders. The text tests call static functions
 * with a fixed time. The list tests attach a ReminderListState to a container with a real
 * database, a settable channel list and a fixed clock, then read its model as a view would. The
 * last test opens the row dialog in a window and follows it to the guide page. Time zone, language
 * and clock format belong to the process, so scope objects change them for one test at a time.
 */
#include "state/app_scope_fixture.h"

#include "features/guide/reminder_lists.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "features/guide/epg_grid_controller.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "support/env_override.h"
#include "support/root_navigator_scene.h"
#include "support/warning_log.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// Builds a local time, so the result is in Berlin time only while a LocalTimeZone for Berlin is in
// scope.
QDateTime berlin(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// The id holds the start in milliseconds and startTime holds it in seconds. Passing no channel
// stands for a reminder whose channel is no longer listed. The tags in the title show whether the
// text is passed on unchanged.
UpcomingReminder upcomingAt(const QDateTime &start, std::optional<LiveChannel> channel)
{
    UpcomingReminder entry;
    entry.channel = std::move(channel);
    entry.reminder.id = QStringLiteral("remp:p:1:") + QString::number(start.toMSecsSinceEpoch());
    entry.reminder.channelId = QStringLiteral("1");
    entry.reminder.startTime = start.toSecsSinceEpoch();
    entry.reminder.title = QStringLiteral("Late <b>news</b>");
    return entry;
}

LiveChannel listChannel(const QString &streamId, const QString &categoryId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = QStringLiteral("Channel ") + streamId;
    fields.categoryId = categoryId;
    return LiveChannel(fields);
}

// The clock format and language are process-wide; each test here leaves them as it found them.
class RowTextScope
{
public:
    // The old values are saved by the member initialisers, before the body switches to the 24-hour
    // clock that the expected texts assume.
    RowTextScope() : m_language(LocaleController::instance().language()), m_use24(use24HourClock()) { setUse24HourClock(true); }
    ~RowTextScope()
    {
        LocaleController::instance().setLanguage(m_language);
        setUse24HourClock(m_use24);
    }

private:
    QString m_language;
    bool m_use24;
};

TEST(ReminderRowTexts, CountdownsCountWholeMinutesAndHours)
{
    const RowTextScope scope;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    struct Case
    {
        qint64 aheadS;
        const char *text;
    };
    // Seconds are cut off and not rounded, so 26 minutes 59 seconds reads "in 26m". From 3600
    // seconds on the hours appear, even with no minutes left over. A start that has passed, such
    // as -300, reads "in 0m" instead of going negative.
    const Case cases[] = {
        {26 * 60 + 59, "in 26m"}, {2 * 3600 + 5 * 60, "in 2h 5m"}, {3600, "in 1h 0m"}, {59, "in 0m"}, {-300, "in 0m"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReminderListState::countdown(now.addSecs(c.aheadS), now), QString::fromLatin1(c.text)) << c.aheadS;
}

// On 31 March 2024 Berlin's clocks go forward: that Sunday has 23 hours, and its next midnight
// is still tomorrow.
TEST(ReminderRowTexts, DaysAreCalendarDaysWithEnglishWeekdaysInAnyLanguage)
{
    const RowTextScope scope;
    // Must exist before the first berlin() call, which uses whatever zone is set at that moment.
    const LocalTimeZone zone("Europe/Berlin");
    const QDateTime now = berlin(2024, 3, 31, 10, 0);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
        SCOPED_TRACE(language.toStdString());
        LocaleController::instance().setLanguage(language);
        EXPECT_EQ(ReminderListState::dayLabel(berlin(2024, 3, 31, 23, 59), now), uiText(QStringLiteral("today")));
        // Only fourteen and a half hours after `now`, but past midnight, so calendar days decide
        // and not spans of 24 hours.
        EXPECT_EQ(ReminderListState::dayLabel(berlin(2024, 4, 1, 0, 30), now), uiText(QStringLiteral("tomorrow")));
        // The weekday stays English under German too, while today and tomorrow are compared with
        // the translated text.
        EXPECT_EQ(ReminderListState::dayLabel(berlin(2024, 4, 3, 9, 0), now), QStringLiteral("Wed"));
        EXPECT_EQ(ReminderListState::dayLabel(berlin(2024, 4, 6, 9, 0), now), QStringLiteral("Sat"));
    }
    // Pins the actual English word, because the loop compares the label only with whatever uiText
    // returns.
    LocaleController::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(ReminderListState::dayLabel(berlin(2024, 4, 1, 0, 30), now), QStringLiteral("Tomorrow"));
}

TEST(ReminderRowTexts, AnEntryWithoutItsChannelHasNoChannelLineAndOnlyCancelAndClose)
{
    const RowTextScope scope;
    const LocalTimeZone zone("Europe/Berlin");
    LocaleController::instance().setLanguage(QStringLiteral("en"));
    const QDateTime now = berlin(2024, 3, 31, 22, 10);
    // From 22:10 to 00:15 is two hours and five minutes across midnight, which gives both
    // "Tomorrow" and "in 2h 5m".
    const UpcomingReminder orphan = upcomingAt(berlin(2024, 4, 1, 0, 15), std::nullopt);
    const ReminderRowTexts bare = ReminderListState::rowTexts(orphan, now);
    EXPECT_EQ(bare.title, QStringLiteral("Late <b>news</b>"));
    // The row text breaks the line before the countdown. The dialog puts the same parts on one
    // line, with the channel's name in front when there is one.
    EXPECT_EQ(bare.when, QStringLiteral("Tomorrow · 00:15\nin 2h 5m"));
    EXPECT_TRUE(bare.channelName.isEmpty());
    EXPECT_EQ(bare.dialogContent, QStringLiteral("Tomorrow · 00:15 · in 2h 5m"));
    EXPECT_EQ(reminderDialogActions(orphan), (QStringList{QStringLiteral("cancel_reminder"), QStringLiteral("close")}));

    // 22:36 is 26 minutes after `now` on the same day. With a channel present the dialog also
    // offers to open the guide.
    const UpcomingReminder listed = upcomingAt(berlin(2024, 3, 31, 22, 36), listChannel(QStringLiteral("1"), QStringLiteral("c1")));
    const ReminderRowTexts full = ReminderListState::rowTexts(listed, now);
    EXPECT_EQ(full.channelName, QStringLiteral("Channel 1"));
    EXPECT_EQ(full.dialogContent, QStringLiteral("Channel 1 · Today · 22:36 · in 26m"));
    // Sharing is not offered until friends can be reached.
    EXPECT_EQ(reminderDialogActions(listed),
              (QStringList{QStringLiteral("cancel_reminder"), QStringLiteral("open_guide"), QStringLiteral("close")}));
}

// The lists over a real database, a channel list of the test's own (by category) and a clock
// standing at `kListNowS`.
constexpr qint64 kListNowS = 1'700'000'000;

// Stands behind the overridden channel provider, so setting it in a test makes the channel lists
// load again.
const SettableProvider<QList<LiveChannel>> reminderListChannelsProvider(QList<LiveChannel>{});

class ReminderListStateTest : public AppScopeTest
{
protected:
    // The state is attached to the container, so it is dropped before the base fixture takes that
    // down.
    void TearDown() override
    {
        m_state.reset();
        AppScopeTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra;
        // The cast gives the override the base pointer type that the provider holds.
        extra.push_back(liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        // Watches the settable list, so it runs again after seedPlaylist(). An empty category id
        // selects the channels of all categories.
        extra.push_back(liveChannelsProvider.overrideWith([](Ref ref, QString categoryId) -> QCoro::Task<QList<LiveChannel>> {
            QList<LiveChannel> shown;
            for (const LiveChannel &channel : ref.watch(reminderListChannelsProvider))
                if (categoryId.isEmpty() || channel.categoryId() == categoryId)
                    shown.append(channel);
            co_return shown;
        }));
        // No channel has any programmes, so the guide page can open without loading a schedule.
        extra.push_back(channelFullScheduleProvider.overrideWith(
            [](Ref, QString) -> QCoro::Task<QList<EpgProgramme>> { co_return QList<EpgProgramme>{}; }));
        return extra;
    }
    // The id has the form used for playlist "p", with the seconds turned into milliseconds. It is
    // returned so that a test can look up or cancel this reminder later.
    QString add(const QString &streamId, qint64 startS, const QString &title)
    {
        const QString id = QStringLiteral("remp:p:") + streamId + u':' + QString::number(startS * 1000);
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = QStringLiteral("default"), .channelId = streamId,
                                                    .startTime = startS, .title = title}));
        return id;
    }
    // Three channels of "news" and one of "sport".
    void seedPlaylist()
    {
        addRow(QStringLiteral("p"), true, 0);
        c().set(reminderListChannelsProvider,
                QList<LiveChannel>{listChannel(QStringLiteral("1"), QStringLiteral("news")),
                                   listChannel(QStringLiteral("2"), QStringLiteral("sport")),
                                   listChannel(QStringLiteral("3"), QStringLiteral("news")),
                                   listChannel(QStringLiteral("4"), QStringLiteral("news"))});
    }
    ReminderListState &attachState()
    {
        m_state = std::make_unique<ReminderListState>();
        m_state->attach(c());
        return *m_state;
    }
    // Reads the titles through the model's role in row order, so the tests see what a view would
    // show.
    QStringList titles() const
    {
        QStringList out;
        for (int row = 0; row < m_state->rows()->rowCount(); ++row)
            out.append(m_state->rows()->data(m_state->rows()->index(row), ReminderRowsModel::TitleRole).toString());
        return out;
    }
    bool statusIs(ReminderListState::Status status)
    {
        return waitUntil([&] { return m_state->status() == status; });
    }

    // The clock takes milliseconds, while kListNowS and the reminders use seconds.
    FakeClock m_clock{kListNowS * 1000};
    std::unique_ptr<ReminderListState> m_state;
};

// The reminder is in the database, but without an active playlist the list ends as empty and not
// as failed.
TEST_F(ReminderListStateTest, WithoutAnActivePlaylistNothingIsSet)
{
    add(QStringLiteral("1"), kListNowS + 600, QStringLiteral("News"));
    ReminderListState &state = attachState();
    ASSERT_TRUE(statusIs(ReminderListState::Status::Empty));
    EXPECT_EQ(state.count(), 0);
}

TEST_F(ReminderListStateTest, RowsFollowTheListAndCancelRemovesTheReminder)
{
    seedPlaylist();
    // The later reminder is stored first, so the expected order can come only from the start
    // times.
    const QString late = add(QStringLiteral("1"), kListNowS + 2 * 3600 + 300, QStringLiteral("Late news"));
    const QString soon = add(QStringLiteral("2"), kListNowS + 26 * 60, QStringLiteral("Match"));
    ReminderListState &state = attachState();
    ASSERT_TRUE(statusIs(ReminderListState::Status::Rows));
    ASSERT_TRUE(waitUntil([&] { return state.count() == 2; }));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Match"), QStringLiteral("Late news")}));
    const QString when = state.rows()->data(state.rows()->index(0), ReminderRowsModel::WhenRole).toString();
    // Only the end is compared, because the day and time before it depend on the machine's time
    // zone.
    EXPECT_TRUE(when.endsWith(QStringLiteral("\nin 26m"))) << when.toStdString();
    EXPECT_EQ(state.rows()->data(state.rows()->index(1), ReminderRowsModel::ChannelNameRole).toString(), QStringLiteral("Channel 1"));

    // A refresh keeps the rows on screen until its list is in.
    c().invalidate(upcomingRemindersProvider);
    // Lets the refresh begin without waiting for its result, which is when the old rows must still
    // be there.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.status(), ReminderListState::Status::Rows);
    EXPECT_EQ(state.count(), 2);

    // Cancels by row, and row 0 is the sooner one. The database is checked as well, so hiding the
    // row would not be enough.
    state.cancel(0);
    ASSERT_TRUE(waitUntil([&] { return state.count() == 1; }));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Late news")});
    EXPECT_FALSE(runTask(db().hasReminder(soon)));
    EXPECT_TRUE(runTask(db().hasReminder(late)));

    // Cancels by id and can be awaited. With the last reminder gone the status becomes Empty.
    runTask(state.cancelReminder(late));
    ASSERT_TRUE(statusIs(ReminderListState::Status::Empty));
    EXPECT_EQ(runTask(db().upcomingReminders(QStringLiteral("default"), kListNowS)).size(), 0);
}

TEST_F(ReminderListStateTest, AFailedReadShowsTheFailure)
{
    seedPlaylist();
    add(QStringLiteral("1"), kListNowS + 600, QStringLiteral("News"));
    ReminderListState &state = attachState();
    ASSERT_TRUE(statusIs(ReminderListState::Status::Rows));
    // With the database closed the next read fails, and the invalidation below causes that read.
    // Unlike a refresh that is still running, a failed one takes the rows away.
    runTask(db().close());
    c().invalidate(upcomingRemindersProvider);
    ASSERT_TRUE(statusIs(ReminderListState::Status::Failed));
    EXPECT_EQ(state.count(), 0);
}

// The row dialog over a real window and navigator, and the guide page it opens.
class ReminderDialogOnScreen : public ReminderListStateTest
{
protected:
    // The navigator needs the container, so the base fixture is set up first.
    void SetUp() override
    {
        ReminderListStateTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("reminder_dialog_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    // The state holds the view given to setView(), so it goes before the view. The base fixture
    // then resets an already empty pointer.
    void TearDown() override
    {
        m_state.reset();
        m_view.reset();
        ReminderListStateTest::TearDown();
    }
    // Looks the button up anew on each call, because every opening of the dialog makes new items.
    QQuickItem *dialogButton(const char *name) { return popupItemNamed(m_window, QString::fromLatin1(name)); }
    // Opens the row's dialog and waits until its cancel button holds the focus. A dialog that
    // has just answered lets the next one open only once its wait has ended.
    bool openDialogOf(int row)
    {
        // Asks for the dialog again on each poll while the window has no popup, but leaves one
        // that is already there alone.
        return waitUntil([&] {
            if (!windowPopup(m_window))
                m_state->openDialog(row);
            QQuickItem *cancel = dialogButton("reminderDialogCancel");
            return cancel && cancel->hasActiveFocus();
        });
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(ReminderDialogOnScreen, OpenGuideShowsTheChannelsCategoryWithTheCursorOnIt)
{
    WarningLog log;
    seedPlaylist();
    add(QStringLiteral("4"), kListNowS + 600, QStringLiteral("Evening news"));
    // Starts after the other reminder and has no listed channel, so it is row 1 and lacks the
    // guide button.
    add(QStringLiteral("9"), kListNowS + 900, QStringLiteral("Gone"));
    ReminderListState &state = attachState();
    state.setView(m_view.get());
    ASSERT_TRUE(waitUntil([&] { return state.count() == 2; }));

    // Channel "9" is not in the list: cancel and close only.
    ASSERT_TRUE(openDialogOf(1));
    EXPECT_FALSE(dialogButton("reminderDialogOpenGuide")->isVisible());
    EXPECT_FALSE(dialogButton("reminderDialogShare")->isVisible());
    EXPECT_TRUE(dialogButton("reminderDialogClose")->isVisible());
    QMetaObject::invokeMethod(dialogButton("reminderDialogClose"), "activate");
    // An answered dialog is hidden first and deleted later, so the test waits for the hiding
    // before it forces the deletion.
    ASSERT_TRUE(waitUntil([&] { return !windowPopup(m_window)->property("visible").toBool(); }));
    // The answered popup goes with the next deferred deletion, which processEvents never runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing may be left of the first dialog, or openDialogOf() would wait on the old popup
    // instead of opening row 0.
    ASSERT_EQ(windowPopup(m_window), nullptr);
    EXPECT_EQ(state.count(), 2);

    ASSERT_TRUE(openDialogOf(0));
    QQuickItem *guide = dialogButton("reminderDialogOpenGuide");
    ASSERT_TRUE(guide && guide->isVisible());
    QMetaObject::invokeMethod(guide, "activate");
    QQuickItem *page = nullptr;
    EpgGridController *grid = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = m_nav->depth() == 2 ? m_nav->currentRoute()->item() : nullptr;
        grid = page ? page->findChild<EpgGridController *>() : nullptr;
        // "news" has channels 1, 3 and 4, so three rows show that the page opened on that category
        // and left out channel 2 of "sport".
        return grid && grid->count() == 3;
    })) << log.warnings().join(u'\n').toStdString();
    EXPECT_EQ(grid->categoryId(), QStringLiteral("news"));
    // The cursor may reach its row after the rows are in, so it has its own wait. Channel 4 is the
    // last of the three, at row 2.
    ASSERT_TRUE(waitUntil([&] { return grid->cursorRow() == 2; }));
    EXPECT_EQ(grid->channelAt(grid->cursorRow())->streamId(), QStringLiteral("4"));
    EXPECT_EQ(state.count(), 2) << "opening the guide cancels nothing";
    // Closes the page while the container and window still exist, and the pause lets it finish
    // leaving before the teardown.
    m_nav->pop();
    spin(300);
}

} // namespace
} // namespace zv::test
