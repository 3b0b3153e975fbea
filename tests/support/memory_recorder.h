#pragma once

#include "core/reactive/holder_engine.h"
#include "state/recording_lines.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace zv::test {

// A recorder that keeps its bookings in memory and records nothing, so the guides offer
// recording in tests. Each request is kept whole; the counters show what was asked. UI thread.
class MemoryRecorder final : public ScheduleService
{
public:
    // `nowMs` is the wall time a booking may not start before; the process clock by default.
    explicit MemoryRecorder(std::function<qint64()> nowMs = {});

    bool available() const override { return offered; }
    QCoro::Task<bool> schedule(ScheduleRequest request) override;
    QCoro::Task<void> cancel(qint64 bookingId) override;
    QCoro::Task<QList<ScheduledRecording>> bookings() override;
    QCoro::Task<std::optional<ActiveRecording>> recordNow(LiveChannel channel) override;
    QCoro::Task<void> stop(ActiveRecording recording) override;
    StandbyCapability standby() const override { return standbyVerdict; }
    std::optional<RecordingSpace> space() const override { return freeSpace; }

    // Puts a booking in as if it had been scheduled earlier; its id is given back.
    qint64 addBooking(ScheduledRecording booking);

    QList<ScheduledRecording> booked;
    QList<ScheduleRequest> requests; // every accepted request, in order
    bool offered = true;
    bool refuseSchedule = false;
    bool failCancel = false;
    bool failRecordNow = false;
    // The local relay every record-now is served through; none by default.
    std::optional<QString> relayUrl;
    StandbyCapability standbyVerdict = StandbyCapability::unknown;
    std::optional<RecordingSpace> freeSpace = RecordingSpace{24 * 3600};
    int scheduleCalls = 0;
    int cancelCalls = 0;
    int recordNowCalls = 0;
    int stopCalls = 0;
    QList<qint64> stopped; // ids of stopped recordings

private:
    std::function<qint64()> m_nowMs;
    qint64 m_nextId = 1;
};

// Puts `recorder` behind scheduleServiceProvider.
Override memoryRecorderOverride(std::shared_ptr<MemoryRecorder> recorder);

} // namespace zv::test
