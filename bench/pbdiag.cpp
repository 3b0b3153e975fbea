// Playback diagnostics: what the line sink costs the UI thread. Prints "name: value" lines.
//
// - sink_ns_per_line: 10^6 lines through PlaybackDiag::out (the default sink) into a console
//   that takes every line and drops it; the median of 5 runs.
// - sink_pipe_gap_max_ms: the UI loop's longest gap between two turns while 25,000 out() calls,
//   1,000 per loop turn, go into a real pipe that nobody reads, and for 500 ms afterwards while
//   the held lines wait for their drains.

#include "bench_stats.h"
#include "player/pb_console.h"
#include "player/playback_diag.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sinkNsPerLine();
    sinkPipeGap();
    std::fflush(stdout);
    return 0;
}
