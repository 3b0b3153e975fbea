// Time from open to the first decoded picture of a stream, headless.
//
//     first_frame URL
//
// Opens URL on a desktop live engine (the full-screen player's kind, HLS fast start allowed),
// draws through the software render API, and prints "first_frame_ms: N" when the first
// picture is drawn. Exits 1 when none comes within 15 s.

#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoroTimer>

#include <cstdio>

namespace {

QCoro::Task<void> run(zv::MpvPlayerEngine *engine, QString url, int *exitCode)
{
    zv::MpvSoftwareSurface surface(*engine);
    QElapsedTimer clock;
    bool done = false;
    QObject::connect(&surface, &zv::MpvSoftwareSurface::frameRendered, &surface, [&] {
        if (done)
            return;
        done = true;
        std::printf("first_frame_ms: %lld\n", static_cast<long long>(clock.elapsed()));
        *exitCode = 0;
    });
    clock.start();
    try {
        // A named request: GCC 12 destroys a braced temporary inside co_await twice.
        zv::OpenRequest request;
        request.url = url;
        request.uaFallback = true;
        co_await engine->open(std::move(request));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "open failed: %s\n", e.what());
    }
    // Polled: the picture counter is read between short sleeps until it moves or time is up.
    while (!done && clock.elapsed() < 15'000)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (!done)
        std::printf("first_frame_ms: none (no picture within 15 s)\n");
    std::fflush(stdout);
    co_await engine->dispose();
    QCoreApplication::exit(*exitCode);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_frame URL\n");
        return 2;
    }
    int exitCode = 1;
    zv::MpvPlayerEngine engine({.hwdec = QStringLiteral("no"), .desktop = true, .isLive = true});
    auto task = run(&engine, QString::fromLocal8Bit(argv[1]), &exitCode);
    return app.exec();
}
