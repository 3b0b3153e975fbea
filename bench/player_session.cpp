// The full-screen player page's session: what one engine tick costs it on a playing film, how
// often those ticks make the page redraw, and the time from start() to the first picture on
// the real engine. Prints "name: value" lines.
//
//     player_session                 every figure
//     player_session --serve-live    serves the loopback channel of the first-picture runs,
//                                    prints its URL and serves until ended (for first_frame)

#include "bench_app.h"
#include "bench_stats.h"
#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "features/player/player_session.h"
#include "player/mpv_core.h"
#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"
#include "player/player_services.h"
#include "state/active_content.h"
#include "state/line_arbiter.h"
#include "state/playlist_health.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"
#include "support/fake_player_engine.h"
#include "support/player_items.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kTicks = 100'000;
constexpr milliseconds kTickStep{40};
constexpr int kFirstFrameRuns = 10;
const QString kLivePath = QStringLiteral("/live/u/p/1.ts");

// The app's scope over a database, keychain and preferences in a folder of its own, on the
// given clock, as the player tests build it.
class BenchScope
{
public:
    BenchScope(Clock &clock, std::vector<Override> extra)
    {
        m_home.playlists.apiOptions.clock = &clock;
        extra.insert(extra.begin(), {
            healthClockProvider.overrideWithValue(&clock),
            playerClockProvider.overrideWithValue(&clock),
        });
        m_container = std::make_unique<ProviderContainer>(m_home.storeOverrides(std::move(extra)));
    }
    ~BenchScope()
    {
        m_container->dispose();
        m_container.reset();
        test::spin(300);
    }

    ProviderContainer &container() { return *m_container; }

private:
    bench::BenchHome m_home;
    std::unique_ptr<ProviderContainer> m_container;
};

// The page around the session; it stays current and ignores what the controls would do.
class StillPage final : public PlayerPage
{
public:
    bool routeIsCurrent() const override { return true; }
    void popWith(std::optional<Playable>) override {}
};

double percentileMicros(std::vector<std::int64_t> nanos, double q)
{
    std::sort(nanos.begin(), nanos.end());
    const size_t at = std::min(nanos.size() - 1, static_cast<size_t>(q * double(nanos.size())));
    return double(nanos[at]) / 1000.0;
}

// Five record-now recordings running on other channels of the same line.
QList<ActiveRecording> runningRecordings(qint64 nowMs)
{
    QList<ActiveRecording> running;
    for (int i = 0; i < 5; ++i) {
        ActiveRecording r;
        r.id = i + 1;
        r.channelId = QString::number(900 + i);
        r.title = QStringLiteral("Channel %1").arg(900 + i);
        r.playlistId = QStringLiteral("p");
        r.filePath = QStringLiteral("/tmp/recording-%1.ts").arg(i + 1);
        r.startedAtMs = nowMs - (i + 1) * 600'000;
        running.append(r);
    }
    return running;
}

void tickFigures()
{
    FakeClock clock;
    test::FakePlayerEngine *engine = nullptr;
    BenchScope scope(clock, {playerEngineFactoryProvider.overrideWithValue(PlayerEngineFactory(
                                [&](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                                    auto made = std::make_unique<test::FakePlayerEngine>(clock, config);
                                    engine = made.get();
                                    return made;
                                }))});
    ProviderContainer &c = scope.container();
    c.set(activeRecordingsProvider, runningRecordings(clock.nowMs()));

    StillPage page;
    PlayerScreenArgs args;
    // A network film catalogued at 7,200 s.
    args.playable = test::filmItem(7200);
    auto session = std::make_unique<PlayerSession>(c, args, page);
    int changes = 0;
    QObject::connect(session.get(), &PlayerSession::changed, [&] { ++changes; });
    session->start();
    engine->setDuration(seconds(7200));

    const auto step = [&] {
        clock.advance(kTickStep);
        const auto before = steady_clock::now();
        engine->advance(kTickStep);
        return duration_cast<nanoseconds>(steady_clock::now() - before).count();
    };
    for (int i = 0; i < 100 && !session->playbackBegan(); ++i)
        step();
    if (!session->playbackBegan()) {
        std::printf("tick_us_p50: none (the film never began)\n");
        return;
    }

    std::vector<std::int64_t> nanos;
    nanos.reserve(kTicks);
    changes = 0;
    for (int i = 0; i < kTicks; ++i)
        nanos.push_back(step());
    const int changesWhilePlaying = changes;

    std::printf("tick_us_p50: %.2f\n", percentileMicros(nanos, 0.50));
    std::printf("tick_us_p99: %.2f\n", percentileMicros(nanos, 0.99));
    std::printf("notifies_per_1000_ticks: %.2f\n", changesWhilePlaying * 1000.0 / kTicks);
    std::fflush(stdout);

    session->dispose();
    session.reset();
    test::spin(200);
}

void serveChannel(test::StandInServer &server)
{
    const test::TestMedia &media = test::TestMedia::shared();
    test::serveLive(server, kLivePath, {.file = media.liveTs, .bytesPerSecond = media.liveTsBytesPerSecond});
}

struct FirstFrameRun
{
    double firstFrameMs = -1; // from start() to the first picture the surface draws; -1: none
    double firstRequestMs = -1; // from start() to the channel's request reaching the stand-in
};

// One session on the real engine, on the channel of `server`.
FirstFrameRun firstFrame(ProviderContainer &c, test::StandInServer &server)
{
    server.clearRecords();
    StillPage page;
    PlayerScreenArgs args;
    args.playable = test::liveItem(server.url(kLivePath).toString());
    args.playable.uaFallback = true;
    PlayerSession session(c, args, page);

    FirstFrameRun run;
    const std::int64_t startMicros = systemClock().monotonicMicros();
    const auto sinceStartMs = [startMicros](std::int64_t micros) { return double(micros - startMicros) / 1000.0; };
    session.start();
    // The engine waits for the render context of a surface attached before its load begins,
    // and the open reaches its load only after replies from libmpv's thread.
    auto *engine = qobject_cast<MpvPlayerEngine *>(session.engine());
    if (!engine)
        return run;
    auto surface = std::make_unique<MpvSoftwareSurface>(*engine);
    QObject::connect(surface.get(), &MpvSoftwareSurface::frameRendered, surface.get(), [&] {
        if (run.firstFrameMs < 0)
            run.firstFrameMs = sinceStartMs(systemClock().monotonicMicros());
    });
    test::waitUntil([&] { return run.firstFrameMs >= 0; }, seconds(15));

    surface.reset();
    session.dispose();
    test::runTask(MpvCore::waitUntilNoCores(seconds(5)), seconds(10));
    if (const auto requests = server.requestsTo(kLivePath); !requests.isEmpty())
        run.firstRequestMs = sinceStartMs(requests.first().receivedMicros);
    return run;
}


void firstFrameFigure()
{
    if (!test::TestMedia::shared().ok()) {
        std::printf("first_frame_ms: none (ffmpeg could not make the test media)\n");
        return;
    }
    test::StandInServer server;
    serveChannel(server);
    BenchScope scope(systemClock(), {});
    // The database and the line ledger are made once, as the app has them before any page.
    scope.container().read(historyRepositoryProvider);
    scope.container().read(lineArbiterProvider);

    std::vector<double> frames;
    std::vector<double> requests;
    QByteArray each;
    for (int i = 0; i < kFirstFrameRuns; ++i) {
        const FirstFrameRun run = firstFrame(scope.container(), server);
        if (run.firstFrameMs < 0) {
            std::printf("first_frame_ms: none (no picture within 15 s)\n");
            return;
        }
        frames.push_back(run.firstFrameMs);
        requests.push_back(run.firstRequestMs);
        each += ' ' + QByteArray::number(run.firstFrameMs, 'f', 1);
    }
    std::printf("first_frame_runs_ms:%s\n", each.constData());
    std::printf("first_request_ms: %.1f\n", bench::medianOf(requests));
    std::printf("first_frame_ms: %.1f\n", bench::medianOf(frames));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--serve-live") == 0) {
        if (!test::TestMedia::shared().ok()) {
            std::fprintf(stderr, "ffmpeg could not make the test media\n");
            return 1;
        }
        test::StandInServer server;
        serveChannel(server);
        std::printf("%s\n", server.url(kLivePath).toString().toUtf8().constData());
        std::fflush(stdout);
        return app.exec();
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: player_session [--serve-live]\n");
        return 2;
    }
    tickFigures();
    firstFrameFigure();
    std::fflush(stdout);
    return 0;
}
