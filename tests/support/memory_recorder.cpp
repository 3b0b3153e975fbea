#include "support/memory_recorder.h"

#include <QDateTime>

#include <algorithm>
#include <stdexcept>

namespace zv::test {

MemoryRecorder::MemoryRecorder(std::function<qint64()> nowMs)
    : m_nowMs(nowMs ? std::move(nowMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

QCoro::Task<bool> MemoryRecorder::schedule(ScheduleRequest request)
{
    ++scheduleCalls;
    if (refuseSchedule || !request.start.isValid() || request.durationSeconds <= 0)
        co_return false;
    const int before = std::clamp(request.padBeforeMinutes, 0, 60);
    const int after = std::clamp(request.padAfterMinutes, 0, 60);
    const qint64 startMs = request.start.toMSecsSinceEpoch();
    const qint64 endMs = startMs + request.durationSeconds * 1000 + after * 60'000LL;
    const qint64 paddedStartMs = std::max(startMs - before * 60'000LL, m_nowMs());
    ScheduledRecording booking;
    booking.title = request.title;
    booking.url = request.url;
    booking.startMs = paddedStartMs;
    booking.durationMs = endMs - paddedStartMs;
    booking.playlistId = request.playlistId;
    booking.channelId = request.channelId;
    addBooking(booking);
    requests.append(std::move(request));
    co_return true;
}

QCoro::Task<void> MemoryRecorder::cancel(qint64 bookingId)
{
    ++cancelCalls;
    if (failCancel)
        throw std::runtime_error("cancel refused");
    booked.removeIf([bookingId](const ScheduledRecording &b) { return b.id == bookingId; });
    co_return;
}

QCoro::Task<QList<ScheduledRecording>> MemoryRecorder::bookings()
{
    // A copy: the task's result is moved from whatever is returned.
    co_return QList<ScheduledRecording>(booked);
}

QCoro::Task<std::optional<ActiveRecording>> MemoryRecorder::recordNow(LiveChannel channel)
{
    ++recordNowCalls;
    if (failRecordNow)
        co_return std::nullopt;
    ActiveRecording recording;
    recording.id = m_nextId++;
    recording.channelId = channel.streamId();
    recording.title = channel.name();
    recording.playlistId = channel.playlistId();
    recording.startedAtMs = m_nowMs();
    recording.relayUrl = relayUrl;
    co_return recording;
}

QCoro::Task<void> MemoryRecorder::stop(ActiveRecording recording)
{
    ++stopCalls;
    stopped.append(recording.id);
    co_return;
}

qint64 MemoryRecorder::addBooking(ScheduledRecording booking)
{
    booking.id = m_nextId++;
    booked.append(booking);
    std::stable_sort(booked.begin(), booked.end(),
                     [](const ScheduledRecording &a, const ScheduledRecording &b) { return a.startMs < b.startMs; });
    return booking.id;
}

Override memoryRecorderOverride(std::shared_ptr<MemoryRecorder> recorder)
{
    return scheduleServiceProvider.overrideWithValue(std::shared_ptr<ScheduleService>(std::move(recorder)));
}

} // namespace zv::test
