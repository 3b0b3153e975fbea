// Decodes a saved panel answer into catalogue models with the client's own decoder, and
// writes such answers with the stand-in panel's generator.
//
//   xtream_decode ACTION FILE                    ACTION: get_live_streams, get_vod_streams, get_series
//   xtream_decode --generate ACTION COUNT FILE
//
// Prints "items: N", "seconds: S" and "peak_rss_mb: M", one per line.

#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"

// The generator is the stand-in panel's own, so the benchmark measures the very answers the
// tests serve.
#include "support/xtream_catalogue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: xtream_decode ACTION FILE\n"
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

int decode(const QString &action, const QString &path)
{
    std::function<qsizetype(const QByteArray &)> run;
    if (action == QLatin1String("get_live_streams"))
        run = [](const QByteArray &b) { return zv::XtreamAnswerDecoder::liveStreams(b, "application/json").size(); };
    else if (action == QLatin1String("get_vod_streams"))
        run = [](const QByteArray &b) { return zv::XtreamAnswerDecoder::vodStreams(b, "application/json").size(); };
    else if (action == QLatin1String("get_series"))
        run = [](const QByteArray &b) { return zv::XtreamAnswerDecoder::series(b, "application/json").size(); };
    else
        return usage();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray body = file.readAll();
    file.close();

    QElapsedTimer timer;
    timer.start();
    qsizetype items = 0;
    try {
        items = run(body);
    } catch (const zv::XtreamException &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("items: %lld\nseconds: %.3f\npeak_rss_mb: %.1f\n", static_cast<long long>(items), seconds, peakRssMb());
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
    if (argc == 3)
        return decode(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return usage();
}
