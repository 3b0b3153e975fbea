/*
 * Records one row's stream into part files until its window closes, it is stopped or it gives up.
 * run() starts runOnce() a single time and shares the result; runOnce() checks folder, space and
 * window, then connectionLoop() repeats tsConnection() or hlsSession(), whose chunks reach
 * m_writer through writeChunk(). stop() is the common way out: it sets m_stopped, closes the
 * client and wakes sleepers. m_end holds the reason for an early end, and must be set before
 * stop() is called.
 */
#include "features/recordings/pc/pc_capture.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/http/http_client.h"
#include "features/recordings/pc/pc_hls.h"
#include "features/recordings/pc/pc_log.h"
#include "features/recordings/pc/pc_part_writer.h"
#include "features/recordings/pc/pc_paths.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace zv {

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("VLC/3.0.20 LibVLC/3.0.20");
constexpr qint64 kMiB = 1'048'576;

} // namespace

QString pcCaptureEndName(PcCaptureEnd end)
{
    switch (end) {
    case PcCaptureEnd::saved: return QStringLiteral("saved");
    case PcCaptureEnd::nothingRecorded: return QStringLiteral("nothingRecorded");
    case PcCaptureEnd::noStorage: return QStringLiteral("noStorage");
    case PcCaptureEnd::missed: return QStringLiteral("missed");
    case PcCaptureEnd::unsupported: return QStringLiteral("unsupported");
    case PcCaptureEnd::notBroadcasting: return QStringLiteral("notBroadcasting");
    case PcCaptureEnd::unavailable: return QStringLiteral("unavailable");
    case PcCaptureEnd::storageFull: return QStringLiteral("storageFull");
    case PcCaptureEnd::failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new one is not handled.
    return QStringLiteral("failed");
}

QString pcCaptureEndText(PcCaptureEnd end)
{
    return QStringLiteral("PcCaptureEnd.") + pcCaptureEndName(end);
}

PcCapture::PcCapture(PcSpaceReader space, QString folder, PcRecordingRow row, PcRecorderLimits limits, Clock &clock)
    : m_space(std::move(space))
    , m_folder(std::move(folder))
    , m_row(std::move(row))
    , m_limits(limits)
    , m_clock(clock)
    , m_endTimer(clock)
{
}

PcCapture::~PcCapture()
{
    *m_alive = false;
    m_endTimer.cancel();
    closeClient();
}

QString PcCapture::id() const
{
    return QStringLiteral("#") + QString::number(m_row.id);
}

QString PcCapture::partPath(int partIndex) const
{
    return pcPartPath(m_folder, m_row.title, m_row.startAtMs, partIndex);
}

bool PcCapture::owns(const QString &path) const
{
    // Until runOnce() has made the writer, only the first part's path counts as owned; afterwards
    // every part up to the current one does.
    const int last = m_writer ? m_writer->part() : 0;
    for (int index = 0; index <= last; ++index) {
        if (pcSameFile(partPath(index), path))
            return true;
    }
    return false;
}

// The first reason wins. A full disk that then breaks the connection stays storageFull, even if
// runOnce() goes on to report failed.
void PcCapture::setEnd(PcCaptureEnd end)
{
    if (!m_end)
        m_end = end;
}

void PcCapture::closeClient()
{
    // m_client is emptied before close() runs, so a nested call through stop() finds nothing to
    // close, while the local pointer keeps the client alive until close() returns.
    if (auto client = std::move(m_client))
        client->close();
}

void PcCapture::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_endTimer.cancel();
    closeClient();
    // A woken sleep() may resume during the emit and erase its waker from m_wakers, so the loop
    // walks a copy. m_stopped is already set by then, which keeps the resumed code from sleeping
    // again.
    const auto wakers = m_wakers;
    for (PcCaptureWaker *waker : wakers)
        Q_EMIT waker->woke();
}

QCoro::Task<PcCaptureEnd> PcCapture::run()
{
    if (!m_ran) {
        m_ran = true;
        // The pointer and the result are parameters, not captures: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the end of this
        // statement.
        [](PcCapture *self, std::shared_ptr<RunResult> result) -> QCoro::Task<void> {
            try {
                result->end = co_await self->runOnce();
            } catch (...) {
                result->end = PcCaptureEnd::failed;
            }
            result->done.open();
        }(this, m_result);
    }
    // Every caller gets the one run's end.
    const std::shared_ptr<RunResult> result = m_result;
    // Only the local result is used from here on, not a member, so the answer does not depend on
    // the capture outliving the wait.
    co_await result->done.wait();
    co_return result->end;
}

// No reader and a failed read both give an empty answer. The callers take that as room enough, so
// an unreadable disk size does not prevent or end a recording.
QCoro::Task<std::optional<PcDiskSpace>> PcCapture::space()
{
    if (!m_space)
        co_return std::nullopt;
    try {
        co_return co_await m_space(m_folder);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> PcCapture::sleep(std::chrono::milliseconds duration)
{
    if (m_stopped || duration.count() <= 0)
        co_return;
    // The timer and stop() raise the same signal, so whichever comes first ends the wait. The
    // waker lives in this coroutine's frame and must leave m_wakers before the frame goes.
    PcCaptureWaker waker;
    ClockTimer timer(m_clock);
    timer.start(duration, [&waker] { Q_EMIT waker.woke(); });
    m_wakers.insert(&waker);
    co_await qCoro(&waker, &PcCaptureWaker::woke);
    timer.cancel();
    m_wakers.erase(&waker);
}

QCoro::Task<void> PcCapture::sleepInWindow(std::chrono::milliseconds duration)
{
    // No pause outlasts the window: with 1 s left, a delay of 3 s becomes 1 s, and after the end
    // there is none.
    const qint64 left = m_row.endMs() - m_clock.nowMs();
    if (m_stopped || left <= 0)
        co_return;
    co_await sleep(std::min(duration, std::chrono::milliseconds(left)));
}

// Answers at once from the last known result, since it is called while data arrives and cannot
// wait for the disk. A check started here may therefore only show in a later call's answer.
bool PcCapture::roomToContinue()
{
    if (m_stopped)
        return false;
    const std::int64_t now = m_clock.monotonicMicros();
    // The first call is always due. Later ones are spaced by the monotonic clock, so setting the
    // PC's time neither skips nor floods the checks.
    const bool due = !m_lastSpaceCheckMicros
                     || now - *m_lastSpaceCheckMicros >= std::chrono::microseconds(m_limits.spaceCheckEvery).count();
    if (due && !m_spaceCheckRunning) {
        m_lastSpaceCheckMicros = now;
        // Set before checkRoom() is called, because the coroutine starts at once and can finish,
        // clearing the flag, within the call. It also ensures that emplace() replaces only a
        // finished check.
        m_spaceCheckRunning = true;
        m_roomCheck.emplace(checkRoom());
    }
    return !m_roomRefused;
}

QCoro::Task<void> PcCapture::checkRoom()
{
    const std::optional<PcDiskSpace> free = co_await space();
    m_spaceCheckRunning = false;
    // After a stop the end is already decided, so a late low reading does not relabel it as
    // storageFull.
    if (!free || free->free >= m_limits.stopBelowBytes || m_stopped)
        co_return;
    pcLog(id() + QStringLiteral(": low storage (") + QString::number(free->free / kMiB) + QStringLiteral(" MB free) — stopping, ")
          + QString::number(m_bytes / kMiB) + QStringLiteral(" MB saved"));
    setEnd(PcCaptureEnd::storageFull);
    m_roomRefused = true;
    // Inside a chunk the reading ends by the answer; closing the client there would pull it
    // out from under its own callback.
    if (!m_inChunk)
        stop();
}

void PcCapture::bin(int lastPart)
{
    for (int index = 0; index <= lastPart; ++index) {
        const QString path = partPath(index);
        // exists() follows links and is false for one whose target is gone, so links are tested
        // separately to get those removed as well.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        // The same guards as any deletion of a recording: inside the folder, a ".ts" name.
        const PcDeleteResult result = pcDeleteRecordingFile(m_folder, path);
        // A file that has vanished in the meantime is as good as deleted; other refusals are kept
        // in m_undeleted.
        if (result.outcome != PcDeleteOutcome::deleted && result.outcome != PcDeleteOutcome::missing)
            m_undeleted.append(path);
    }
}

QCoro::Task<PcCaptureEnd> PcCapture::runOnce()
{
    if (!QDir().mkpath(m_folder)) {
        pcLog(id() + QStringLiteral(": no recordings folder (file: could not create ") + m_folder + QStringLiteral(")"));
        co_return PcCaptureEnd::noStorage;
    }
    const std::optional<PcDiskSpace> free = co_await space();
    if (free && free->free < m_limits.startNeedsBytes()) {
        pcLog(id() + QStringLiteral(": not enough free space to start"));
        co_return PcCaptureEnd::noStorage;
    }
    const qint64 now = m_clock.nowMs();
    if (now >= m_row.endMs()) {
        pcLog(id() + QStringLiteral(": MISSED — window closed ") + QString::number((now - m_row.endMs()) / 60'000)
              + QStringLiteral("m ago (the PC was off or asleep, or ZelvoView was closed)"));
        co_return PcCaptureEnd::missed;
    }
    // Catches a stop() that came before the run or during the wait for the disk space, when there
    // was no connection to close.
    if (m_stopped)
        co_return PcCaptureEnd::nothingRecorded;

    // The regular end of the window is just a stop() without a reason, so the result is then
    // decided by the bytes written.
    m_endTimer.start(std::chrono::milliseconds(m_row.endMs() - now), [this] { stop(); });
    m_writer = std::make_unique<PcPartWriter>([this](int index) { return partPath(index); }, m_limits.partBytes,
                                              m_limits.flushEvery, m_clock);
    // Remembered because connectionLoop() must not delete parts that an earlier run has filled.
    m_resumed = m_writer->resumeFromDisk();
    if (m_resumed)
        pcLog(id() + QStringLiteral(": continuing ") + QString::number(m_writer->inPart())
              + QStringLiteral(" B already in part ") + QString::number(m_writer->part() + 1));

    try {
        co_await connectionLoop();
    } catch (...) {
        pcLog(id() + QStringLiteral(": failed (") + pcWhy(std::current_exception()) + QStringLiteral(")"));
        setEnd(PcCaptureEnd::failed);
    }

    m_endTimer.cancel();
    m_writer->close();
    closeClient();
    // A space check may still be under way. It works on this object and can set m_end, so it is
    // awaited before the result is read.
    if (m_roomCheck)
        co_await std::move(*m_roomCheck);
    if (m_end)
        co_return *m_end;
    co_return m_bytes == 0 ? PcCaptureEnd::nothingRecorded : PcCaptureEnd::saved;
}

QCoro::Task<void> PcCapture::connectionLoop()
{
    int empties = 0;
    qint64 previous = -1;
    int repeats = 0;
    // Handed to each HLS session and updated by it, so that a reconnect carries on from the last
    // sequence number instead of starting afresh.
    qint64 lastSequence = -1;
    const bool hls = pcIsHls(m_row.url);
    while (!m_stopped && m_clock.nowMs() < m_row.endMs()) {
        const Connection c = hls ? co_await hlsSession(lastSequence) : co_await tsConnection();
        if (c.errored)
            co_await sleepInWindow(m_limits.reconnectDelay);
        const qint64 w = c.written;
        if (w >= 1 && !m_stopped) {
            repeats = w == previous ? repeats + 1 : 0;
            // With sameSizeRepeats at 3, for example, answers of 5000, 5000 and 5000 bytes take
            // repeats to 0, 1 and 2, and the third stops the run. If m_bytes is then 15000,
            // nothing but repeats was written and the parts are deleted; at 20000, 5000 bytes came
            // before them and everything is kept.
            if (repeats >= m_limits.sameSizeRepeats - 1) {
                pcLog(id() + QStringLiteral(": same ") + QString::number(w) + QStringLiteral(" B response ")
                      + QString::number(repeats + 1) + QStringLiteral("x — source is not broadcasting; stopping"));
                setEnd(PcCaptureEnd::notBroadcasting);
                stop();
                // The current part is closed before bin() may delete it.
                m_writer->close();
                // Only a run of nothing but the repeated answers is junk; real bytes before
                // them, or an earlier run's parts, are a recording.
                if (m_resumed)
                    pcLog(id() + QStringLiteral(": kept — it continues an earlier recording"));
                else if (m_bytes > w * (repeats + 1))
                    pcLog(id() + QStringLiteral(": kept — it holds ") + QString::number(m_bytes - w * (repeats + 1))
                          + QStringLiteral(" B before the repeats"));
                else
                    bin(m_writer->part());
            } else if (c.cleanEof) {
                // A clean end with data also pauses, as otherwise a source that ends each answer
                // quickly would be asked again without a break. Errors have already paused above.
                co_await sleepInWindow(m_limits.reconnectDelay);
            }
        } else {
            repeats = 0;
        }
        if (m_stopped)
            break;
        if (w != 0) {
            empties = 0;
            previous = w;
            continue;
        }
        const int n = empties + 1;
        if (n < m_limits.zeroByteTries) {
            std::chrono::milliseconds wait;
            // The first empty answer of a run without data is retried after one reconnect delay;
            // an errored one has had that delay above and adds none. Later waits grow with the
            // count: a step of 5 s gives 15 s at the third, unless the cap is lower.
            if (n == 1 && m_bytes == 0)
                wait = c.errored ? std::chrono::milliseconds(0) : m_limits.reconnectDelay;
            else
                wait = std::min(m_limits.zeroByteStep * n, m_limits.zeroByteCap);
            co_await sleepInWindow(wait);
        } else {
            pcLog(id() + QStringLiteral(": ") + QString::number(n) + QStringLiteral("x zero-byte — giving up"));
            setEnd(PcCaptureEnd::unavailable);
            stop();
        }
        empties = n;
        // An empty answer breaks a series of equal sizes, so the comparison starts over with the
        // next data.
        previous = 0;
    }
}

void PcCapture::writeChunk(const QByteArray &chunk)
{
    try {
        m_writer->write(chunk);
    } catch (const PcFileError &e) {
        // A full disk does not empty itself: keep what was written and end the run.
        if (e.code() == ENOSPC && !m_roomRefused) {
            // Logged once; m_roomRefused then makes the connection code call stop() when it is out
            // of the chunk callback.
            pcLog(id() + QStringLiteral(": disk full (") + pcWhy(std::current_exception()) + QStringLiteral(") — stopping, ")
                  + QString::number(m_bytes / kMiB) + QStringLiteral(" MB saved"));
            setEnd(PcCaptureEnd::storageFull);
            m_roomRefused = true;
        }
        // Thrown on in every case so that the reading ends. In tsConnection() a write error other
        // than a full disk leads to a reconnect, like a broken stream.
        throw;
    }
    // Counts this run's bytes only, and not those of a write that threw.
    m_bytes += chunk.size();
}

std::shared_ptr<HttpClient> PcCapture::openClient(std::chrono::milliseconds connectTimeout)
{
    HttpClientOptions options;
    options.userAgent = kUserAgent;
    options.connectTimeout = connectTimeout;
    options.maxRedirects = 5;
    // The body must reach the file as it was sent.
    options.decompress = false;
    // m_client is the handle through which stop() can cut the connection; the caller holds its own
    // pointer, so the object outlives that.
    m_client = std::make_shared<HttpClient>(options, m_clock);
    return m_client;
}

QCoro::Task<PcCapture::Connection> PcCapture::hlsSession(qint64 &lastSequence)
{
    auto client = openClient(m_limits.hlsConnectTimeout);
    Connection c;
    if (m_stopped) {
        closeClient();
        co_return c;
    }
    PcHlsSession session;
    session.client = client.get();
    session.clock = &m_clock;
    session.limits = m_limits;
    session.url = QUrl(m_row.url);
    session.windowEndMs = m_row.endMs();
    session.lastSequence = lastSequence;
    session.isStopped = [this] { return m_stopped; };
    session.roomToContinue = [this] { return roomToContinue(); };
    session.sleep = [this](std::chrono::milliseconds d) { return sleep(d); };
    session.sink = [this](const QByteArray &chunk) {
        // While this is set, checkRoom() leaves the client open. It has to be cleared on the
        // throwing path too, or later checks could no longer stop the run themselves.
        m_inChunk = true;
        try {
            writeChunk(chunk);
        } catch (...) {
            m_inChunk = false;
            throw;
        }
        m_inChunk = false;
    };
    const PcHlsOutcome outcome = co_await pcRecordHls(std::move(session));
    // Does the stop() that was put off inside a chunk, now that the session has returned.
    if (m_roomRefused)
        stop();
    lastSequence = outcome.lastSequence;
    c.written = outcome.bytes;
    switch (outcome.end) {
    case PcHlsEnd::stopped:
        break;
    case PcHlsEnd::ended:
        c.cleanEof = true;
        break;
    case PcHlsEnd::unsupported:
        pcLog(id() + QStringLiteral(": ") + outcome.reason + QStringLiteral(" — cannot record"));
        setEnd(PcCaptureEnd::unsupported);
        stop();
        break;
    case PcHlsEnd::error:
        // stop() closes the client under the session, which can surface as an error; after a stop
        // it is neither logged nor followed by a reconnect delay.
        if (!m_stopped) {
            pcLog(id() + QStringLiteral(": HLS error (") + outcome.reason + QStringLiteral("); reconnecting"));
            c.errored = true;
        }
        break;
    }
    // Closed after each connection, but the writer object stays and takes the next connection's
    // chunks.
    m_writer->close();
    client->close();
    // stop() may have emptied m_client already, so it is cleared only while it still points to
    // this client.
    if (m_client == client)
        m_client.reset();
    co_return c;
}

QCoro::Task<PcCapture::Connection> PcCapture::tsConnection()
{
    auto client = openClient(m_limits.connectTimeout);
    Connection c;
    if (m_stopped) {
        closeClient();
        co_return c;
    }
    // Keeps a write error until send() has returned, so that it is not thrown through the HTTP
    // client's callback.
    std::exception_ptr writeError;
    bool stoppedReading = false;
    try {
        HttpRequest request;
        request.url = QUrl(m_row.url);
        request.maxRedirects = 5;
        request.headTimeout = m_limits.readTimeout;
        request.idleTimeout = m_limits.readTimeout;
        int status = 0;
        request.onHead = [&status](const HttpHead &head) { status = head.status; };
        request.onChunk = [&](const QByteArray &chunk) -> bool {
            // The body of an error answer, such as a 404 page, must not end up in the recording.
            // That case leaves stoppedReading false and is turned into an HttpError below.
            if (m_stopped || status < 200 || status > 299) {
                stoppedReading = m_stopped;
                return false;
            }
            m_inChunk = true;
            try {
                writeChunk(chunk);
            } catch (...) {
                writeError = std::current_exception();
            }
            m_inChunk = false;
            if (writeError)
                return false;
            c.written += chunk.size();
            // Set again for the room check, because checkRoom() can finish within this call and
            // would otherwise close the client inside its own callback.
            m_inChunk = true;
            const bool room = roomToContinue();
            m_inChunk = false;
            if (!room) {
                stoppedReading = true;
                return false;
            }
            return true;
        };
        const HttpResponse response = co_await client->send(std::move(request));
        // Tested before the status, so a failed write is reported as itself.
        if (writeError)
            std::rethrow_exception(writeError);
        if (response.status < 200 || response.status > 299)
            throw HttpError(HttpErrorKind::Other, QStringLiteral("HTTP ") + QString::number(response.status), response.status);
        if (m_roomRefused)
            stop();
        // Only an end made by the server counts as clean; a reading broken off from this side does
        // not.
        if (!stoppedReading && !response.stoppedEarly)
            c.cleanEof = !m_stopped;
    } catch (...) {
        // A throw skips the same test in the try block, so the put-off stop() is done here. It
        // comes before the m_stopped tests, so a full disk is not logged as a reconnect.
        if (m_roomRefused)
            stop();
        if (!m_stopped)
            pcLog(id() + QStringLiteral(": stream error (") + pcWhy(std::current_exception()) + QStringLiteral("); reconnecting"));
        c.errored = !m_stopped;
    }
    m_writer->close();
    client->close();
    if (m_client == client)
        m_client.reset();
    co_return c;
}

} // namespace zv
