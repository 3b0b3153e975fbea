// Zapping in the full-screen player: from the Page Up key to the next channel's first picture
// on the real engine (headless libmpv, two paced channels on loopback, alternating), and how
// many streams five rapid presses open. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_stats.h"
#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "features/player/player_screen_controller.h"
#include "player/mpv_core.h"
#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"
#include "player/player_services.h"
#include "state/active_content.h"
#include "state/line_arbiter.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/player_items.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kZaps = 10;
constexpr int kRapidPresses = 5;
constexpr int kEntries = 12;

QString channelPath(int index)
{
    return QStringLiteral("/live/u/p/%1.ts").arg(index);
}

LiveZapContext zapList(test::StandInServer &server)
{
    LiveZapContext zap;
    for (int i = 0; i < kEntries; ++i) {
        Playable channel = test::liveItem(server.url(channelPath(i)).toString());
        channel.contentId = QString::number(i);
        channel.title = QStringLiteral("Channel %1").arg(i);
        channel.uaFallback = true;
        zap.entries.append(channel);
    }
    return zap;
}

struct Player
{
    std::unique_ptr<PlayerScreenController> screen;
    std::unique_ptr<MpvSoftwareSurface> surface;
    // Set by the engine's "no error" at the start of each open; the next picture is the
    // new channel's.
    bool openBegan = false;
    std::int64_t pictureAtMicros = -1;
};

void zapFigures()
{
    const test::TestMedia &media = test::TestMedia::shared();
    if (!media.ok()) {
        std::printf("zap_first_frame_ms_p50: none (ffmpeg could not make the test media)\n");
        return;
    }
    test::StandInServer server;
    for (int i = 0; i < kEntries; ++i)
        test::serveLive(server, channelPath(i),
                        i % 2 ? test::StandInChannel{.file = media.greenLiveTs, .bytesPerSecond = media.greenLiveTsBytesPerSecond}
                              : test::StandInChannel{.file = media.patternLiveTs,
                                                  .bytesPerSecond = media.patternLiveTsBytesPerSecond});
    bench::AppScope scope;
    scope.container->read(historyRepositoryProvider);
    scope.container->read(lineArbiterProvider);

    PlayerScreenArgs args;
    args.zap = zapList(server);
    args.playable = args.zap->entries.first();
    Player p;
    p.screen = std::make_unique<PlayerScreenController>();
    p.screen->attach(*scope.container);
    p.screen->setLaunch(new PlayerLaunch(args, p.screen.get()));
    auto *engine = qobject_cast<MpvPlayerEngine *>(p.screen->engine());
    if (!engine) {
        std::printf("zap_first_frame_ms_p50: none (no engine)\n");
        return;
    }
    p.surface = std::make_unique<MpvSoftwareSurface>(*engine);
    // An open clears the engine's first picture and says "no error"; the first frame drawn once
    // the engine has the new stream's picture is the zap's.
    QObject::connect(engine, &PlayerEngine::errorStream, engine, [&p, engine](const std::optional<PlayerError> &error) {
        if (!error && !engine->hasRenderedFirstFrame())
            p.openBegan = true;
    });
    QObject::connect(p.surface.get(), &MpvSoftwareSurface::frameRendered, p.surface.get(), [&p, engine] {
        if (p.openBegan && engine->hasRenderedFirstFrame() && p.pictureAtMicros < 0)
            p.pictureAtMicros = systemClock().monotonicMicros();
    });
    test::waitUntil([&] { return engine->hasRenderedFirstFrame(); }, seconds(15));

    std::vector<double> zaps;
    QByteArray each;
    for (int i = 0; i < kZaps; ++i) {
        test::spin(1000);
        p.openBegan = false;
        p.pictureAtMicros = -1;
        const std::int64_t pressed = systemClock().monotonicMicros();
        p.screen->handleKey(Qt::Key_PageUp, 0, false);
        if (!test::waitUntil([&] { return p.pictureAtMicros >= 0; }, seconds(15))) {
            std::printf("zap_first_frame_ms_p50: none (no picture within 15 s of zap %d)\n", i + 1);
            return;
        }
        const double ms = double(p.pictureAtMicros - pressed) / 1000.0;
        zaps.push_back(ms);
        each += ' ' + QByteArray::number(ms, 'f', 1);
    }
    std::printf("zap_first_frame_runs_ms:%s\n", each.constData());
    std::printf("zap_first_frame_ms_p50: %.1f\n", bench::medianOf(zaps));

    // Back to the first entry, then five presses in a row.
    test::runTask(p.screen->session()->zapTo(0), seconds(20));
    test::spin(1000);
    // Each channel the zap loop puts on screen is one open.
    QStringList opened;
    const auto conn = QObject::connect(p.screen->session(), &PlayerSession::changed, [&] {
        const QString url = p.screen->session()->playable().url;
        if (opened.isEmpty() || opened.last() != url)
            opened.append(url);
    });
    const QString before = p.screen->session()->playable().url;
    for (int i = 0; i < kRapidPresses; ++i)
        p.screen->handleKey(Qt::Key_PageUp, 0, false);
    test::waitUntil([&] { return !p.screen->session()->zapping(); }, seconds(20));
    test::spin(1000);
    QObject::disconnect(conn);
    opened.removeAll(before);
    std::printf("opens_for_5_rapid_zaps: %lld\n", static_cast<long long>(opened.size()));

    p.surface.reset();
    p.screen.reset();
    test::runTask(MpvCore::waitUntilNoCores(seconds(5)), seconds(10));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zapFigures();
    std::fflush(stdout);
    return 0;
}
