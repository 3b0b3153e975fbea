// The guide over the player's picture. The playlist is served by the stand-in panel over
// loopback (one category of 1,000 channels), so the real repository, database and login run;
// the player's engine is the tests' fake one, as nothing here is about the picture. Prints
// "name: value" lines.
//
// source_switch_ms: OK on the 1,000-channel category in the guide's sources until the zap list
// holds its first 300 channels (median of the runs after the first; the first, which also
// fetches the category from the panel, is source_switch_first_ms).
//
// upcoming_recompute_ms: the upcoming reminders list computed again (as every writer asks)
// over 50,000 channels with 1,000 reminders in the playlist's scope, 50 of them on hidden
// channels (median of the runs after the first, which also loads the channel list).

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
#include "features/player/player_guide.h"
#include "features/player/player_screen_controller.h"
#include "player/player_services.h"
#include "state/active_content.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/programme_reminders.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/fake_player_engine.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kChannels = 1'000;
constexpr int kSwitchRuns = 8;
constexpr int kReminderChannels = 50'000;
constexpr int kReminders = 1'000;
constexpr int kHiddenReminded = 50;
constexpr int kUpcomingRuns = 15;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The app's state over the panel as the active playlist "p", with the player on a fake engine
// and a fake clock, so no timer of the page runs during a measurement.
struct Scope
{
    FakeClock clock;
    bench::AppScope app{{
        liveClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
        playerClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
        playlistHealthProvider.overrideWithValue(PlaylistHealth::ok),
        playerEngineFactoryProvider.overrideWithValue(
            PlayerEngineFactory([this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                return std::make_unique<test::FakePlayerEngine>(clock, config);
            })),
    }};

    explicit Scope(test::XtreamPanel &panel) { bench::addPanelPlaylist(*app.c().read(appDatabaseProvider), app.secure, panel); }
};

// OK on the category in the sources pane, from the key to the zap list that holds its
// channels; between runs the guide goes back to a one-channel list.
void sourceSwitchFigures(Scope &scope)
{
    ProviderContainer &c = scope.app.c();
    test::waitUntil([&] {
        const auto repo = c.read(contentRepoForActivePlaylistProvider);
        return !repo.isLoading() && repo.valueOrNull() && *repo.valueOrNull();
    }, seconds(30));
    const auto categories = test::runTask(c.read(liveCategoriesProvider.future()), seconds(30));
    const auto first = test::runTask(c.read(liveChannelsProvider(QString()).future()), seconds(60));
    if (categories.isEmpty() || first.isEmpty()) {
        std::printf("source_switch_ms: none (the panel gave no channels)\n");
        return;
    }
    const std::optional<Playable> start = test::runTask(buildLivePlayable(c, first.first()));
    const LiveZapContext alone{{*start}, 0, QStringLiteral("All Channels"), std::nullopt};

    PlayerScreenArgs args;
    args.playable = *start;
    args.zap = alone;
    PlayerScreenController screen;
    screen.attach(c);
    screen.setLaunch(new PlayerLaunch(args, &screen));
    test::spin(50);
    PlayerGuideController &guide = *screen.guide();

    std::vector<double> runs;
    double firstMs = -1;
    qsizetype entries = 0;
    for (int run = 0; run < kSwitchRuns; ++run) {
        screen.session()->replaceZapContext(alone);
        screen.openLiveGuide();
        if (!test::waitUntil([&] { return guide.sourcesLoaded(); }, seconds(30))) {
            std::printf("source_switch_ms: none (the sources did not load)\n");
            return;
        }
        screen.handleKey(Qt::Key_Left, 0, false);
        // All Channels, My Favourites, Recently Watched, then the category.
        while (guide.categoryIndex() < 3)
            screen.handleKey(Qt::Key_Down, 0, false);
        QElapsedTimer timer;
        timer.start();
        screen.handleKey(Qt::Key_Return, 0, false);
        const bool done = test::waitUntil([&] {
            const auto &zap = screen.session()->zapContext();
            return zap && zap->entries.size() > 1 && !guide.sourceLoading();
        }, seconds(60));
        const double ms = msSince(timer);
        if (!done) {
            std::printf("source_switch_ms: none (no zap list within 60 s)\n");
            return;
        }
        entries = screen.session()->zapContext()->entries.size();
        if (run == 0)
            firstMs = ms;
        else
            runs.push_back(ms);
        screen.handleKey(Qt::Key_Escape, 0, false);
    }
    std::printf("source_switch_first_ms: %.1f\n", firstMs);
    std::printf("source_switch_ms: %.1f\n", bench::medianOf(runs));
    std::printf("source_switch_entries: %lld\n", static_cast<long long>(entries));
}

// The upcoming list over a large playlist: 1,000 reminders spread over its channels, the first 50
// of them on channels the playlist hides.
void upcomingFigures(Scope &scope)
{
    ProviderContainer &c = scope.app.c();
    AppDatabase &db = *c.read(appDatabaseProvider);
    const qint64 nowS = scope.clock.nowMs() / 1000;
    QStringList hidden;
    for (int i = 0; i < kReminders; ++i) {
        const QString streamId = test::XtreamCatalogue::liveStreamId(i * (kReminderChannels / kReminders));
        const qint64 startS = nowS + 600 + i * 60;
        test::runTask(db.addReminder(RemindersCompanion{.id = scopedReminderId(QStringLiteral("p"), startS * 1000, streamId),
                                                       .profileId = QStringLiteral("default"), .channelId = streamId,
                                                       .startTime = startS, .title = QStringLiteral("Programme")}));
        if (i < kHiddenReminded)
            hidden.append(streamId);
    }
    scope.app.prefs.setStringList(hiddenSetKey(hiddenChannelsKey, QStringLiteral("p")), hidden);
    bumpHiddenRevision();
    const auto settled = [&c] {
        const auto v = c.read(upcomingRemindersProvider);
        return !v.isLoading() && (v.hasValue() || v.hasError());
    };
    auto kept = c.listen(upcomingRemindersProvider, [](const auto *, const auto &) {});
    std::vector<double> runs;
    double firstMs = 0;
    qsizetype listed = 0;
    for (int run = 0; run <= kUpcomingRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        c.invalidate(upcomingRemindersProvider);
        if (!test::waitUntil(settled, seconds(120))) {
            std::printf("upcoming_recompute_ms: none (the list did not settle)\n");
            return;
        }
        const double ms = msSince(timer);
        listed = c.read(upcomingRemindersProvider).valueOr({}).size();
        if (run == 0)
            firstMs = ms;
        else
            runs.push_back(ms);
    }
    std::printf("upcoming_recompute_first_ms: %.1f\n", firstMs);
    std::printf("upcoming_recompute_ms: %.1f\n", bench::medianOf(runs));
    std::printf("upcoming_entries: %lld\n", static_cast<long long>(listed));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue = panel.catalogue();
    catalogue.liveCategories = 1;
    catalogue.liveChannels = kChannels;
    panel.setCatalogue(catalogue);
    {
        Scope scope(panel);
        sourceSwitchFigures(scope);
    }
    test::XtreamPanel large;
    test::XtreamCatalogue many = large.catalogue();
    many.liveCategories = 500;
    many.liveChannels = kReminderChannels;
    large.setCatalogue(many);
    {
        Scope scope(large);
        upcomingFigures(scope);
    }
    std::fflush(stdout);
    return 0;
}
