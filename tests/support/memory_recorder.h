#pragma once

#include "core/reactive/holder_engine.h"
#include "state/recording_lines.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace zv::test {

// A recorder that keeps its bookings in memory and records nothing, so the guides offer
// recording in tests: a record-now only writes a first part of `startBytes` into a temp folder.
// It is also a relay that answers `relayUrl`. Each request is kept whole; the counters show what
// was asked. UI thread.
class MemoryRecorder final : public ScheduleService, public RecordingRelay
{
public:
    // `nowMs` is the wall time a booking may not start before; the process clock by default.
    explicit MemoryRecorder(std::function<qint64()> nowMs = {});

    bool available() const override { return offered; }
    QCoro::Task<bool> schedule(ScheduleRequest request) override;
    QCoro::Task<void> cancel(qint64 bookingId) override;
    QCoro::Task<void> stopNow(std::optional<qint64> bookingId) override;
    QCoro::Task<std::optional<RecordNowStart>> recordNow(QString channelId, QString playlistId, QString title,
                                                         QString url) override;
    QCoro::Task<QList<ScheduledRecording>> list() override;
    QCoro::Task<std::optional<RunningRecordNow>> runningRecordNow() override;
    QCoro::Task<QList<RunningRecordNow>> runningRecordNows() override;
    QCoro::Task<std::optional<ScheduleTarget>> target() override { co_return freeSpace; }
    QCoro::Task<bool> canBeExact() override { co_return true; }

    std::optional<QString> start(const QString &path, qint64 id) override;
    void stop(std::optional<qint64> id) override;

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
    // A day of recording at 9 Mbit/s beside the reserve.
    std::optional<ScheduleTarget> freeSpace = ScheduleTarget{kRecordingReserveBytes + 24 * 3600 * 1'125'000LL, false};
    // What a record-now writes at once; under 37,600 bytes it never counts as started.
    qint64 startBytes = 37'600;
    QList<RunningRecordNow> running; // what runningRecordNows answers
    QList<qint64> routes;             // ids the relay serves
    int scheduleCalls = 0;
    int cancelCalls = 0;
    int recordNowCalls = 0;
    int stopCalls = 0;
    QList<qint64> stopped; // ids of stopped recordings

private:
    std::function<qint64()> m_nowMs;
    QTemporaryDir m_folder;
    qint64 m_nextId = 1;
};

// Puts `recorder` behind scheduleServiceProvider.
Override memoryRecorderOverride(std::shared_ptr<MemoryRecorder> recorder);
// Puts `recorder` behind timeshiftRelayProvider too.
Override memoryRelayOverride(std::shared_ptr<MemoryRecorder> recorder);

} // namespace zv::test
