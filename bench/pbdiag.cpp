// Playback diagnostics: what the line sink costs the UI thread. Prints "name: value" lines.
//
// - sink_ns_per_line: 10^6 lines through PlaybackDiag::out (the default sink) into a console
//   that takes every line and drops it; the median of 5 runs.
// - sink_pipe_gap_max_ms: the UI loop's longest gap between two turns while 25,000 out() calls,
//   1,000 per loop turn, go into a real pipe that nobody reads, and for 500 ms afterwards while
//   the held lines wait for their drains.
// - tracker_ns_per_report: 10^6 position reports of a smooth 25 fps playback into one
//   PbPosTracker, settled once a second as the recorder does; the median of 5 runs.
// - lag_max_ms_* and lag_p99_ms_*: how late a 100 ms timer on the UI thread fires while the
//   libmpv engine plays a 60 s 1080p TS from loopback into a software surface, for diagnostics
//   off (_off), a recorder sampling through its thread (_helper) and one sampling on the UI
//   thread (_main). The TS is made once with ffmpeg in the build folder.

#include "bench_stats.h"
#include "core/prefs/preferences_store.h"
#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"
#include "player/pb_console.h"
#include "player/pb_pos_tracker.h"
#include "player/playback_diag.h"
#include "player/playback_diag_recorder.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace zv;

namespace {

class DiscardingConsole final : public PbConsole
{
public:
    Write writeLine(const QString &) override { return Write::ok; }
    QCoro::Task<void> flush() override { co_return; }
    void onDone(std::function<void()>) override {}
};

// A per-second line of the recorder's length.
QString sampleLine(int i)
{
    return QStringLiteral("PBDIAG #1.1 s t=%1 @20:15:07 pos=11.50 stops=0 stopMs=0 maxStop=0 noA=0 vhold=0/0/0 back=0/0 "
                          "fwd=0 open=0 pt=0/0 pz=0 bf=0/0 sk=- pev=25 pgap=42 v=1.00 a=0.99 cache=2.4 => OK")
        .arg(i);
}

void sinkNsPerLine()
{
    constexpr int kLines = 1'000'000;
    DiscardingConsole console;
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        PlaybackDiag::resetForTests();
        PlaybackDiag::hooks().console = [&console]() -> PbConsole & { return console; };
        const QString line = sampleLine(run);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kLines; ++i)
            PlaybackDiag::out(line);
        runs.push_back(double(timer.nsecsElapsed()) / kLines);
    }
    PlaybackDiag::resetForTests();
    std::printf("sink_ns_per_line: %.1f\n", bench::medianOf(runs));
}

void sinkPipeGap()
{
    constexpr int kLines = 25'000;
    constexpr int kPerTurn = 1'000;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::printf("sink_pipe_gap_max_ms: none (no pipe)\n");
        return;
    }
    std::unique_ptr<PbConsole> console = makePbFdConsole(fds[1]);
    PlaybackDiag::resetForTests();
    PlaybackDiag::hooks().console = [&console]() -> PbConsole & { return *console; };

    // Made beforehand, so the gaps hold only what out() costs.
    std::vector<QString> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.push_back(sampleLine(i));

    QElapsedTimer clock;
    clock.start();
    qint64 lastTurn = clock.nsecsElapsed();
    qint64 maxGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = std::max(maxGap, now - lastTurn);
        lastTurn = now;
    });
    heartbeat.start();

    int given = 0;
    QTimer feeder;
    feeder.setInterval(0);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        for (int i = 0; i < kPerTurn && given < kLines; ++i)
            PlaybackDiag::out(lines[size_t(given++)]);
        if (given == kLines)
            feeder.stop();
    });
    feeder.start();

    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        // Runs until every line was given, then 500 ms more.
        auto *waiter = new QTimer(&loop);
        QObject::connect(waiter, &QTimer::timeout, [&, waiter] {
            if (given < kLines)
                return;
            waiter->stop();
            QTimer::singleShot(500, &loop, &QEventLoop::quit);
        });
        waiter->start(5);
    });
    loop.exec();
    heartbeat.stop();

    std::printf("sink_pipe_gap_max_ms: %.2f\n", double(maxGap) / 1e6);
    PlaybackDiag::resetForTests();
    console.reset();
    ::close(fds[0]);
    ::close(fds[1]);
}

void trackerNsPerReport()
{
    constexpr int kReports = 1'000'000;
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        PbPosTracker tracker;
        tracker.setFps(25.0);
        tracker.resetForOpen(0);
        tracker.opened();
        QElapsedTimer timer;
        timer.start();
        for (int i = 1; i <= kReports; ++i) {
            const std::int64_t t = std::int64_t(i) * 40;
            tracker.pos(t, t);
            if (i % 25 == 0) {
                tracker.settle(t, false);
                tracker.takeFindings();
                tracker.takeUpdates();
            }
        }
        runs.push_back(double(timer.nsecsElapsed()) / kReports);
    }
    std::printf("tracker_ns_per_report: %.1f\n", bench::medianOf(runs));
}

// A 60 s 1080p TS, made once per build folder.
QString hdTransportStream()
{
    const QString dir = QDir(QString::fromLocal8Bit(qgetenv("ZV_BUILD_DIR"))).filePath(QStringLiteral("bench-media"));
    const QString path = QDir(dir).filePath(QStringLiteral("hd_60s.ts"));
    if (QFileInfo(path).size() > 0)
        return path;
    QDir().mkpath(dir);
    const int status = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080:rate=25"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"), QStringLiteral("-t"),
         QStringLiteral("60"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
         QStringLiteral("veryfast"), QStringLiteral("-b:v"), QStringLiteral("5M"), QStringLiteral("-g"), QStringLiteral("50"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("mpegts"), path});
    return status == 0 ? path : QString();
}

QCoro::Task<mpv_handle *> noHandle()
{
    co_return nullptr;
}

QCoro::Task<std::optional<QString>> readOf(MpvPlayerEngine *engine, QString name)
{
    co_return engine->propertyText(name);
}

QCoro::Task<mpv_handle *> clientOf(MpvPlayerEngine *engine)
{
    co_return engine->createClientHandle("pbdiag");
}

enum class Sampling { off, helper, main };

// The UI loop's lateness while one engine plays the film for its whole length.
void uiLag(const QString &url, Sampling sampling, const char *suffix)
{
    MpvPlayerEngine::Config config;
    config.desktop = true;
    config.networkVod = true;
    auto engine = std::make_unique<MpvPlayerEngine>(config);
    auto surface = std::make_unique<MpvSoftwareSurface>(*engine, QSize(1920, 1080));
    std::unique_ptr<PlaybackDiagRecorder> recorder;
    if (sampling != Sampling::off) {
        MpvPlayerEngine *e = engine.get();
        PlaybackDiagRecorder::HandleProvider handles;
        if (sampling == Sampling::helper)
            handles = [e]() { return clientOf(e); };
        else
            handles = []() { return noHandle(); };
        recorder = std::make_unique<PlaybackDiagRecorder>([e](QString name) { return readOf(e, std::move(name)); },
                                                          std::move(handles));
        PlaybackDiagRecorder::Begin begin;
        begin.url = url;
        begin.networkVod = true;
        recorder->beginPlayback(begin);
    }
    engine->open({.url = url});

    std::vector<double> lags;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lags.push_back(std::max(0.0, double(now - last) / 1e6 - 100.0));
        last = now;
    });
    probe.start();
    test::spin(60'000);
    probe.stop();

    if (recorder)
        recorder->dispose();
    test::runTask(engine->dispose(), std::chrono::seconds(30));
    if (recorder)
        test::runTask(recorder->samplerStopped(), std::chrono::seconds(10));
    surface.reset();
    recorder.reset();
    engine.reset();

    std::sort(lags.begin(), lags.end());
    const double max = lags.empty() ? 0 : lags.back();
    const double p99 = lags.empty() ? 0 : lags[std::min(lags.size() - 1, size_t(double(lags.size()) * 0.99))];
    std::printf("lag_max_ms_%s: %.1f\nlag_p99_ms_%s: %.1f\n", suffix, max, suffix, p99);
    std::fflush(stdout);
}

void uiLagFigures()
{
    const QString film = hdTransportStream();
    if (film.isEmpty()) {
        std::printf("lag_max_ms_off: none (ffmpeg could not make the film)\n");
        return;
    }
    test::StandInServer server;
    test::serveFiles(server, QStringLiteral("/media/"), QFileInfo(film).absolutePath());
    const QString url = server.url(QStringLiteral("/media/") + QFileInfo(film).fileName()).toString();

    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("prefs.json")));
    uiLag(url, Sampling::off, "off");
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZELVOVIEW_DIAG_PLAY_URL"), url);
    // The recorders' lines would drown the figures.
    PlaybackDiag::hooks().out = [](const QString &) {};
    test::runTask(PlaybackDiag::load(prefs, env));
    uiLag(url, Sampling::helper, "helper");
    uiLag(url, Sampling::main, "main");
    PlaybackDiag::resetForTests();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sinkNsPerLine();
    sinkPipeGap();
    trackerNsPerReport();
    std::fflush(stdout);
    uiLagFigures();
    std::fflush(stdout);
    return 0;
}
