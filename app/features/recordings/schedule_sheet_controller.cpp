/*
 * Holds the state behind the scheduling sheet: it works out start, length, storage and overlap,
 * and sends the finished booking. Free functions do the arithmetic on plain values, and the
 * controller applies them to its fields. Attaching picks the clock, sets a first start and binds
 * the storage target, exactness and existing bookings; updates from there and changes of start or
 * length end in touch(), which tells the view. Submitting runs as a detached task that can outlive
 * the controller.
 */
#include "features/recordings/schedule_sheet_controller.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "features/recordings/recording_library.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>

#include <array>
#include <chrono>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcScheduleSheet, "zv.recordings.schedule_sheet")

using namespace std::chrono_literals;

constexpr int kSheetStepMinutes = 5;
constexpr qint64 kSheetStepSeconds = kSheetStepMinutes * 60;
constexpr std::array<int, 6> kSheetPresetMinutes{15, 30, 60, 90, 120, 180};
constexpr auto kSheetSnackTime = 3s;

QString sheetTwoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

QDateTime scheduleSheetFirstStart(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // Whole minutes of the epoch are whole local minutes wherever the offset is in minutes.
    const qint64 minuteMs = local.toMSecsSinceEpoch() - local.toMSecsSinceEpoch() % 60'000;
    const QDateTime minute = QDateTime::fromMSecsSinceEpoch(minuteMs);
    // Moves to the next five minute mark, a full step ahead if already on one: 10:03:40 becomes
    // 10:03 and then 10:05, while 10:00 also gives 10:05. The result is therefore later than now.
    return minute.addSecs(qint64(kSheetStepMinutes - minute.time().minute() % kSheetStepMinutes) * 60);
}

QString scheduleSheetClock(const QDateTime &at)
{
    const QTime time = at.toLocalTime().time();
    return sheetTwoDigits(time.hour()) + u':' + sheetTwoDigits(time.minute());
}

// 45 gives "45m", 90 gives "1h 30m" and 120 gives "2h".
QString scheduleSheetLengthLabel(int minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    QString label = QString::number(minutes / 60) + u'h';
    if (minutes % 60 != 0)
        label += u' ' + QString::number(minutes % 60) + u'm';
    return label;
}

// Rounds down, so the room is not overstated: 7199 seconds are shown as 119 minutes, and 10799
// seconds as "2h".
QString scheduleSheetCapacityLabel(qint64 capacitySeconds, const std::function<QString(const QString &)> &translate)
{
    const qint64 minutes = capacitySeconds / 60;
    if (minutes < 120)
        return QString::number(minutes) + translate(QStringLiteral("minutes_short"));
    return QString::number(minutes / 60) + u'h';
}

// An unknown capacity hides nothing. With 3600 seconds of room, 15, 30 and 60 remain, since an
// exact fit counts.
QList<int> scheduleSheetPresets(std::optional<qint64> capacitySeconds)
{
    QList<int> shown;
    for (const int minutes : kSheetPresetMinutes)
        if (!capacitySeconds || qint64(minutes) * 60 <= *capacitySeconds)
            shown.append(minutes);
    return shown;
}

std::optional<int> scheduleSheetTrim(std::optional<qint64> capacitySeconds, int minutes)
{
    if (!capacitySeconds || *capacitySeconds >= qint64(minutes) * 60)
        return std::nullopt;
    // The division comes first, to cut down to whole steps: for 90 minutes wanted and 4000 seconds
    // of room, 4000 / 300 is 13, which gives 65 minutes.
    const qint64 trimmed = *capacitySeconds / kSheetStepSeconds * kSheetStepMinutes;
    // Room for less than one step gives no trim, as there is no usable length to offer.
    if (trimmed < kSheetStepMinutes || trimmed == minutes)
        return std::nullopt;
    return int(trimmed);
}

std::optional<ScheduledRecording> scheduleSheetFirstOverlap(const QList<ScheduledRecording> &bookings, qint64 startMs,
                                                            qint64 endMs)
{
    // Both comparisons are strict, so a booking that ends at 20:00 does not clash with one
    // starting at 20:00. The answer is the first clash in list order.
    for (const ScheduledRecording &booking : bookings)
        if (startMs < booking.startMs + booking.durationMs && booking.startMs < endMs)
            return booking;
    return std::nullopt;
}

ScheduleSheetController::ScheduleSheetController(QObject *parent) : ContainerBoundController(parent) {}

ScheduleSheetController::~ScheduleSheetController() = default;

void ScheduleSheetController::configure(Booking booking, QObject *context)
{
    m_booking = std::move(booking);
    m_context = context;
    Q_EMIT configChanged();
}

void ScheduleSheetController::setTitle(const QString &title)
{
    if (m_booking.title == title)
        return;
    m_booking.title = title;
    Q_EMIT configChanged();
}

// More than a view flag: applyTrim() does nothing while it is false, and runSubmit() then skips
// closing the sheet and the message.
void ScheduleSheetController::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void ScheduleSheetController::onAttached(ProviderContainer &container)
{
    // Read before the first start is worked out, because now() uses the system clock while this is
    // null.
    m_clock = container.read(recordingClockProvider);
    // Attaching again keeps a start that is already set.
    if (!m_start.isValid())
        m_start = scheduleSheetFirstStart(now());
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const AsyncValue<std::optional<ScheduleTarget>> target = m_ref->watch(scheduleTargetProvider);
        // A target being read again counts as none until it is known.
        m_target = target.isLoading() ? std::nullopt : target.valueOr(std::nullopt);
        const AsyncValue<bool> exact = m_ref->watch(canScheduleExactProvider);
        // Counts as exact as long as no answer is there.
        m_exact = exact.valueOr(true);
        m_bookings = m_ref->watch(scheduledRecordingsProvider).valueOr(QList<ScheduledRecording>{});
        touch();
    });
}

QDateTime ScheduleSheetController::now() const
{
    return (m_clock ? m_clock : &systemClock())->now();
}

// No value means the room is unknown. Presets, lengthening and trimming treat that as no limit,
// while schedulable() refuses to book without a target.
std::optional<qint64> ScheduleSheetController::capacity() const
{
    if (!m_target)
        return std::nullopt;
    return m_target->approxCapacitySeconds();
}

// True for known room under one five minute step; unknown room is not the same as none.
bool ScheduleSheetController::spaceNone() const
{
    const std::optional<qint64> room = capacity();
    return room && *room < kSheetStepSeconds;
}

QString ScheduleSheetController::startLabel() const
{
    return m_start.isValid() ? scheduleSheetClock(m_start) : QString();
}

// True for any later date, not just the next day.
bool ScheduleSheetController::tomorrow() const
{
    return m_start.isValid() && m_start.toLocalTime().date() > now().toLocalTime().date();
}

bool ScheduleSheetController::past() const
{
    return m_start.isValid() && m_start.toMSecsSinceEpoch() < now().toMSecsSinceEpoch();
}

QList<int> ScheduleSheetController::presetMinutes() const
{
    return scheduleSheetPresets(capacity());
}

// Gives the list cached by touch() instead of working it out anew, so it changes together with
// presetsChanged.
QVariantList ScheduleSheetController::presets() const
{
    QVariantList chips;
    for (const int minutes : m_shownPresets)
        chips.append(minutes);
    return chips;
}

QString ScheduleSheetController::lengthLabel(int minutes) const
{
    return scheduleSheetLengthLabel(minutes);
}

void ScheduleSheetController::touch()
{
    // A new list would make the chips anew and drop the focused one.
    QList<int> shown = presetMinutes();
    if (shown != m_shownPresets) {
        m_shownPresets = std::move(shown);
        Q_EMIT presetsChanged();
    }
    Q_EMIT changed();
}

QString ScheduleSheetController::endLabel() const
{
    return m_start.isValid() ? scheduleSheetClock(m_start.addSecs(qint64(m_minutes) * 60)) : QString();
}

QString ScheduleSheetController::durationLabel() const
{
    return scheduleSheetLengthLabel(m_minutes);
}

// Tests the length after the step: at 60 minutes, 3900 seconds of room allow 65, but 3899 do not.
bool ScheduleSheetController::canLengthen() const
{
    const std::optional<qint64> room = capacity();
    return !room || qint64(m_minutes + kSheetStepMinutes) * 60 <= *room;
}

QString ScheduleSheetController::storageText() const
{
    // The sheet keeps the plain wording; the recordings screen has this computer's own.
    if (spaceNone())
        return uiText(QStringLiteral("recording_space_none"));
    // Both early returns are needed before the lines below, which dereference the target and the
    // capacity.
    if (!m_target)
        return uiText(QStringLiteral("recording_no_space"));
    const QString where = uiText(m_target->removable ? QStringLiteral("usb_drive") : QStringLiteral("internal_storage"));
    return where + QStringLiteral(" · ~") + scheduleSheetCapacityLabel(*capacity(), &uiText) + u' '
           + uiText(QStringLiteral("free_suffix"));
}

QString ScheduleSheetController::storageIcon() const
{
    if (spaceNone() || !m_target)
        return QStringLiteral("sd_card_alert");
    return m_target->removable ? QStringLiteral("usb") : QStringLiteral("storage");
}

bool ScheduleSheetController::storageWarning() const
{
    if (spaceNone() || !m_target)
        return true;
    // Room shorter than the chosen length is a warning only for internal storage; a removable
    // drive does not raise it.
    return !m_target->removable && *capacity() < qint64(m_minutes) * 60;
}

QString ScheduleSheetController::overlapText() const
{
    if (!m_start.isValid())
        return {};
    const qint64 startMs = m_start.toMSecsSinceEpoch();
    const std::optional<ScheduledRecording> clash =
        scheduleSheetFirstOverlap(m_bookings, startMs, startMs + qint64(m_minutes) * 60'000);
    if (!clash)
        return {};
    return uiText(QStringLiteral("overlap_warning")) + QStringLiteral(" \"") + clash->title + u'"';
}

QString ScheduleSheetController::desktopNote() const
{
    return desktopRecordingNeedsApp();
}

// An overlap or too little room for the full length does not block booking; those only show as
// warnings.
bool ScheduleSheetController::schedulable() const
{
    return m_start.isValid() && !past() && m_target && !spaceNone();
}

// 0 stands for nothing to trim and cannot be mistaken for a length, since a trim is at least 5
// minutes.
int ScheduleSheetController::pendingTrim() const
{
    return scheduleSheetTrim(capacity(), m_minutes).value_or(0);
}

// May move the start into the past; schedulable() then turns false until it is moved on again.
void ScheduleSheetController::earlier()
{
    m_start = m_start.addSecs(-kSheetStepSeconds);
    touch();
}

void ScheduleSheetController::later()
{
    m_start = m_start.addSecs(kSheetStepSeconds);
    touch();
}

void ScheduleSheetController::toggleDay()
{
    // A calendar day, not 24 hours: across a clock change the start keeps its wall-clock time.
    m_start = m_start.addDays(tomorrow() ? -1 : 1);
    touch();
}

void ScheduleSheetController::choosePreset(int minutes)
{
    // Checked against the current room, not the cached chips, so a preset that no longer fits is
    // refused.
    if (!presetMinutes().contains(minutes))
        return;
    m_custom = false;
    m_minutes = minutes;
    touch();
}

// Keeps the current length as the starting point for the step buttons.
void ScheduleSheetController::chooseCustom()
{
    m_custom = true;
    touch();
}

void ScheduleSheetController::shorten()
{
    if (!canShorten())
        return;
    m_minutes -= kSheetStepMinutes;
    touch();
}

void ScheduleSheetController::lengthen()
{
    if (!canLengthen())
        return;
    m_minutes += kSheetStepMinutes;
    touch();
}

void ScheduleSheetController::applyTrim()
{
    if (!m_shown)
        return;
    // Worked out again at this moment, so the length follows the present room and not an earlier
    // offer.
    const std::optional<int> trimmed = scheduleSheetTrim(capacity(), m_minutes);
    if (!trimmed)
        return;
    m_minutes = *trimmed;
    touch();
}

void ScheduleSheetController::submit()
{
    detail::detachTask(runSubmit(), "schedule sheet submit");
}

QCoro::Task<void> ScheduleSheetController::runSubmit()
{
    // The busy flag is set before the first await, so a second press during a booking stops here.
    if (m_busy || !schedulable() || !m_ref)
        co_return;
    m_busy = true;
    touch();

    // Taken whole now: the sheet may close while the booking is made, and it still books.
    QPointer<ProviderContainer> scope(&m_ref->container());
    // What is needed after the awaits is copied into locals or guarded, because the controller may
    // be gone by then.
    const LifeCheck alive = m_life.check();
    const std::shared_ptr<ScheduleService> service = scope->read(scheduleServiceProvider);
    const PlayerSnack snack = scope->read(playerSnackProvider);
    const QPointer<QObject> over = m_context;
    ScheduleRequest request;
    request.start = m_start;
    request.durationSeconds = qint64(m_minutes) * 60;
    request.title = m_booking.title;
    request.url = m_booking.url;
    request.channelId = m_booking.channelId;
    request.playlistId = m_booking.playlistId;
    const QString title = m_booking.title;

    bool booked = false;
    // If marking throws, the booking is not attempted, booked stays false and the failure message
    // is shown.
    try {
        // Marked first, so an adult channel's recording hides from the moment it exists.
        auto marking = markRecordingAdult(*scope, title, m_booking.isAdult);
        co_await std::move(marking);
        auto booking = service->schedule(std::move(request));
        booked = co_await std::move(booking);
    } catch (const std::exception &error) {
        qCWarning(lcScheduleSheet) << "booking failed:" << error.what();
    }
    // The order matters: alive is tested first, so m_shown is not read from a deleted controller.
    // The booking itself has already been made or has failed.
    if (!alive || !m_shown || !scope)
        co_return;
    // Drops the cached list, so the bookings are read again with the new one among them.
    scope->invalidate(scheduledRecordingsProvider);
    Q_EMIT closeRequested();
    // Uses only locals, as the sheet has just been asked to close.
    if (snack)
        snack(over, booked ? uiText(QStringLiteral("scheduled")) + QStringLiteral(" · ") + title
                           : uiText(QStringLiteral("recording_failed")),
              kSheetSnackTime);
}

} // namespace zv
