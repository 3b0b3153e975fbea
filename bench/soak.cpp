// Long use of the program's logic without a window: two stand-in Xtream panels as playlists,
// browsing their catalogues, full-screen players opened and closed on loopback live streams
// (real libmpv), guide refreshes from an XMLTV host, switching the active playlist, and a third
// playlist added and deleted again. Time moves on a fake clock in steps of 5 s; the players and
// the network run for real. Prints "name: value" lines; `soak [simulated minutes] [parts]` (default
// 30, all parts).

#include "bench_app.h"
#include "bench_loop.h"
#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/epg_ingest.h"
#include "features/player/player_screen_controller.h"
#include "player/mpv_core.h"
#include "player/mpv_player_engine.h"
#include "player/mpv_software_surface.h"
#include "player/player_services.h"
#include "startup/allocator_arenas.h"
#include "state/active_content.h"
#include "state/line_arbiter.h"
#include "state/live/live_clock.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/player_items.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"
#include "support/xmltv_host.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr seconds kStep{5};
// Counts of steps, not seconds. A default run of 30 minutes has 360 steps, which gives 90 players,
// 15 switches, 10 guide refreshes and 6 churns (three adds, each followed by its delete).
constexpr int kPlayerEvery = 4;   // steps
constexpr int kSwitchEvery = 24;  // 2 minutes
constexpr int kGuideEvery = 36;   // 3 minutes
constexpr int kChurnEvery = 60;   // 5 minutes: the third playlist added, then deleted
constexpr int kStreams = 4;
constexpr int kGuideProgrammes = 4'000;

// The app's state on a fake wall clock, so guide ages and playlist health follow the steps.
struct Scope
{
    // Declared before app because the overrides hold its address: members are destroyed in reverse
    // order, so the clock outlives the container that reads it.
    FakeClock wall{QDateTime::currentMSecsSinceEpoch()};
    bench::AppScope app{{
        healthClockProvider.overrideWithValue(static_cast<Clock *>(&wall)),
        liveClockProvider.overrideWithValue(static_cast<Clock *>(&wall)),
    }};

    ProviderContainer &c() { return app.c(); }
    PlaylistRepository &playlists() { return *c().read(playlistRepositoryProvider); }
    AppDatabase &db() { return *c().read(appDatabaseProvider); }
};

qint64 entriesIn(const char *folder)
{
    // QDir::System is needed for /proc/self/fd, where sockets and pipes show up as links to no
    // real file; without it they would be left out of the count. A folder that does not exist
    // gives 0.
    return QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

// The active playlist's catalogue repository, once it is built for `playlistId`.
std::shared_ptr<ContentRepository> activeRepo(ProviderContainer &c, const QString &playlistId)
{
    std::shared_ptr<ContentRepository> repo;
    // Both providers are read again on each try, because after a switch they may still be loading.
    // If nothing fits within 30 s, repo stays null and the caller counts one browse failure.
    test::waitUntil([&] {
        const auto active = c.read(activePlaylistProvider);
        const auto *playlist = active.valueOrNull();
        // The id is compared before the repository is taken, so a step just after a switch does
        // not browse the catalogue of the playlist that was active before.
        if (!playlist || !*playlist || (*playlist)->id != playlistId)
            return false;
        const auto v = c.read(contentRepoForActivePlaylistProvider);
        if (v.isLoading() || !v.valueOrNull() || !*v.valueOrNull())
            return false;
        repo = *v.valueOrNull();
        return true;
    }, seconds(30));
    return repo;
}

// What a viewer looks at on one step: the three catalogues, one category's lists, a film's and
// a series' details and a channel's short guide.
int browse(ContentRepository &repo, int step)
{
    int failures = 0;
    // An exception ends only its own request: the others still run, so one call of browse() adds
    // between 0 and 9 failures.
    const auto attempt = [&failures](auto task) {
        try {
            test::runTask(std::move(task), seconds(30));
        } catch (...) {
            ++failures;
        }
    };
    // Used for its counts alone. Taking the step modulo each count walks through the ids and wraps
    // round, so successive steps ask for different entries and no id runs past the end.
    const test::XtreamCatalogue catalogue;
    attempt(repo.liveCategories());
    attempt(repo.vodCategories());
    attempt(repo.seriesCategories());
    attempt(repo.liveStreams(test::XtreamCatalogue::liveCategoryId(step % catalogue.liveCategories)));
    attempt(repo.vodStreams(test::XtreamCatalogue::vodCategoryId(step % catalogue.vodCategories)));
    attempt(repo.series(test::XtreamCatalogue::seriesCategoryId(step % catalogue.seriesCategories)));
    attempt(repo.vodInfo(test::XtreamCatalogue::movieId(step % catalogue.movies)));
    attempt(repo.seriesInfo(test::XtreamCatalogue::seriesId(step % catalogue.series)));
    attempt(repo.shortEpg(test::XtreamCatalogue::liveStreamId(step % catalogue.liveChannels)));
    return failures;
}

// Opens the full-screen player on a loopback channel, waits for its first picture and closes it.
bool playOnce(Scope &scope, test::StandInServer &streams, int index)
{
    PlayerScreenArgs args;
    // The path must match one that soak() serves. The index goes up by one with each opening, so
    // the players take channels 0, 1, 2, 3 and then 0 again.
    args.playable = test::liveItem(streams.url(QStringLiteral("/live/u/p/%1.ts").arg(index % kStreams)).toString());
    args.playable.contentId = QString::number(index % kStreams);
    args.playable.title = QStringLiteral("Channel %1").arg(index % kStreams);
    args.playable.uaFallback = true;
    auto screen = std::make_unique<PlayerScreenController>();
    screen->attach(scope.c());
    screen->setLaunch(new PlayerLaunch(args, screen.get()));
    auto *engine = qobject_cast<MpvPlayerEngine *>(screen->engine());
    if (!engine)
        return false;
    auto surface = std::make_unique<MpvSoftwareSurface>(*engine);
    // Running out of time is not an error here: the player is closed in the same way and the
    // opening merely goes uncounted in players_pictured.
    const bool pictured = test::waitUntil([&] { return engine->hasRenderedFirstFrame(); }, seconds(15));
    bench::runLoopFor(200);
    // The surface was built on the engine it got from the screen, so it has to go first. Both are
    // reset by hand, not left to the end of the scope, so that the loop can still turn afterwards
    // and handle what the closing queued.
    surface.reset();
    screen.reset();
    bench::runLoopFor(50);
    return pictured;
}

// Least-squares slope of y over x.
double slopeOf(const std::vector<double> &x, const std::vector<double> &y)
{
    // For x = 0, 1, 2 and y = 10, 12, 14 the sums are sx 3, sy 36, sxx 5 and sxy 40, so d = 3*5 -
    // 3*3 = 6 and the slope is (3*40 - 3*36) / 6 = 2.
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    // Zero when there are no points, just one, or all share one x; the slope is then given as 0
    // instead of dividing by zero.
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0.0;
}

// `parts` names what runs: b(rowse) p(layers) g(uides) s(witches) c(hurn); all by default.
int soak(int minutes, const QString &parts)
{
    const test::TestMedia &media = test::TestMedia::shared();
    if (!media.ok()) {
        std::printf("peak_rss_mb: none (ffmpeg could not make the test media)\n");
        return 1;
    }
    // The servers are declared before scope and therefore destroyed after it, so the app's state
    // is gone before the hosts it talks to.
    test::StandInServer streams;
    for (int i = 0; i < kStreams; ++i)
        test::serveLive(streams, QStringLiteral("/live/u/p/%1.ts").arg(i),
                        i % 2 ? test::StandInChannel{.file = media.greenLiveTs, .bytesPerSecond = media.greenLiveTsBytesPerSecond}
                              : test::StandInChannel{.file = media.patternLiveTs,
                                                  .bytesPerSecond = media.patternLiveTsBytesPerSecond});
    test::XtreamPanel panelA;
    test::XtreamPanel panelB;
    test::XtreamPanel panelC;
    test::XmltvHost guides;
    // One host and user is one line: each panel has a user of its own.
    for (auto [panel, user] : {std::pair{&panelB, "user_b"}, std::pair{&panelC, "user_c"}}) {
        auto account = panel->account();
        account.username = QString::fromLatin1(user);
        panel->setAccount(account);
    }

    Scope scope;
    // The results are dropped: these two reads are there to have both objects built before the
    // first playlist is added.
    scope.c().read(historyRepositoryProvider);
    scope.c().read(lineArbiterProvider);
    const auto add = [&scope](const QString &name, const test::XtreamPanel &panel) {
        const auto account = panel.account();
        return test::runTask(scope.playlists().addXtream(name, account.password, panel.baseUrl(), account.username),
                             seconds(30));
    };
    const Playlist a = add(QStringLiteral("Panel A"), panelA);
    const Playlist b = add(QStringLiteral("Panel B"), panelB);
    // Taken from the fake clock before the first step, in seconds. The guides begin an hour
    // earlier, so they already reach back past the start of the run.
    const qint64 start = scope.wall.nowMs() / 1000;
    for (const Playlist &p : {a, b}) {
        EpgSourcesCompanion row;
        row.id = p.id + QStringLiteral("-guide");
        row.playlistId = p.id;
        row.url = guides.serve(QStringLiteral("/%1.xml").arg(p.id), test::xmltvBulk(kGuideProgrammes, start - 3600, 40)).toString();
        row.label = QStringLiteral("Guide");
        row.enabled = true;
        test::runTask(scope.db().upsertEpgSource(row));
    }
    test::runTask(scope.playlists().setActive(a.id));

    // 30 minutes give 30 * 60 / 5 = 360 steps, of which the first 60 are warm-up and leave no
    // memory samples.
    const int steps = int(minutes * 60 / kStep.count());
    const int warmUp = steps / 6;
    std::vector<double> hours;
    std::vector<double> rss;
    // Kept in line with each setActive() call: activeRepo() waits for this id and the guide
    // refresh is asked for it.
    QString active = a.id;
    // Holds the third playlist's id while that playlist exists, so each churn knows whether to add
    // or to delete.
    std::optional<QString> third;
    qint64 browseMs = 0, playMs = 0, guideMs = 0;
    int browseFailures = 0, pictures = 0, opens = 0, guideRuns = 0, guideFailures = 0, switches = 0, churns = 0;
    for (int step = 0; step < steps; ++step) {
        scope.wall.advance(kStep);
        // The remainders keep switches, churns and guide refreshes off each other's steps: they
        // first fall on steps 23, 30 and 12. Switches land on odd steps, the other two on even
        // ones, and only guide steps are multiples of 4, so a refresh shares its step with a
        // player.
        if (parts.contains(u's') && step % kSwitchEvery == kSwitchEvery - 1) {
            active = active == a.id ? b.id : a.id;
            test::runTask(scope.playlists().setActive(active));
            ++switches;
        }
        if (parts.contains(u'c') && step % kChurnEvery == kChurnEvery / 2) {
            if (third) {
                test::runTask(scope.playlists().deletePlaylist(*third), seconds(30));
                third.reset();
            } else {
                third = add(QStringLiteral("Panel C"), panelC).id;
            }
            ++churns;
        }
        // Started after the switch and the churn, so their own calls are in none of the times; the
        // wait for the new repository does count as browsing. Each restart() returns the time
        // since the last one and begins the next phase.
        QElapsedTimer phase;
        phase.start();
        // With browsing left out, the empty branch skips the wait for the repository as well, and
        // no failure is counted.
        if (!parts.contains(u'b'))
            ;
        else if (const auto repo = activeRepo(scope.c(), active))
            browseFailures += browse(*repo, step);
        else
            ++browseFailures;
        browseMs += phase.restart();
        if (parts.contains(u'p') && step % kPlayerEvery == 0) {
            ++opens;
            pictures += playOnce(scope, streams, step / kPlayerEvery) ? 1 : 0;
            playMs += phase.restart();
        }
        if (parts.contains(u'g') && step % kGuideEvery == kGuideEvery / 3) {
            ++guideRuns;
            try {
                test::runTask(scope.c().read(epgIngestProvider)->refresh(active, EpgIngest::Force::yes), seconds(60));
            } catch (...) {
                ++guideFailures;
            }
            guideMs += phase.restart();
        }
        if (step >= warmUp) {
            // The clock moved at the top of the step, hence step + 1: the first sample of a
            // default run, at step 60, stands at 305 s. These are simulated hours, so the growth
            // figure is per simulated hour too.
            hours.push_back(double((step + 1) * kStep.count()) / 3600.0);
            rss.push_back(bench::megabytes(test::residentBytes()));
        }
    }
    bench::runLoopFor(500);

    std::printf("simulated_minutes: %d\n", minutes);
    std::printf("players_opened: %d\n", opens);
    std::printf("players_pictured: %d\n", pictures);
    std::printf("guide_refreshes: %d\n", guideRuns);
    std::printf("guide_failures: %d\n", guideFailures);
    std::printf("playlist_switches: %d\n", switches);
    std::printf("playlists_added_or_deleted: %d\n", churns);
    std::printf("browse_failures: %d\n", browseFailures);
    std::printf("real_s_browsing: %.1f\n", double(browseMs) / 1000.0);
    std::printf("real_s_playing: %.1f\n", double(playMs) / 1000.0);
    std::printf("real_s_guides: %.1f\n", double(guideMs) / 1000.0);
    std::printf("rss_after_warm_up_mb: %.1f\n", rss.empty() ? 0.0 : rss.front());
    std::printf("rss_end_mb: %.1f\n", rss.empty() ? 0.0 : rss.back());
    std::printf("peak_rss_mb: %.1f\n", bench::megabytes(test::peakResidentBytes()));
    std::printf("rss_growth_mb_per_hour: %.2f\n", slopeOf(hours, rss));
    // Counted while scope, the panels and the servers are still alive, so their sockets and
    // threads are included.
    std::printf("open_fds_end: %lld\n", static_cast<long long>(entriesIn("/proc/self/fd")));
    std::printf("threads_end: %lld\n", static_cast<long long>(entriesIn("/proc/self/task")));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the host program does, so the figures are the program's.
    limitAllocatorArenas();
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes a run of one minute.
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int status = soak(minutes, argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("bpgsc"));
    // soak() has returned, so its players and app state are already destroyed. The inner limit of
    // 5 s is shorter than the 10 s around it, so the wait can end by itself first.
    test::runTask(MpvCore::waitUntilNoCores(seconds(5)), seconds(10));
    return status;
}
