// Decodes a saved panel answer into catalogue models with the client's own decoder, and
// writes such answers with the stand-in panel's generator.
//
//   xtream_decode ACTION FILE [RUNS]             ACTION: get_live_streams, get_vod_streams, get_series
//   xtream_decode --generate ACTION COUNT FILE
//
// Prints "items: N", "seconds: S" (the median of RUNS decodes, 1 by default), "peak_rss_mb: M",
// and, when node is installed, "node_seconds: S" (the median of as many runs of JavaScript's bare
// JSON.parse of the same bytes, timed inside node) and "ratio" (seconds / node_seconds), one per
// line. Node runs after the decodes, in a child process, so its memory is not in the peak.

#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"

// The generator is the stand-in panel's own, so the benchmark measures the very answers the
// tests serve.
#include "support/xtream_catalogue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: xtream_decode ACTION FILE [RUNS]\n"
                 "       xtream_decode --generate ACTION COUNT FILE\n"
                 "ACTION: get_live_streams, get_vod_streams or get_series\n");
    return 2;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

int generate(const QString &action, int count, const QString &path)
{
    zv::test::XtreamCatalogue catalogue;
    catalogue.liveCategories = 40;
    catalogue.vodCategories = 40;
    catalogue.seriesCategories = 40;
    if (action == QLatin1String("get_live_streams"))
        catalogue.liveChannels = count;
    else if (action == QLatin1String("get_vod_streams"))
        catalogue.movies = count;
    else if (action == QLatin1String("get_series"))
        catalogue.series = count;
    else
        return usage();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray body = catalogue.answer(action);
    file.write(body);
    std::printf("bytes: %lld\n", static_cast<long long>(body.size()));
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Node's JSON.parse of the file's text (read as UTF-8 before the clock starts), in seconds, or
// a negative number when node is not there.
double nodeSeconds(const QString &path)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return -1;
    QProcess process;
    process.start(node, {QStringLiteral("-e"),
                         QStringLiteral("const t = require('fs').readFileSync(process.argv[1], 'utf8');"
                                        "const a = process.hrtime.bigint(); JSON.parse(t);"
                                        "console.log(Number(process.hrtime.bigint() - a) / 1e9);"),
                         path});
    if (!process.waitForFinished(120'000) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

template<typename Decode>
std::pair<qsizetype, double> timed(Decode decode, const QByteArray &body)
{
    QElapsedTimer timer;
    timer.start();
    const auto list = decode(body, "application/json");
    return {list.size(), timer.nsecsElapsed() / 1e9};
}

int decode(const QString &action, const QString &path, int runs)
{
    // Each run gives the item count and the decode's seconds; the list is let go after the clock
    // stops, as the client keeps what it decodes.
    std::function<std::pair<qsizetype, double>(const QByteArray &)> run;
    if (action == QLatin1String("get_live_streams"))
        run = [](const QByteArray &b) { return timed(&zv::XtreamAnswerDecoder::liveStreams, b); };
    else if (action == QLatin1String("get_vod_streams"))
        run = [](const QByteArray &b) { return timed(&zv::XtreamAnswerDecoder::vodStreams, b); };
    else if (action == QLatin1String("get_series"))
        run = [](const QByteArray &b) { return timed(&zv::XtreamAnswerDecoder::series, b); };
    else
        return usage();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray body = file.readAll();
    file.close();

    std::vector<double> times;
    qsizetype items = 0;
    for (int i = 0; i < runs; ++i) {
        try {
            const auto [count, seconds] = run(body);
            items = count;
            times.push_back(seconds);
        } catch (const zv::XtreamException &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    const double seconds = median(times);
    const double peak = peakRssMb();
    std::printf("items: %lld\nseconds: %.3f\npeak_rss_mb: %.1f\n", static_cast<long long>(items), seconds, peak);
    std::vector<double> nodeTimes;
    for (int i = 0; i < runs; ++i) {
        const double t = nodeSeconds(path);
        if (t < 0)
            break;
        nodeTimes.push_back(t);
    }
    if (!nodeTimes.empty()) {
        const double nodeMedian = median(nodeTimes);
        std::printf("node_seconds: %.3f\nratio: %.2f\n", nodeMedian, seconds / nodeMedian);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--generate") {
        bool ok = false;
        const int count = QString::fromLocal8Bit(argv[3]).toInt(&ok);
        if (!ok || count < 0)
            return usage();
        return generate(QString::fromLocal8Bit(argv[2]), count, QString::fromLocal8Bit(argv[4]));
    }
    if (argc == 3 || argc == 4) {
        bool ok = true;
        const int runs = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt(&ok) : 1;
        if (!ok || runs < 1)
            return usage();
        return decode(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), runs);
    }
    return usage();
}
