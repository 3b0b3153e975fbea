#pragma once

#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "player/playable.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace zv {

class ClockTimer;
class Clock;
class ProviderContainer;

// The programme actions every guide offers: watch, record now, stop, schedule, cancel and remind.
// One implementation behind the live guide, the grid's programme sheet, the channel schedule and
// the player's guide. Each action answers the text its screen shows (empty: nothing to show);
// the caller shows it only while it is still open. No action logs a stream address. UI thread.

// Where a programme stands at `nowSeconds`: on air while start <= now < stop, ended once its
// stop is before now, else upcoming (a stop exactly now counts as upcoming).
enum class ProgrammeState { ended, onAir, upcoming };
ProgrammeState programmeStateAt(const EpgProgramme &programme, qint64 nowSeconds);

// How the schedule notice ends and how a stop is worded, which differ between the screens.
enum class ScheduleNotice {
    timeAndStandby, // "Recording scheduled: T · 20:00 — <standby note>"
    keepDeviceOn,   // "Recording scheduled: T — leave this device on"
};
enum class StopNotice {
    withTitle, // "Stopped recording <title>"
    plain,     // "Recording stopped"
};

enum class ReminderChange { set, clear };

// What the grid's record action came to: notices in order, each with how long it shows.
struct ProgrammeNotice
{
    QString text;
    std::chrono::milliseconds shownFor{4000};
};

// Asks whether to record a programme ("confirm_record_title", the body naming the programme and
// the channel as written, the desktop note under it, Cancel focused); true only when "Schedule
// recording" is chosen, false when dismissed.
using RecordConfirmer = std::function<QCoro::Task<bool>(QObject *context, QString channelName, QString programmeTitle)>;
extern const Provider<RecordConfirmer> recordConfirmerProvider;

class ProgrammeActions
{
public:
    explicit ProgrammeActions(ProviderContainer &container);

    ProviderContainer &container() const { return m_container; }

    // The booking of this programme on this channel (isBookingFor with the channel's name and
    // playlist and the padding before), from the current bookings; none while not loaded.
    std::optional<ScheduledRecording> bookingFor(const EpgProgramme &programme, const QString &channelName,
                                                 const std::optional<QString> &playlistId) const;
    // The same test over an already read list, for marking many rows at once.
    static bool bookedIn(const QList<ScheduledRecording> &bookings, const EpgProgramme &programme,
                         const QString &channelName, const std::optional<QString> &playlistId, int padBeforeMinutes);
    int padBeforeMinutes() const;

    // The record chip: on air while the channel records → stop; else without a booking → record
    // now (on air) or schedule (upcoming); else cancel the booking. Nothing for an ended
    // programme or while recording cannot be offered.
    QCoro::Task<QString> recordChip(LiveChannel channel, std::optional<Playable> playable, EpgProgramme programme,
                                    StopNotice stopNotice);

    // "Recording <name>", or "recording_failed".
    QCoro::Task<QString> recordNow(LiveChannel channel);
    QCoro::Task<QString> stopRecording(ActiveRecording recording, StopNotice notice);
    // Books the programme from max(start, now) to its stop with the padding; the booking carries
    // the stream id and the playlist id. "That programme has already finished" when nothing is
    // left of it; "recording_failed" when refused or without a playable. `playable` is built
    // when not given.
    QCoro::Task<QString> schedule(LiveChannel channel, std::optional<Playable> playable, EpgProgramme programme,
                                  ScheduleNotice notice);
    // "Recording cancelled", or "Could not cancel that recording".
    QCoro::Task<QString> cancel(ScheduledRecording booking);

    // Clears the programme's reminder when its slot is held, else sets it: "reminder_set" or
    // "reminder_removed"; nothing without a stream id.
    QCoro::Task<QString> toggleReminder(QString streamId, EpgProgramme programme);
    // Sets or clears the programme's reminder as asked, whatever its slot holds: "reminder_set"
    // or "reminder_removed"; nothing without a stream id.
    QCoro::Task<QString> changeReminder(QString streamId, EpgProgramme programme, ReminderChange change);
    // Sets the reminder unless its slot is already held (under either id form):
    // "reminder_set_for" + " " + title either way.
    QCoro::Task<QString> setReminder(QString streamId, EpgProgramme programme);

    // The grid sheet's record: confirm, build the playable, warn about space (8 s, the booking
    // goes ahead), then book with the keep-device-on notice. No notice when declined, when no
    // playable could be built or when `stillShown` turns false after a wait; "That programme has
    // already finished" when it ended meanwhile.
    QCoro::Task<QList<ProgrammeNotice>> recordFromSheet(QObject *context, LiveChannel channel, EpgProgramme programme,
                                                        std::function<bool()> stillShown);

private:
    ProviderContainer &m_container;
};

// The one status line of a guide screen: a new text replaces the shown one at once and clears
// itself 4 s later; `changed` runs on every change. Timers on the given clock.
class GuideStatusLine
{
public:
    static constexpr std::chrono::seconds shownFor{4};

    GuideStatusLine(Clock &clock, std::function<void()> changed);
    ~GuideStatusLine();
    GuideStatusLine(const GuideStatusLine &) = delete;
    GuideStatusLine &operator=(const GuideStatusLine &) = delete;

    void say(const QString &text);
    void clear();
    const QString &text() const { return m_text; }

private:
    std::unique_ptr<ClockTimer> m_timer;
    std::function<void()> m_changed;
    QString m_text;
};

} // namespace zv
