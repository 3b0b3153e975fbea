/*
 * Drives the preview's programme information against a fixed guide, a fake clock and a scripted
 * dialog. Each test gives PreviewInfoState a channel, attaches it to the container and waits for
 * two schedule rows before reading or acting on them. Reminder tests then run the dialog for a row
 * and compare both the emitted signals and the reminders left in the database.
 */
#include "state/app_scope_fixture.h"

#include "features/live/live_preview_info.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_schedules.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

// What the programme dialog was asked, and what it answers.
struct AskedActions
{
    QList<ProgrammeActionsAsk> asked;
    QString answer;
};

// A channel "77" of playlist "p" whose guide holds one programme on air and two to come, on
// a fake clock; the programme dialog is the test's.
class PreviewInfo : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // The clock counts milliseconds and the guide seconds, hence the division. The three
        // programmes adjoin: one began 600 s ago and ends in 1200 s, the next starts at that
        // moment, and the film follows at 3000 s.
        const qint64 nowS = m_clock.nowMs() / 1000;
        const QList<EpgProgramme> guide{programme(QStringLiteral("On now"), nowS - 600, nowS + 1200),
                                        programme(QStringLiteral("Late news"), nowS + 1200, nowS + 3000),
                                        programme(QStringLiteral("Film"), nowS + 3000, nowS + 9000)};
        // The lambda shares ownership of the record through this copy, so a test can change the
        // answer or read the questions through m_actions after the override is installed.
        std::shared_ptr<AskedActions> actions = m_actions;
        return {
            liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            channelFullScheduleProvider.overrideWith(
                [guide](Ref, QString) -> QCoro::Task<QList<EpgProgramme>> { co_return guide; }),
            programmeActionsAskerProvider.overrideWithValue(
                ProgrammeActionsAsker([actions](QObject *, ProgrammeActionsAsk ask) -> QCoro::Task<QString> {
                    actions->asked.append(ask);
                    co_return actions->answer;
                })),
        };
    }

    static EpgProgramme programme(const QString &title, qint64 start, qint64 stop)
    {
        EpgProgrammeFields fields;
        fields.title = title;
        fields.start = start;
        fields.stop = stop;
        return EpgProgramme(fields);
    }
    static LiveChannel channel(const QString &playlistId)
    {
        LiveChannelFields fields;
        fields.streamId = QStringLiteral("77");
        fields.name = QStringLiteral("Seventy");
        // An empty id leaves the playlist unset instead of storing an empty string; the "no
        // playlist" case depends on this.
        if (!playlistId.isEmpty())
            fields.playlistId = playlistId;
        return LiveChannel(fields);
    }
    // Writes a reminder straight to the database, so a case can start with either form of id. The
    // start is in seconds, while the id passed in carries milliseconds.
    void addRow(const QString &id, qint64 startS)
    {
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = QStringLiteral("default"),
                                                    .channelId = QStringLiteral("77"), .startTime = startS,
                                                    .title = QStringLiteral("Late news")}));
    }
    QStringList reminderRows()
    {
        QStringList out;
        // Starting from 0 takes in rows whatever the fake time is; each becomes
        // "id@start/channel/title" so one comparison covers id, time and text.
        for (const Reminder &row : runTask(db().upcomingReminders(QStringLiteral("default"), 0)))
            out.append(row.id + u'@' + QString::number(row.startTime) + u'/' + row.channelId + u'/' + row.title);
        return out;
    }

    FakeClock m_clock;
    std::shared_ptr<AskedActions> m_actions = std::make_shared<AskedActions>();
};

TEST_F(PreviewInfo, ShowsNowWithTimeLeftAndOnlyTheProgrammesToCome)
{
    PreviewInfoState info;
    info.setChannel(liveChannelVariant(channel(QStringLiteral("p"))));
    info.attach(c());
    // The guide has three programmes but only two rows are expected, because the one on air is
    // left out of the schedule.
    ASSERT_TRUE(waitUntil([&] { return info.scheduleRows().size() == 2; }));
    EXPECT_EQ(info.nowTitle(), QStringLiteral("On now"));
    EXPECT_EQ(info.remainingText(), QStringLiteral("20m left"));
    // 600 s have passed of a programme 1800 s long, so progress is one third; the 1200 s left make
    // the "20m" above.
    EXPECT_DOUBLE_EQ(info.progress(), 600.0 / 1800.0);
    EXPECT_EQ(info.scheduleRows().first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Late news"));
    EXPECT_FALSE(info.guideUnavailable());
}

// Which rows exist before "Late news" is acted on, what the dialog offers, what is left.
TEST_F(PreviewInfo, TheReminderDialogFindsEitherIdAndCancellingRemovesBoth)
{
    // Must equal the start of "Late news" in the guide, since the reminder ids are built from it;
    // it does so as long as the clock has not moved since the overrides were made.
    const qint64 startS = m_clock.nowMs() / 1000 + 1200;
    const QString startMs = QString::number(startS * 1000);
    // The scoped id names the playlist and the legacy one does not. For a start of 1200 s they
    // would be "remp:p:77:1200000" and "rem:77:1200000".
    const QString scoped = QStringLiteral("remp:p:77:") + startMs;
    const QString legacy = QStringLiteral("rem:77:") + startMs;
    struct Case
    {
        const char *name;
        QString playlistId;
        QStringList before;
        QString offered;
        QString notice;
        QStringList after;
    };
    const QString added = QStringLiteral("@%1/77/Late news").arg(startS);
    // With no reminder stored the dialog offers to set one and a scoped row is written; without a
    // playlist its segment is empty, giving "remp::77:". If either id exists, cancelling is
    // offered, and when both exist both must go.
    const QList<Case> cases{
        {"none", QStringLiteral("p"), {}, QStringLiteral("remind_me"), QStringLiteral("Reminder set"), {scoped + added}},
        {"no playlist", QString(), {}, QStringLiteral("remind_me"), QStringLiteral("Reminder set"),
         {QStringLiteral("remp::77:") + startMs + added}},
        {"scoped", QStringLiteral("p"), {scoped}, QStringLiteral("cancel_reminder"), QStringLiteral("Reminder removed"), {}},
        {"legacy", QStringLiteral("p"), {legacy}, QStringLiteral("cancel_reminder"), QStringLiteral("Reminder removed"), {}},
        {"both", QStringLiteral("p"), {scoped, legacy}, QStringLiteral("cancel_reminder"), QStringLiteral("Reminder removed"), {}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // The cases share one database and the first two leave a reminder behind, which would turn
        // the next offer into a cancel.
        for (const Reminder &row : runTask(db().upcomingReminders(QStringLiteral("default"), 0)))
            runTask(db().removeReminder(row.id));
        for (const QString &id : tc.before)
            addRow(id, startS);
        m_actions->asked.clear();
        // The same answer serves for setting and cancelling: which of the two happens depends on
        // the rows already stored.
        m_actions->answer = QStringLiteral("remind");

        PreviewInfoState info;
        info.setChannel(liveChannelVariant(channel(tc.playlistId)));
        info.attach(c());
        ASSERT_TRUE(waitUntil([&] { return info.scheduleRows().size() == 2; }));
        // The spies have to be connected before the dialog runs, as they record only signals
        // emitted from then on.
        QSignalSpy notices(&info, &PreviewInfoState::notice);
        QSignalSpy closed(&info, &PreviewInfoState::actionsClosed);
        // Index 0 counts within the schedule rows, so it means "Late news" and not the programme
        // on air.
        runTask(info.runActions(0));

        ASSERT_EQ(m_actions->asked.size(), 1);
        const ProgrammeActionsAsk &ask = m_actions->asked.first();
        EXPECT_EQ(ask.title, QStringLiteral("Late news"));
        EXPECT_TRUE(ask.content.startsWith(QStringLiteral("Seventy · "))) << ask.content.toStdString();
        EXPECT_EQ(ask.remindKey, tc.offered);
        EXPECT_EQ(ask.recordKey, QString()) << "nothing records here";
        EXPECT_EQ(closed.size(), 1);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first().first().toString(), tc.notice);
        EXPECT_EQ(reminderRows(), tc.after);
    }
}

TEST_F(PreviewInfo, ClosingTheDialogChangesNothing)
{
    const qint64 startS = m_clock.nowMs() / 1000 + 1200;
    // A reminder exists beforehand, so acting on a closed dialog would show as a removed row.
    addRow(QStringLiteral("rem:77:") + QString::number(startS * 1000), startS);
    const QStringList before = reminderRows();
    // An empty answer stands for the dialog being closed without a choice.
    m_actions->answer = QString();
    PreviewInfoState info;
    info.setChannel(liveChannelVariant(channel(QStringLiteral("p"))));
    info.attach(c());
    ASSERT_TRUE(waitUntil([&] { return info.scheduleRows().size() == 2; }));
    QSignalSpy notices(&info, &PreviewInfoState::notice);
    runTask(info.runActions(0));
    EXPECT_EQ(notices.size(), 0);
    EXPECT_EQ(reminderRows(), before);
}

} // namespace
} // namespace zv::test
