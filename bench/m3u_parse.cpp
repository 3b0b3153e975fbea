// Reads an M3U file as the M3U content repository reads its download: parsed and indexed in
// one pass, the entries going straight into the catalogue.
//
//   m3u_parse FILE        (bench/make_m3u.py COUNT FILE writes one)
//
// Prints "entries: N", "categories: N", "seconds: S" (from the body in memory to the built
// catalogue, wall time: charset check, parse and index), "read_seconds: S" (the same file
// read and decoded to text alone, the floor any reader of the text pays) and "peak_rss_mb: M",
// one per line. The peak includes the body, which the repository holds while it parses too.

#include "core/http/http_response.h"
#include "data/m3u/m3u_parser.h"
#include "data/repositories/m3u_content_repository.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

#include <sys/resource.h>

namespace {

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: m3u_parse FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    {
        const QString text = zv::decodeHttpText(file.readAll(), "audio/x-mpegurl");
        if (text.isEmpty())
            std::fprintf(stderr, "the file is empty\n");
    }
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    file.seek(0);
    QByteArray body = file.readAll();
    file.close();

    timer.start();
    const std::optional<zv::M3uContentRepository::Catalogue> catalogue =
        zv::M3uContentRepository::catalogueOfBody(body, "audio/x-mpegurl");
    body = QByteArray(); // as the repository does
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!catalogue) {
        std::fprintf(stderr, "more than %lld entries\n", static_cast<long long>(zv::M3uParser::maxEntries));
        return 1;
    }

    std::printf("entries: %lld\ncategories: %lld\nseconds: %.3f\nread_seconds: %.3f\npeak_rss_mb: %.1f\n",
                static_cast<long long>(catalogue->byCategory.value(QString()).size()),
                static_cast<long long>(catalogue->categories.size()), seconds,
                readSeconds, peakRssMb());
    return 0;
}
