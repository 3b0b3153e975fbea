// How fast a player far behind the live edge catches up through the timeshift relay: a client
// (curl, writing to /dev/null, in a process of its own as the player's reader is on a thread of
// its own) follows a recording that suddenly holds 200 MiB more, and the relay sends it all.
//
//   relay_catchup [RUNS]     (default 5)
//
// The relay runs on a fake clock, asleep between its polls while the 200 MiB are written; each
// run times from the poll that finds them (the bytes in the page cache, as a recording just
// written is) to curl's exit once it has everything. Prints "relay_catchup_mb_s: M" (MiB a second,
// the median of the runs) and "runs: ..." with each run's figure.

#include "core/async/clock.h"
#include "features/recordings/timeshift_relay.h"

#include "bench_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kGrowth = 200LL * 1024 * 1024;

// One run; returns MiB a second, or a negative number when it failed.
double catchUp(const QString &folder, int run)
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
    for (qint64 written = 0; written < kGrowth; written += block.size())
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
    if (curl.exitCode() != 0 || received != 188 + kGrowth) {
        std::fprintf(stderr, "run %d: curl exit %d, %lld bytes\n", run, curl.exitCode(), static_cast<long long>(received));
        return -1;
    }
    return double(kGrowth) / (1024.0 * 1024.0) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    std::vector<double> rates;
    for (int run = 0; run < runs; ++run) {
        const double rate = catchUp(dir.path(), run);
        if (rate < 0)
            return 1;
        rates.push_back(rate);
    }
    std::printf("relay_catchup_mb_s: %.0f\nruns:", zv::bench::medianOf(rates));
    for (const double rate : rates)
        std::printf(" %.0f", rate);
    std::printf("\n");
    return 0;
}
