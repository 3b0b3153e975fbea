// The recorder's captures at work: 1, 2 and 4 MPEG-TS captures at once, each fed by its own
// loopback channel paced at 8 Mbit/s, for 60 s each (--seconds S to shorten), then one capture
// of a channel that sends as fast as it can. The channels run in a child process (this program
// again, with --serve), so their CPU time and memory stay out of the figures and they never run
// on the UI thread. The parts go to a temporary folder on the disk, removed at the end. Prints
// "name: value" lines.

#include "bench_loop.h"
#include "bench_stats.h"
#include "core/async/clock.h"
#include "features/recordings/pc/pc_capture.h"
#include "features/recordings/pc/pc_disk.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/pc/pc_recorder_limits.h"
#include "features/recordings/recording_library.h"
#include "features/recordings/timeshift_relay.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr double kPacedBytesPerSecond = 1'000'000; // 8 Mbit/s
constexpr int kProbeMs = 16;
constexpr int kWriteSeconds = 10;
constexpr long kTmpfsMagic = 0x01021994;

// --- The child: the channels ---

// Sends `body` over and over on every connection, as fast as the socket takes it, until the
// client goes: no Content-Length, so the close would be the body's end.
void serveEndless(int listener, const QByteArray &body, const std::atomic<bool> &quit)
{
    static const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n";
    while (!quit) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, std::size_t(n));
        }
        bool open = ::send(fd, head, sizeof head - 1, MSG_NOSIGNAL) > 0;
        while (open && !quit) {
            const char *data = body.constData();
            qint64 left = body.size();
            while (left > 0) {
                const ssize_t n = ::send(fd, data, std::size_t(left), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    open = false;
                    break;
                }
                data += n;
                left -= n;
            }
        }
        ::close(fd);
    }
}

// `--serve N FILE`: N paced channels, each a stand-in server of its own, and one endless one;
// prints their ports on one line and serves until stdin closes.
int serveChannels(QCoreApplication &app, int count, const QString &file)
{
    std::vector<std::unique_ptr<test::StandInServer>> servers;
    QStringList ports;
    for (int i = 0; i < count; ++i) {
        auto server = std::make_unique<test::StandInServer>();
        test::StandInChannel channel;
        channel.file = file;
        channel.pacedBytesPerSecond = kPacedBytesPerSecond;
        test::serveLive(*server, QStringLiteral("/live/%1.ts").arg(i), channel);
        ports.append(QString::number(server->port()));
        servers.push_back(std::move(server));
    }

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 1;
    ports.append(QString::number(ntohs(address.sin_port)));
    const QByteArray body = test::readFile(file);
    std::atomic<bool> quit{false};
    std::thread endless(serveEndless, listener, std::cref(body), std::cref(quit));

    std::printf("%s\n", qPrintable(ports.join(u' ')));
    std::fflush(stdout);
    std::thread watcher([&app] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int status = app.exec();
    quit = true;
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    endless.join();
    watcher.join();
    return status;
}

// --- The parent: the captures ---

struct Channels
{
    QProcess process;
    QList<quint16> paced;
    quint16 endless = 0;

    bool start(int count, const QString &file)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(count), file});
        if (!process.waitForStarted(10'000) || !process.waitForReadyRead(60'000))
            return false;
        const QList<QByteArray> words = process.readLine().trimmed().split(' ');
        for (int i = 0; i < count && i < words.size(); ++i)
            paced.append(quint16(words[i].toUInt()));
        endless = words.size() > count ? quint16(words[count].toUInt()) : 0;
        return paced.size() == count && endless != 0;
    }

    ~Channels()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10'000))
            process.kill();
        process.waitForFinished(5'000);
    }
};

// This process's CPU time in ms: every thread of it, the child's not counted.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// How late a 16 ms precise timer on the UI thread fires against its due time: each firing
// arms the next one, so a late one does not shorten the following wait.
class LatenessProbe
{
public:
    // Firings later than `reportMs` (when above 0) are told on stderr with their wall time.
    explicit LatenessProbe(double reportMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, reportMs] {
            const std::int64_t now = systemClock().monotonicMicros();
            m_maxMicros = std::max(m_maxMicros, now - m_dueMicros);
            if (reportMs > 0 && double(now - m_dueMicros) / 1000.0 > reportMs)
                std::fprintf(stderr, "late %.2f ms at %s\n", double(now - m_dueMicros) / 1000.0,
                             qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"))));
            ++m_firings;
            arm();
        });
        arm();
    }

    double maxMs() const { return double(m_maxMicros) / 1000.0; }
    int firings() const { return m_firings; }

private:
    void arm()
    {
        m_dueMicros = systemClock().monotonicMicros() + kProbeMs * 1000;
        m_timer.start(kProbeMs);
    }

    QTimer m_timer;
    std::int64_t m_dueMicros = 0;
    std::int64_t m_maxMicros = 0;
    int m_firings = 0;
};

PcRecordingRow rowFor(int id, quint16 port, const QString &path, qint64 durationMs)
{
    PcRecordingRow row;
    row.id = id;
    row.title = QStringLiteral("Bench channel %1").arg(id);
    row.url = QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    row.startAtMs = systemClock().nowMs();
    row.durationMs = durationMs;
    return row;
}

struct Run
{
    double wallMs = 0;
    double cpuMs = 0;
    qint64 residentBytes = 0;
    double lateMaxMs = 0;
    std::vector<qint64> bytes;
    std::vector<PcCaptureEnd> ends;
    bool finished = false;
};

// The rows' captures run at once, as the recorder runs them: on the UI thread, with the system
// clock and one free-space probe; measured from their start until the last has ended.
Run runCaptures(const QString &folder, const std::vector<PcRecordingRow> &rows, milliseconds limit, double reportMs)
{
    PcDiskSpaceProbe probe(systemClock());
    std::vector<std::unique_ptr<PcCapture>> captures;
    for (const PcRecordingRow &row : rows)
        captures.push_back(std::make_unique<PcCapture>(probe.reader(), folder, row, PcRecorderLimits::defaults(), systemClock()));
    Run out;
    out.ends.resize(rows.size(), PcCaptureEnd::failed);
    int running = int(rows.size());
    std::vector<QCoro::Task<void>> tasks;

    LatenessProbe lateness(reportMs);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuMs();
    for (std::size_t i = 0; i < captures.size(); ++i) {
        tasks.push_back([](PcCapture &capture, PcCaptureEnd &end, int &left) -> QCoro::Task<void> {
            end = co_await capture.run();
            --left;
        }(*captures[i], out.ends[i], running));
    }
    out.finished = bench::runLoopUntil([&running] { return running == 0; }, limit);
    out.cpuMs = processCpuMs() - cpuBefore;
    out.wallMs = double(wall.nsecsElapsed()) / 1e6;
    out.lateMaxMs = lateness.maxMs();
    out.residentBytes = test::residentBytes();
    for (auto &capture : captures) {
        if (!out.finished)
            capture->stop();
        out.bytes.push_back(capture->bytes());
    }
    if (!out.finished)
        bench::runLoopUntil([&running] { return running == 0; }, 10s);
    return out;
}

// A folder for the parts on the disk: the temporary folder unless that is a tmpfs.
QString diskBase()
{
    struct statfs fs{};
    const QString temp = QDir::tempPath();
    if (::statfs(QFile::encodeName(temp).constData(), &fs) == 0 && long(fs.f_type) == kTmpfsMagic)
        return QStringLiteral("/var/tmp");
    return temp;
}

// --- The library's listing ---

constexpr int kLibraryFiles = 500;
constexpr int kLibraryRuns = 50;

QCoro::Task<void> stayAwake(bool)
{
    co_return;
}

// The median time of RecordingService::list over a folder of 500 recordings (a packet each,
// named as the recorder names them), through the real recorder's volume answer.
std::optional<double> libraryListMs(const QString &base)
{
    QTemporaryDir home(base + QStringLiteral("/zv-library-bench-XXXXXX"));
    if (!home.isValid())
        return std::nullopt;
    const QString folder = home.filePath(QStringLiteral("ZelvoView"));
    QDir().mkpath(folder);
    const QByteArray packet(188, '\x47');
    for (int i = 0; i < kLibraryFiles; ++i) {
        QFile f(folder + QStringLiteral("/Channel %1_2026-03-%2_2100.ts").arg(i).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(packet) != packet.size())
            return std::nullopt;
    }
    PreferencesStore prefs(home.filePath(QStringLiteral("preferences.json")));
    SecureStore secure(std::make_unique<MemorySecureBackend>());
    PcRecorderSetup setup;
    setup.folder = [folder] { return std::optional<QString>(folder); };
    PcRecorder recorder(prefs, secure, systemClock(), &stayAwake, setup);
    RecordingService service(recorder, prefs, systemClock());
    std::vector<double> ms;
    bool whole = true;
    for (int run = 0; run < kLibraryRuns && whole; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype listed = test::runTask(service.list()).size();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        whole = listed == kLibraryFiles;
    }
    test::runTask(recorder.dispose());
    if (!whole)
        return std::nullopt;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// How fast a player far behind the live edge catches up through the timeshift relay: curl (a
// process of its own, as the player's reader is on a thread of its own) follows a recording
// that suddenly holds 200 MiB more. The relay runs on a fake clock, asleep between its polls
// while the bytes are written; a run times from the poll that finds them (in the page cache, as
// a recording just written is) to curl's exit once it has everything.
constexpr qint64 kRelayGrowth = 200LL * 1024 * 1024;

// One run; returns MiB a second, or a negative number when it failed.
double relayCatchUp(const QString &folder, int run)
{
    zv::FakeClock clock;
    zv::TimeshiftRelay relay(clock);
    const QString keep = folder + QStringLiteral("/keep.ts");
    const QString path = folder + QStringLiteral("/run%1.ts").arg(run);
    QFile file(path);
    QFile keepFile(keep);
    if (!file.open(QIODevice::WriteOnly) || !keepFile.open(QIODevice::WriteOnly))
        return -1;
    file.write(QByteArray(188, 'G'));
    file.flush();
    // A second route keeps the server up when the measured one stops.
    if (!relay.start(keep, 2))
        return -1;
    const std::optional<QString> url = relay.start(path, 1);
    if (!url)
        return -1;

    QProcess curl;
    QByteArray printed;
    QObject::connect(&curl, &QProcess::readyReadStandardOutput, [&] { printed += curl.readAllStandardOutput(); });
    curl.start(QStringLiteral("curl"), {"-s", "-N", "-o", "/dev/null", "-w", "%{size_download}", *url});
    // Caught up with the first packet: the stream sleeps until its next poll (the connection's
    // head time limit is the other sleep).
    while (clock.pendingSleeps() < 2 && curl.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QByteArray block = QByteArray(1024 * 1024, 'G');
    for (qint64 written = 0; written < kRelayGrowth; written += block.size())
        file.write(block);
    file.flush();
    relay.stop(1);

    QElapsedTimer timer;
    timer.start();
    clock.advanceMs(120);
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    if (curl.state() != QProcess::NotRunning)
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 received = (printed + curl.readAllStandardOutput()).toLongLong();
    file.remove();
    if (curl.exitCode() != 0 || received != 188 + kRelayGrowth) {
        std::fprintf(stderr, "run %d: curl exit %d, %lld bytes\n", run, curl.exitCode(), static_cast<long long>(received));
        return -1;
    }
    return double(kRelayGrowth) / (1024.0 * 1024.0) / seconds;
}

// The median of `runs` catch-ups, or none when one failed.
std::optional<double> relayCatchUpMbS(int runs)
{
    QTemporaryDir dir(diskBase() + QStringLiteral("/zv-relay-bench-XXXXXX"));
    if (!dir.isValid())
        return std::nullopt;
    std::vector<double> rates;
    for (int run = 0; run < runs; ++run) {
        const double rate = relayCatchUp(dir.path(), run);
        if (rate < 0)
            return std::nullopt;
        rates.push_back(rate);
    }
    return bench::medianOf(rates);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--serve"))
        return serveChannels(app, args[2].toInt(), args[3]);
    if (args.contains(QStringLiteral("--relay"))) {
        const std::optional<double> rate = relayCatchUpMbS(5);
        if (!rate) {
            std::fprintf(stderr, "the relay did not deliver the recording\n");
            return 1;
        }
        std::printf("relay_catchup_mb_s: %.0f\n", *rate);
        return 0;
    }
    if (args.contains(QStringLiteral("--library"))) {
        const std::optional<double> listMs = libraryListMs(diskBase());
        if (!listMs) {
            std::fprintf(stderr, "the library folder could not be made or listed\n");
            return 1;
        }
        std::printf("library_list_ms: %.3f\n", *listMs);
        return 0;
    }
    int seconds = 60;
    double reportMs = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--late-ms")); at > 0 && at + 1 < args.size())
        reportMs = args[at + 1].toDouble();
    if (const qsizetype at = args.indexOf(QStringLiteral("--seconds")); at > 0 && at + 1 < args.size())
        seconds = std::max(1, args[at + 1].toInt());
    // The captures' own lines (stderr) only when asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("zv.recordings.pc.debug=")
                                     + QLatin1String(args.contains(QStringLiteral("--log")) ? "true" : "false"));

    // A few seconds longer than the window, so each connection lasts the whole run.
    const test::TestMedia::ConstantRateTs ts = test::TestMedia::constantRateTs(8'000'000, seconds + 5);
    if (!ts.ok()) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    QTemporaryDir dir(diskBase() + QStringLiteral("/zv-recorder-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the parts\n");
        return 1;
    }
    std::printf("seconds: %d\n", seconds);
    std::printf("stream_bytes_per_s: %.0f\n", ts.bytesPerSecond);
    std::printf("parts_folder: %s\n", qPrintable(QFileInfo(dir.path()).absolutePath()));
    std::printf("rss_mb_before: %.1f\n", bench::megabytes(test::residentBytes()));
    std::fflush(stdout);

    const milliseconds limit = milliseconds(seconds * 1000) + 60s;
    int failures = 0;
    for (const int count : {1, 2, 4}) {
        Channels channels;
        if (!channels.start(count, ts.file)) {
            std::fprintf(stderr, "the channels did not start\n");
            return 1;
        }
        const QString folder = dir.filePath(QStringLiteral("paced%1").arg(count));
        std::vector<PcRecordingRow> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(rowFor(i + 1, channels.paced[i], QStringLiteral("/live/%1.ts").arg(i), seconds * 1000LL));
        const Run run = runCaptures(folder, rows, limit, reportMs);
        qint64 total = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            total += run.bytes[i];
            if (run.ends[i] != PcCaptureEnd::saved) {
                std::fprintf(stderr, "capture %zu of %d ended %s\n", i + 1, count, qPrintable(pcCaptureEndText(run.ends[i])));
                ++failures;
            }
        }
        if (!run.finished) {
            std::fprintf(stderr, "the captures of %d did not end in time\n", count);
            ++failures;
        }
        std::printf("cpu_percent_%d: %.2f\n", count, 100.0 * run.cpuMs / run.wallMs);
        std::printf("rss_mb_%d: %.1f\n", count, bench::megabytes(run.residentBytes));
        std::printf("ui_lateness_ms_max_%d: %.2f\n", count, run.lateMaxMs);
        std::printf("recorded_mb_per_s_%d: %.3f\n", count, bench::megabytes(total) / (run.wallMs / 1000.0));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
    }

    {
        Channels channels;
        if (!channels.start(0, ts.file)) {
            std::fprintf(stderr, "the unpaced channel did not start\n");
            return 1;
        }
        const int writeSeconds = std::min(seconds, kWriteSeconds);
        const QString folder = dir.filePath(QStringLiteral("unpaced"));
        const Run run = runCaptures(folder, {rowFor(9, channels.endless, QStringLiteral("/live/fast.ts"), writeSeconds * 1000LL)},
                                    milliseconds(writeSeconds * 1000) + 60s, reportMs);
        if (run.ends[0] != PcCaptureEnd::saved) {
            std::fprintf(stderr, "the unpaced capture ended %s\n", qPrintable(pcCaptureEndText(run.ends[0])));
            ++failures;
        }
        std::printf("write_mb_per_s: %.1f\n", bench::megabytes(run.bytes[0]) / (run.wallMs / 1000.0));
        std::printf("write_cpu_percent: %.1f\n", 100.0 * run.cpuMs / run.wallMs);
        std::printf("write_ui_lateness_ms_max: %.2f\n", run.lateMaxMs);
        std::fflush(stdout);
        QDir(folder).removeRecursively();
    }

    if (const std::optional<double> listMs = libraryListMs(diskBase())) {
        std::printf("library_list_ms: %.3f\n", *listMs);
    } else {
        std::fprintf(stderr, "the library folder could not be made or listed\n");
        ++failures;
    }
    if (const std::optional<double> rate = relayCatchUpMbS(5)) {
        std::printf("relay_catchup_mb_s: %.0f\n", *rate);
    } else {
        std::fprintf(stderr, "the relay did not deliver the recording\n");
        ++failures;
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
