/*
 * Carries out the recording and reminder actions of the guide screens and answers the text to show
 * for them. The actions are coroutines that read their services, clock and settings from the
 * provider container when they run, so ProgrammeActions itself holds nothing but the container
 * reference. recordChip picks between stopping, cancelling, recording now and scheduling, while
 * recordFromSheet puts a question, a playable and a space warning in front of the same schedule().
 * Bookings are read from scheduledRecordingsProvider, which schedule() and cancel() invalidate
 * after a change. GuideStatusLine is separate: it holds one text and a timer that clears it.
 */
#include "widgets/programme_actions.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_clock.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QDateTime>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace zv {

namespace {

const QUrl confirmRecordDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ConfirmRecordDialog.qml"));

QString actionsFinishedText() { return QStringLiteral("That programme has already finished"); }

// Fills the "%s" places in order; a name that itself holds "%s" stays as written.
QString fillPlaces(QString text, const QStringList &names)
{
    // The search resumes after the inserted name, not at it. "%s on %s" with "50%s off" and "News"
    // becomes "50%s off on %s", the search goes on from 8, and the result is "50%s off on News".
    // Spare names are ignored and spare places stay.
    qsizetype from = 0;
    for (const QString &name : names) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, name);
        from = at + name.size();
    }
    return text;
}

// Cancel is focused first: a booking made by one stray OK would run while nobody watches.
QCoro::Task<bool> askToRecord(QObject *context, QString channelName, QString programmeTitle)
{
    // The programme title fills the first place and the channel name the second, the reverse of
    // the parameter order. The wording of confirm_record_body has to keep that order.
    const QString body = fillPlaces(uiText(QStringLiteral("confirm_record_body")), {programmeTitle, channelName});
    auto asking = askPopup(context, confirmRecordDialogUrl,
                           withRootNavigator({
                               {QStringLiteral("body"), body},
                               {QStringLiteral("note"), desktopRecordingNeedsApp()},
                               {QStringLiteral("cancelFirst"), true},
                           }));
    co_return co_await std::move(asking);
}

// A booking covers what is left of the programme: from now when it has begun, to its stop.
struct RecordSpan
{
    qint64 startMs = 0;
    qint64 stopMs = 0;
    bool empty() const { return stopMs <= startMs; }
    // Rounds up so that the last part of a second is not cut off: 1000 ms gives 1, 1001 ms gives
    // 2. Meant for a span that is not empty.
    qint64 seconds() const { return (stopMs - startMs + 999) / 1000; }
};

// Programme times are in seconds and the clock in milliseconds. With start 1000, stop 1600 and now
// 1300500 ms, the span runs from 1300500 to 1600000, and seconds() gives 300. For a finished
// programme the start lands at or after the stop, which empty() reports.
RecordSpan recordSpanOf(const EpgProgramme &programme, qint64 nowMs)
{
    return {std::max(programme.start() * 1000, nowMs), programme.stop() * 1000};
}

// An unknown verdict leaves the switch and gets the advice to keep the device on, the same text
// that the keepDeviceOn notice uses.
QString standbyNote(StandbyVerdict verdict)
{
    switch (verdict) {
    case StandbyVerdict::records:
        return uiText(QStringLiteral("standby_note_pass"));
    case StandbyVerdict::sleeps:
        return uiText(QStringLiteral("standby_note_fail"));
    case StandbyVerdict::unknown:
        break;
    }
    return uiText(QStringLiteral("recording_scheduled_keep_on"));
}

} // namespace

const Provider<RecordConfirmer> recordConfirmerProvider =
    Provider<RecordConfirmer>([](Ref &) -> RecordConfirmer { return askToRecord; }).named("recordConfirmerProvider");

ProgrammeState programmeStateAt(const EpgProgramme &programme, qint64 nowSeconds)
{
    if (programme.start() <= nowSeconds && nowSeconds < programme.stop())
        return ProgrammeState::onAir;
    if (programme.stop() < nowSeconds)
        return ProgrammeState::ended;
    return ProgrammeState::upcoming;
}

ProgrammeActions::ProgrammeActions(ProviderContainer &container)
    : m_container(container)
{
}

int ProgrammeActions::padBeforeMinutes() const { return m_container.read(recordPaddingProvider).before; }

// Answers a copy of the first match. A missing playlist is compared as an empty string, which is
// also how schedule() writes it into the request, so both sides have to keep that form.
std::optional<ScheduledRecording> ProgrammeActions::bookingFor(const EpgProgramme &programme, const QString &channelName,
                                                               const std::optional<QString> &playlistId) const
{
    const AsyncValue<QList<ScheduledRecording>> bookings = m_container.read(scheduledRecordingsProvider);
    const QList<ScheduledRecording> *list = bookings.valueOrNull();
    if (!list)
        return std::nullopt;
    const int padBefore = padBeforeMinutes();
    for (const ScheduledRecording &booking : *list)
        if (isBookingFor(booking, programme.start(), channelName, playlistId.value_or(QString()), padBefore))
            return booking;
    return std::nullopt;
}

// Touches no container: the caller reads the bookings and the padding once and passes them in for
// all its rows. It applies the same isBookingFor test as bookingFor, so the two have to change
// together.
bool ProgrammeActions::bookedIn(const QList<ScheduledRecording> &bookings, const EpgProgramme &programme,
                                const QString &channelName, const std::optional<QString> &playlistId, int padBeforeMinutes)
{
    const QString playlist = playlistId.value_or(QString());
    return std::any_of(bookings.begin(), bookings.end(), [&](const ScheduledRecording &booking) {
        return isBookingFor(booking, programme.start(), channelName, playlist, padBeforeMinutes);
    });
}

QCoro::Task<QString> ProgrammeActions::recordChip(LiveChannel channel, std::optional<Playable> playable,
                                                  EpgProgramme programme, StopNotice stopNotice)
{
    if (!m_container.read(canRecordProvider))
        co_return QString();
    // The programme's start and stop are in seconds, so the clock is brought down to whole seconds
    // before comparing.
    const qint64 nowSeconds = m_container.read(liveClockProvider)->nowMs() / 1000;
    const ProgrammeState state = programmeStateAt(programme, nowSeconds);
    if (state == ProgrammeState::ended)
        co_return QString();
    // A running recording is looked for before a booking, so when both exist the press stops the
    // recording instead of cancelling the booking. The search is by channel, not by programme,
    // which is why it is skipped for an upcoming one: what records now would be something else.
    if (state == ProgrammeState::onAir) {
        if (std::optional<ActiveRecording> running =
                readRecordingForChannel(m_container, channel.streamId(), channel.name(), channel.playlistId())) {
            auto stopping = stopRecording(std::move(*running), stopNotice);
            co_return co_await std::move(stopping);
        }
    }
    if (std::optional<ScheduledRecording> booking = bookingFor(programme, channel.name(), channel.playlistId())) {
        auto cancelling = cancel(std::move(*booking));
        co_return co_await std::move(cancelling);
    }
    // Recording now is given the channel alone; the playable passed in is used only when
    // scheduling.
    if (state == ProgrammeState::onAir) {
        auto recording = recordNow(std::move(channel));
        co_return co_await std::move(recording);
    }
    auto scheduling = schedule(std::move(channel), std::move(playable), std::move(programme), ScheduleNotice::timeAndStandby);
    co_return co_await std::move(scheduling);
}

QCoro::Task<QString> ProgrammeActions::recordNow(LiveChannel channel)
{
    // The name is copied first because the channel is moved into the call below.
    const QString name = channel.name();
    auto starting = startRecordNow(m_container, std::move(channel));
    if (co_await std::move(starting))
        co_return QStringLiteral("Recording ") + name;
    co_return uiText(QStringLiteral("recording_failed"));
}

QCoro::Task<QString> ProgrammeActions::stopRecording(ActiveRecording recording, StopNotice notice)
{
    const QString title = recording.title;
    auto stopping = stopRecordNow(m_container, std::move(recording));
    co_await std::move(stopping);
    if (notice == StopNotice::withTitle)
        co_return QStringLiteral("Stopped recording ") + title;
    co_return QStringLiteral("Recording stopped");
}

QCoro::Task<QString> ProgrammeActions::schedule(LiveChannel channel, std::optional<Playable> playable,
                                                EpgProgramme programme, ScheduleNotice notice)
{
    Clock &clock = *m_container.read(liveClockProvider);
    // Checked before the playable is built, so a finished programme costs no build and gets its
    // own message.
    if (recordSpanOf(programme, clock.nowMs()).empty())
        co_return actionsFinishedText();
    if (!playable) {
        auto building = buildLivePlayable(m_container, channel, {}, std::nullopt, clock);
        playable = co_await std::move(building);
    }
    if (!playable)
        co_return uiText(QStringLiteral("recording_failed"));
    // The build may have taken a while: what is left of the programme is measured afterwards.
    const RecordSpan span = recordSpanOf(programme, clock.nowMs());
    if (span.empty())
        co_return actionsFinishedText();

    // The adult mark and the request carry the same title string. The mark is awaited before the
    // booking is made, so it is already in place when the booking comes into being.
    const QString title = channel.name() + QStringLiteral(" — ") + programme.title();
    auto marking = markRecordingAdult(m_container, title, playable->isAdult);
    co_await std::move(marking);
    const RecordPadding padding = m_container.read(recordPaddingProvider);
    ScheduleRequest request;
    // The duration covers the programme only; the minutes of padding travel in their own fields
    // and must not be added here as well.
    request.durationSeconds = span.seconds();
    request.start = QDateTime::fromMSecsSinceEpoch(span.startMs);
    request.title = title;
    request.url = playable->url;
    request.channelId = channel.streamId();
    request.playlistId = channel.playlistId().value_or(QString());
    request.padBeforeMinutes = padding.before;
    request.padAfterMinutes = padding.after;
    const std::shared_ptr<ScheduleService> service = m_container.read(scheduleServiceProvider);
    auto booking = service->schedule(std::move(request));
    if (!co_await std::move(booking))
        co_return uiText(QStringLiteral("recording_failed"));
    // Makes the next read of the bookings fetch them again, so that bookingFor can find the new
    // one. A refused booking returns above and leaves the list alone.
    m_container.invalidate(scheduledRecordingsProvider);

    const QString scheduled = uiText(QStringLiteral("recording_scheduled")) + QStringLiteral(": ") + programme.title();
    if (notice == ScheduleNotice::keepDeviceOn)
        co_return scheduled + QStringLiteral(" — ") + uiText(QStringLiteral("recording_scheduled_keep_on"));
    // This is the start of the booked span in local time, so a programme already on air shows the
    // time of booking and not its listed start.
    const QString at = formatClockTime(QDateTime::fromMSecsSinceEpoch(span.startMs).toLocalTime().time());
    co_return scheduled + QStringLiteral(" · ") + at + QStringLiteral(" — ") + standbyNote(m_container.read(standbyCapabilityProvider).verdict);
}

QCoro::Task<QString> ProgrammeActions::cancel(ScheduledRecording booking)
{
    const std::shared_ptr<ScheduleService> service = m_container.read(scheduleServiceProvider);
    bool cancelled = true;
    // A failure is kept in a flag instead of leaving the method, so the bookings are read again on
    // both paths and the screen still gets a text to show.
    try {
        auto cancelling = service->cancel(booking.id);
        co_await std::move(cancelling);
    } catch (...) {
        cancelled = false;
    }
    m_container.invalidate(scheduledRecordingsProvider);
    if (!cancelled)
        co_return QStringLiteral("Could not cancel that recording");
    co_return QStringLiteral("Recording cancelled");
}

QCoro::Task<QString> ProgrammeActions::toggleReminder(QString streamId, EpgProgramme programme)
{
    if (streamId.isEmpty())
        co_return QString();
    auto toggling = toggleProgrammeReminder(m_container, std::move(streamId), std::move(programme));
    // The answer is the state after the toggle: true means the reminder is now set.
    const bool set = co_await std::move(toggling);
    co_return uiText(set ? QStringLiteral("reminder_set") : QStringLiteral("reminder_removed"));
}

QCoro::Task<QString> ProgrammeActions::changeReminder(QString streamId, EpgProgramme programme, ReminderChange change)
{
    if (streamId.isEmpty())
        co_return QString();
    if (change == ReminderChange::set) {
        auto adding = addProgrammeReminder(m_container, std::move(streamId), std::move(programme));
        co_await std::move(adding);
        co_return uiText(QStringLiteral("reminder_set"));
    }
    auto clearing = clearProgrammeReminder(m_container, std::move(streamId), std::move(programme));
    co_await std::move(clearing);
    co_return uiText(QStringLiteral("reminder_removed"));
}

QCoro::Task<QString> ProgrammeActions::setReminder(QString streamId, EpgProgramme programme)
{
    // Built first because the programme, and its title with it, is moved into the call below.
    const QString notice = uiText(QStringLiteral("reminder_set_for")) + u' ' + programme.title();
    if (streamId.isEmpty())
        co_return notice;
    auto setting = setProgrammeReminderOnce(m_container, std::move(streamId), std::move(programme));
    co_await std::move(setting);
    co_return notice;
}

QCoro::Task<QList<ProgrammeNotice>> ProgrammeActions::recordFromSheet(QObject *context, LiveChannel channel,
                                                                      EpgProgramme programme, std::function<bool()> stillShown)
{
    // An empty stillShown counts as still shown. Capturing it by reference works across the waits
    // because the parameter lives in the coroutine's frame. The test is repeated after each wait,
    // since the sheet may close during any of them.
    const auto shown = [&stillShown] { return !stillShown || stillShown(); };
    const RecordConfirmer confirmer = m_container.read(recordConfirmerProvider);
    auto asking = confirmer(context, channel.name(), programme.title());
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !shown())
        co_return QList<ProgrammeNotice>{};

    Clock &clock = *m_container.read(liveClockProvider);
    auto building = buildLivePlayable(m_container, channel, {}, std::nullopt, clock);
    std::optional<Playable> playable = co_await std::move(building);
    if (!playable || !shown())
        co_return QList<ProgrammeNotice>{};

    // This span serves the early finish test and the size of the space warning. schedule()
    // measures again, as the warning takes time too.
    const RecordSpan span = recordSpanOf(programme, clock.nowMs());
    if (span.empty())
        co_return QList<ProgrammeNotice>{ProgrammeNotice{actionsFinishedText(), GuideStatusLine::shownFor}};
    QList<ProgrammeNotice> notices;
    auto warning = recordingSpaceWarning(m_container, pcRecordingWording(&uiText), span.seconds());
    if (const std::optional<QString> text = co_await std::move(warning))
        notices.append(ProgrammeNotice{*text, std::chrono::seconds(8)});
    if (!shown())
        co_return QList<ProgrammeNotice>{};

    // The last point where closing the sheet prevents the booking is the test above. From here the
    // booking goes through, and a closed sheet only loses its notices. The playable is handed over
    // so that schedule() does not build a second one.
    auto scheduling = schedule(std::move(channel), std::move(playable), std::move(programme), ScheduleNotice::keepDeviceOn);
    const QString outcome = co_await std::move(scheduling);
    if (!shown())
        co_return QList<ProgrammeNotice>{};
    notices.append(ProgrammeNotice{outcome, GuideStatusLine::shownFor});
    co_return notices;
}

GuideStatusLine::GuideStatusLine(Clock &clock, std::function<void()> changed)
    : m_timer(std::make_unique<ClockTimer>(clock))
    , m_changed(std::move(changed))
{
}

// Defined here because the header only declares ClockTimer, and unique_ptr needs the complete type
// to delete it.
GuideStatusLine::~GuideStatusLine() = default;

// The text is stored before the callback runs, so the callback can read it through text(). Each
// call starts the countdown afresh: a text said at 0 s and replaced at 3 s leaves the second one
// up until 7 s.
void GuideStatusLine::say(const QString &text)
{
    m_text = text;
    m_timer->start(shownFor, [this] { clear(); });
    if (m_changed)
        m_changed();
}

// Runs both for callers and when the timer fires. The countdown is cancelled even when there is no
// text, but `changed` runs only if a text was removed, so repeated clears are silent.
void GuideStatusLine::clear()
{
    m_timer->cancel();
    if (m_text.isEmpty())
        return;
    m_text.clear();
    if (m_changed)
        m_changed();
}

} // namespace zv
