#pragma once

#include "state/recording_lines.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace zv {

class Clock;
class PcRecorder;

// Writes "PcRecorder call failed: " and the error's type name, the one line every guarded call
// of the recorder leaves when it fails.
void logRecorderCallFailure(std::exception_ptr error);

// Runs one call of the recorder and answers its result; when the call fails in any way, the
// failure is logged and `fallback` answered, so no recorder error reaches a screen. `call`
// should hand over a task it made, not be a coroutine lambda with captures: the captures die
// with this frame while the task may still hold on to what it was given.
template<typename T>
QCoro::Task<T> pcRecorderCall(std::function<QCoro::Task<T>()> call, T fallback)
{
    try {
        co_return co_await call();
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return fallback;
    }
}

// The schedule service over the program's recorder: each call guarded, the recorder's
// key/value answers read into the seam's types. Holds no state.
class PcScheduleService final : public ScheduleService
{
public:
    PcScheduleService(PcRecorder &recorder, Clock &clock);

    // This computer's recorder can always be offered; a missing folder shows when a recording starts.
    bool available() const override { return true; }
    QCoro::Task<bool> schedule(ScheduleRequest request) override;
    QCoro::Task<void> cancel(qint64 bookingId) override;
    QCoro::Task<void> stopNow(std::optional<qint64> bookingId) override;
    QCoro::Task<std::optional<RecordNowStart>> recordNow(QString channelId, QString playlistId, QString title,
                                                         QString url) override;
    QCoro::Task<QList<ScheduledRecording>> list() override;
    QCoro::Task<std::optional<RunningRecordNow>> runningRecordNow() override;
    QCoro::Task<QList<RunningRecordNow>> runningRecordNows() override;
    QCoro::Task<std::optional<ScheduleTarget>> target() override;
    QCoro::Task<bool> canBeExact() override;

private:
    PcRecorder &m_recorder;
    Clock &m_clock;
};

// The booking map the recorder is sent: padding clamped to 0..60 minutes, a start not before
// now, the unpadded length when the padded window already closed; the id proposed is now in
// whole seconds.
QVariantMap pcBookingMap(const ScheduleRequest &request, qint64 nowMs);
// One element of the recorder's list; none without "id", "url", "startAtMs" or "durationMs".
// Throws when one of the numbers is not a number.
std::optional<ScheduledRecording> pcScheduledRecordingFrom(const QVariant &element);

} // namespace zv
