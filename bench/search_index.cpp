// The search index of one large playlist: 150,000 films, 50,000 series and 20,000 channels
// served by the stand-in panel, built through the real repository into a fresh database file,
// with the UI loop's longest stall measured while the build runs. Also times the title
// normaliser per title. Prints "name: value" lines.

#include "bench_panel.h"
#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "core/text/title_match.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/xtream_api.h"
#include "data/sync_signal.h"
#include "features/search/search_index_build.h"
#include "state/active_content.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kFilms = 150'000;
constexpr int kSeries = 50'000;
constexpr int kChannels = 20'000;
constexpr int kNormaliseTitles = 200'000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SyncSignal sync;
    PreferencesStore prefs(dir.filePath(QStringLiteral("prefs.json")));
    SecureStore secure(std::make_unique<MemorySecureBackend>());

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.movies = kFilms;
    catalogue.vodCategories = 300;
    catalogue.series = kSeries;
    catalogue.seriesCategories = 150;
    catalogue.liveChannels = kChannels;
    catalogue.liveCategories = 200;
    panel.setCatalogue(catalogue);

    AppDatabaseOptions dbOptions;
    dbOptions.directory = dir.path();
    dbOptions.syncSignal = &sync;
    PlaylistRepositoryOptions playlists;
    playlists.preferences = &prefs;
    FakeClock wall{QDateTime::currentMSecsSinceEpoch()};
    ProviderContainer c({
        appDatabaseOptionsProvider.overrideWithValue(dbOptions),
        secureStorageProvider.overrideWithValue(&secure),
        playlistRepositoryOptionsProvider.overrideWithValue(playlists),
        preferencesStoreProvider.overrideWithValue(&prefs),
        healthClockProvider.overrideWithValue(static_cast<Clock *>(&wall)),
    });
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    bench::addPanelPlaylist(*db, secure, panel);

    const std::optional<Playlist> playlist = test::runTask(db->playlistById(QStringLiteral("p")));
    const std::shared_ptr<XtreamApi> api = test::runTask(c.read(playlistRepositoryProvider)->buildXtreamApi(*playlist));
    if (!api) {
        std::fprintf(stderr, "no panel client\n");
        return 1;
    }
    auto repo = std::make_shared<ContentRepository>(api, *db, QStringLiteral("p"));

    // The UI loop's longest gap between 5 ms ticks while the build runs.
    bench::UiStallMeter ticker(5);

    SearchIndexBuildEnv env; // the process clock; free space unknown, as on this desktop
    QElapsedTimer build;
    build.start();
    ticker.start();
    bool failed = false;
    try {
        test::runTask(buildSearchIndex(db, repo, QStringLiteral("p"), {}, env), minutes(10));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "build failed: %s\n", e.what());
        failed = true;
    }
    ticker.stop();
    const double buildSeconds = double(build.nsecsElapsed()) / 1e9;
    if (failed)
        return 1;
    const qint64 rows = test::runTask(db->searchIndexCount(QStringLiteral("p")));
    test::runTask(db->close());
    repo.reset();
    api->dispose();

    // What the title normaliser costs per catalogue name.
    QStringList titles;
    titles.reserve(kNormaliseTitles);
    for (int i = 0; i < kNormaliseTitles; ++i)
        titles.append(i % 2 ? test::XtreamCatalogue::movieName(i) : test::XtreamCatalogue::seriesName(i));
    QElapsedTimer normalising;
    normalising.start();
    qsizetype sink = 0;
    for (const QString &title : titles)
        sink += plainSearchTitle(title).size();
    const double normaliseNs = double(normalising.nsecsElapsed()) / kNormaliseTitles;

    std::printf("build_seconds: %.2f\n", buildSeconds);
    std::printf("rows: %lld\n", static_cast<long long>(rows));
    std::printf("peak_rss_mb: %.1f\n", double(test::peakResidentBytes()) / 1'048'576.0);
    std::printf("db_mb: %.1f\n", double(QFileInfo(db->filePath()).size()) / 1'048'576.0);
    std::printf("ui_stall_max_ms: %.1f\n", ticker.maxMs());
    // Typed through searchResultsProvider once the answering holders are merged.
    std::printf("keystroke_p50_ms: n/a\nkeystroke_p95_ms: n/a\nkeystroke_max_ms: n/a\n");
    std::printf("normalise_ns_per_title: %.0f\n", normaliseNs);
    // Matching 20,000 channels, likewise once the answering holders are merged.
    std::printf("match_channels_ms: n/a\n");
    return sink > 0 ? 0 : 1;
}
