#pragma once

#include "core/async/clock_timer.h"
#include "core/async/ready_latch.h"
#include "features/recordings/pc/pc_disk.h"
#include "features/recordings/pc/pc_recorder_limits.h"
#include "features/recordings/pc/pc_recording_row.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace zv {

class Clock;
class HttpClient;
class PcPartWriter;

// How a capture's run ended.
enum class PcCaptureEnd {
    saved,           // bytes were recorded and nothing else was set
    nothingRecorded, // not a byte, or stopped before it began
    noStorage,       // no folder, or too little free space to start
    missed,          // the window had closed before the run began
    unsupported,     // HLS with encryption or fragmented MP4
    notBroadcasting, // the same number of bytes on several connections in a row
    unavailable,     // connection after connection delivered nothing
    storageFull,     // free space fell under the floor while recording
    failed,          // an unexpected error
};

// "PcCaptureEnd." and the name.
QString pcCaptureEndText(PcCaptureEnd end);
// The bare name, as the recorder logs it.
QString pcCaptureEndName(PcCaptureEnd end);

// Wakes one sleep of a capture: at its deadline, or at once when the capture stops.
class PcCaptureWaker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void woke();
};

// Records one row's window from its stream URL into part files of the folder, reconnecting
// after errors and clean ends, until the window ends, the capture is stopped, the source
// repeats itself or stays empty, or the folder runs short of space. One run per capture. UI
// thread only.
class PcCapture
{
public:
    PcCapture(PcSpaceReader space, QString folder, PcRecordingRow row, PcRecorderLimits limits, Clock &clock);
    ~PcCapture();
    PcCapture(const PcCapture &) = delete;
    PcCapture &operator=(const PcCapture &) = delete;

    // The first call starts the run; every call completes with its end. The capture must
    // outlive the run.
    QCoro::Task<PcCaptureEnd> run();
    // Ends the run promptly: the connection is closed under its reading and every wait woken.
    void stop();
    bool isStopped() const { return m_stopped; }

    QString partPath(int partIndex) const;
    // Whether `path` is one of the parts written so far (exact names, as elsewhere).
    bool owns(const QString &path) const;
    // Whether the run is in a reconnect or back-off wait.
    bool isWaiting() const { return !m_wakers.empty(); }
    // Bytes written by this run.
    qint64 bytes() const { return m_bytes; }
    // Part files that could not be deleted; the recorder retries them.
    QStringList undeleted() const { return m_undeleted; }

private:
    struct RunResult
    {
        ReadyLatch done;
        PcCaptureEnd end = PcCaptureEnd::failed;
    };

    struct Connection
    {
        bool cleanEof = false;
        bool errored = false;
        qint64 written = 0;
    };

    QCoro::Task<PcCaptureEnd> runOnce();
    QCoro::Task<void> connectionLoop();
    QCoro::Task<Connection> tsConnection();
    // One HLS session, turned into a connection's flags; carries the last sequence in and out.
    QCoro::Task<Connection> hlsSession(qint64 &lastSequence);
    void writeChunk(const QByteArray &chunk);
    QCoro::Task<void> sleep(std::chrono::milliseconds duration);
    QCoro::Task<void> sleepInWindow(std::chrono::milliseconds duration);
    QCoro::Task<std::optional<PcDiskSpace>> space();
    // Checked after each written chunk; false once the capture stopped for want of space.
    bool roomToContinue();
    QCoro::Task<void> checkRoom();
    void setEnd(PcCaptureEnd end);
    void bin(int lastPart);
    // A client of its own for one connection or HLS session, kept as the one to close on stop.
    std::shared_ptr<HttpClient> openClient(std::chrono::milliseconds connectTimeout);
    void closeClient();
    QString id() const;

    PcSpaceReader m_space;
    QString m_folder;
    PcRecordingRow m_row;
    PcRecorderLimits m_limits;
    Clock &m_clock;
    bool m_stopped = false;
    bool m_ran = false;
    std::shared_ptr<RunResult> m_result = std::make_shared<RunResult>();
    bool m_resumed = false;
    std::shared_ptr<HttpClient> m_client;
    std::set<PcCaptureWaker *> m_wakers;
    ClockTimer m_endTimer;
    std::unique_ptr<PcPartWriter> m_writer;
    qint64 m_bytes = 0;
    std::optional<PcCaptureEnd> m_end;
    std::optional<std::int64_t> m_lastSpaceCheckMicros;
    bool m_spaceCheckRunning = false;
    bool m_roomRefused = false;
    bool m_inChunk = false;
    std::optional<QCoro::Task<void>> m_roomCheck;
    QStringList m_undeleted;
    // Detached work (the mid-run space check) looks here before touching the capture.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zv
