// The Live tab's three costs a viewer feels: a second OK on a channel until the player is asked
// to open (the zap window's playables built), one keystroke in the channel search over a large
// list, and a first selection until the preview's first picture. The playlist is served by the
// stand-in panel over loopback, its channels' streams by the same panel as paced live TS, so
// the real repository, database, login and libmpv run. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_panel.h"
#include "bench_stats.h"
#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/sync_signal.h"
#include "features/live/live_channel_column.h"
#include "features/live/live_preview_player.h"
#include "features/player/player_routes.h"
#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"
#include "state/active_content.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/run_task.h"
#include "support/test_media.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kChannels = 10'000;
constexpr int kCategories = 5;
constexpr int kZapList = 1'000;
constexpr int kZapRuns = 15;
constexpr int kFilterRuns = 30;
constexpr int kPreviewRuns = 10;
constexpr int kStreams = 4;


// What the player entry does in this run; the container's opener calls it.
LivePlayerOpener benchOpen;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The app's state over the panel as the active playlist "p"; `liveClock` drives the Live tab's
// waits (a fake one where a debounce must not be timed).
std::unique_ptr<bench::AppScope> build(test::XtreamPanel &panel, Clock *liveClock, std::vector<Override> more = {})
{
    std::vector<Override> overrides{
        liveClockProvider.overrideWithValue(liveClock),
        playlistHealthProvider.overrideWithValue(PlaylistHealth::ok),
    };
    for (Override &o : more)
        overrides.push_back(std::move(o));
    auto scope = std::make_unique<bench::AppScope>(std::move(overrides));
    bench::addPanelPlaylist(*scope->c().read(appDatabaseProvider), scope->secure, panel);
    return scope;
}

QList<LiveChannel> allChannels(ProviderContainer &c)
{
    test::waitUntil([&] {
        const auto repo = c.read(contentRepoForActivePlaylistProvider);
        return !repo.isLoading() && repo.valueOrNull() && *repo.valueOrNull();
    }, seconds(30));
    const auto all = liveChannelsProvider(QString());
    test::waitUntil([&] {
        const auto v = c.read(all);
        return !v.isLoading() && (v.hasValue() || v.hasError());
    }, seconds(120));
    return c.read(all).valueOr({});
}

// Second OK on the channel in the middle of a 1,000-channel list, until the player is asked
// to open: the line check started, the login shared and 301 playables built.
double zapWindowMs(ProviderContainer &c, const QList<LiveChannel> &list, qsizetype *windowSize)
{
    std::vector<double> runs;
    QObject view;
    for (int run = 0; run < kZapRuns; ++run) {
        QElapsedTimer timer;
        bool opened = false;
        double at = 0;
        benchOpen = [&](QObject *, ProviderContainer &, Playable, OpenPlayerOptions options) -> QCoro::Task<void> {
            at = msSince(timer);
            opened = true;
            *windowSize = options.zap ? options.zap->entries.size() : 0;
            co_return;
        };
        timer.start();
        test::runTask(playLiveList(&view, c, list, kZapList / 2));
        if (!opened) {
            std::fprintf(stderr, "the player was not asked to open\n");
            return -1;
        }
        runs.push_back(at);
    }
    return bench::medianOf(runs);
}

// One keystroke that narrows the All list of 10,000 rows, from the end of the search
// field's debounce (a fixed 300 ms, left out) to the column holding the new rows.
double columnFilterMs(ProviderContainer &c, FakeClock &clock, int *rows)
{
    LiveChannelColumnModel column;
    column.attach(c);
    test::waitUntil([&] { return column.count() == kChannels; }, seconds(60));
    *rows = column.count();
    std::vector<double> runs;
    for (int run = 0; run < kFilterRuns; ++run) {
        // "channel 1" keeps about a ninth of the rows, "channel 12" about a hundredth.
        const QString text = run % 2 == 0 ? QStringLiteral("channel 12") : QStringLiteral("channel 1");
        const int before = column.count();
        column.setSearchText(text);
        QElapsedTimer timer;
        timer.start();
        clock.advance(LiveChannelColumnModel::searchDebounce);
        test::waitUntil([&] { return column.count() != before; }, seconds(10));
        runs.push_back(msSince(timer));
    }
    return bench::medianOf(runs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const test::TestMedia &media = test::TestMedia::shared();
    if (!media.ok()) {
        std::fprintf(stderr, "the test media could not be made (ffmpeg?)\n");
        return 1;
    }

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.liveCategories = kCategories;
    catalogue.liveChannels = kChannels;
    panel.setCatalogue(catalogue);
    const auto account = panel.account();
    QStringList streamUrls;
    for (int i = 0; i < kStreams; ++i) {
        const QString path = QStringLiteral("/live/%1/%2/%3.ts").arg(account.username, account.password, test::XtreamCatalogue::liveStreamId(i));
        test::StandInChannel pattern;
        pattern.file = media.patternLiveTs;
        pattern.bytesPerSecond = media.patternLiveTsBytesPerSecond;
        test::serveLive(panel.server(), path, pattern);
        streamUrls.append(panel.baseUrl() + path);
    }

    // The list and the column on a fake Live clock.
    double zapMs = 0;
    double filterMs = 0;
    qsizetype window = 0;
    int rows = 0;
    {
        FakeClock clock;
        const auto opener = livePlayerOpenerProvider.overrideWithValue(
            LivePlayerOpener([](QObject *context, ProviderContainer &ref, Playable playable, OpenPlayerOptions options) {
                return benchOpen(context, ref, std::move(playable), std::move(options));
            }));
        const auto scope = build(panel, &clock, {opener});
        ProviderContainer &c = scope->c();
        const QList<LiveChannel> all = allChannels(c);
        if (all.size() != kChannels) {
            std::fprintf(stderr, "the All list has %lld channels: %s\n", static_cast<long long>(all.size()),
                         qPrintable(c.read(liveChannelsProvider(QString())).errorText()));
            return 1;
        }
        zapMs = zapWindowMs(c, all.mid(0, kZapList), &window);
        filterMs = columnFilterMs(c, clock, &rows);
    }

    // The preview on the real clock and libmpv, drawn by the software renderer.
    std::vector<double> previewRuns;
    {
        const auto engines = livePreviewEngineFactoryProvider.overrideWithValue(
            LivePreviewEngineFactory([](const MpvPlayerEngine::Config &config) -> std::unique_ptr<PlayerEngine> {
                auto soft = config;
                soft.hwdec = QStringLiteral("no");
                return std::make_unique<MpvPlayerEngine>(soft);
            }));
        const auto scope = build(panel, &systemClock(), {engines});
        ProviderContainer &c = scope->c();
        for (int run = 0; run < kPreviewRuns; ++run) {
            // A player of its own each time, as a new selection makes one in the pane.
            bool drawn = false;
            QElapsedTimer timer;
            timer.start();
            auto player = std::make_unique<LivePreviewPlayer>();
            player->setPlaylistId(QStringLiteral("p"));
            player->setLabel(test::XtreamCatalogue::liveName(run % kStreams));
            player->setUrl(streamUrls.at(run % kStreams));
            player->attach(c);
            std::unique_ptr<MpvSoftwareSurface> surface;
            test::waitUntil([&] {
                if (!surface) {
                    if (auto *engine = dynamic_cast<MpvPlayerEngine *>(player->videoEngine())) {
                        surface = std::make_unique<MpvSoftwareSurface>(*engine);
                        QObject::connect(surface.get(), &MpvSoftwareSurface::frameRendered, surface.get(), [&] { drawn = true; });
                    }
                }
                return drawn;
            }, seconds(15));
            if (!drawn) {
                std::fprintf(stderr, "no picture within 15 s on run %d\n", run);
                return 1;
            }
            previewRuns.push_back(msSince(timer));
            surface.reset();
            player.reset();
            test::runTask(previewEnginesReleased());
        }
    }

    std::printf("zap_window_ms: %.2f (list %d, window %lld)\n", zapMs, kZapList, static_cast<long long>(window));
    std::printf("column_filter_ms: %.2f (rows %d)\n", filterMs, rows);
    std::printf("preview_first_frame_ms: %.1f (median of %d)\n", bench::medianOf(previewRuns), kPreviewRuns);
    return 0;
}
