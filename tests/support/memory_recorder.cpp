/*
 * Bookings and record-nows are answered from plain lists and flags that a test reads and sets
 * directly. schedule turns a request into a booking through addBooking, cancel takes it out again,
 * and start and stop keep the relay's list of ids. Bookings and record-nows draw their ids from
 * one counter, so the two kinds never share an id. None of the coroutines awaits anything, so no
 * call waits on the event loop for its effect.
 */
#include "support/memory_recorder.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace zv::test {

// The function is tested first because calling an empty std::function would throw when schedule
// asks for the time.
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
    // The end is counted from the unpadded start, so raising the start to the present shortens the
    // booking and leaves its end in place. With 3600 s, 5 minutes before and 10 after, durationMs
    // is 300,000 + 3,600,000 + 600,000 = 4,500,000; if the programme starts in 2 minutes, it is
    // 4,320,000.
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
    // Moved last, since the booking above is filled from the request's fields.
    requests.append(std::move(request));
    co_return true;
}

QCoro::Task<void> MemoryRecorder::cancel(qint64 bookingId)
{
    ++cancelCalls;
    if (failCancel)
        throw std::runtime_error("cancel refused");
    // An id that is not booked removes nothing, and the task still ends normally.
    booked.removeIf([bookingId](const ScheduledRecording &b) { return b.id == bookingId; });
    co_return;
}

QCoro::Task<QList<ScheduledRecording>> MemoryRecorder::list()
{
    // A copy: the task's result is moved from whatever is returned.
    co_return QList<ScheduledRecording>(booked);
}

QCoro::Task<std::optional<RecordNowStart>> MemoryRecorder::recordNow(QString channelId, QString playlistId, QString title,
                                                                     QString url)
{
    Q_UNUSED(channelId);
    Q_UNUSED(playlistId);
    Q_UNUSED(url);
    ++recordNowCalls;
    if (failRecordNow)
        co_return std::nullopt;
    RecordNowStart start;
    // The id also goes into the file name, so two recordings of one title get separate files.
    // `running` is left alone: a test adds the entries it wants reported.
    start.id = m_nextId++;
    start.path = m_folder.filePath(QStringLiteral("%1_%2.ts").arg(recordingNamePrefix(title)).arg(start.id));
    QFile file(start.path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(startBytes, '\x47'));
    co_return start;
}

QCoro::Task<void> MemoryRecorder::stopNow(std::optional<qint64> bookingId)
{
    // Without an id the call leaves no trace, not even in stopCalls.
    if (!bookingId)
        co_return;
    ++stopCalls;
    stopped.append(*bookingId);
    running.removeIf([&](const RunningRecordNow &r) { return r.id == *bookingId; });
    co_return;
}

QCoro::Task<std::optional<RunningRecordNow>> MemoryRecorder::runningRecordNow()
{
    if (running.isEmpty())
        co_return std::nullopt;
    co_return running.first();
}

QCoro::Task<QList<RunningRecordNow>> MemoryRecorder::runningRecordNows()
{
    co_return QList<RunningRecordNow>(running);
}

std::optional<QString> MemoryRecorder::start(const QString &path, qint64 id)
{
    Q_UNUSED(path);
    if (!relayUrl)
        return std::nullopt;
    // Reached only with a relay address, so a refused start adds no id.
    routes.append(id);
    return relayUrl;
}

void MemoryRecorder::stop(std::optional<qint64> id)
{
    if (id)
        routes.removeAll(*id);
    else
        routes.clear();
}

qint64 MemoryRecorder::addBooking(ScheduledRecording booking)
{
    // An id set by the caller is overwritten. The stable sort below keeps bookings with equal
    // startMs in the order they were added.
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

Override memoryRelayOverride(std::shared_ptr<MemoryRecorder> recorder)
{
    return timeshiftRelayProvider.overrideWithValue(std::shared_ptr<RecordingRelay>(std::move(recorder)));
}

} // namespace zv::test
