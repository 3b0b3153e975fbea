// Friends' channel shares matched against one large playlist: 60 shares (50 naming channels the
// playlist has, 10 naming none) resolved against the search index of 50,000
// channels served by the stand-in panel, first with no saved answers, then again with them.
// Prints "name: value" lines.

#include "bench_app.h"
#include "bench_panel.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/xtream_api.h"
#include "state/friends_state.h"
#include "state/search/search_index_build.h"
#include "state/state_spine.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kChannels = 50'000;
constexpr int kMatchingShares = 50;
constexpr int kUnmatchedShares = 10;
constexpr int kCategories = 200;

// Titles as a friend's playlist names them: half with a country tag and without the quality,
// half as this playlist names them.
QList<ShareChannelRecord> benchShareRecords()
{
    QList<ShareChannelRecord> records;
    for (int i = 0; i < kMatchingShares; ++i) {
        int index = (i * 997 + 11) % kChannels;
        // The panel's "Adult" categories stay out of every search while adult content is hidden.
        if (test::XtreamCatalogue::categoryOf(index, kCategories) % 8 == 6)
            ++index;
        const QString name = test::XtreamCatalogue::liveName(index);
        const QString title = i % 2 ? name : QStringLiteral("UK: ") + name.chopped(3);
        records.append({title, test::XtreamCatalogue::liveStreamId(index), QStringLiteral("Friend %1").arg(i % 5)});
    }
    for (int i = 0; i < kUnmatchedShares; ++i)
        records.append({QStringLiteral("Nowhere Network %1").arg(i), std::nullopt, QStringLiteral("Friend %1").arg(i % 5)});
    return records;
}

int resolvedCount(const QList<ShareChannelPair> &pairs)
{
    int n = 0;
    for (const ShareChannelPair &pair : pairs)
        n += isUnresolvedShareId(pair.channel.streamId()) ? 0 : 1;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchHome home;

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.movies = 10;
    catalogue.series = 10;
    catalogue.liveChannels = kChannels;
    catalogue.liveCategories = kCategories;
    panel.setCatalogue(catalogue);

    ProviderContainer c(home.overrides());
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    bench::addPanelPlaylist(*db, home.secure, panel);
    auto [api, repo] = bench::panelContent(*c.read(playlistRepositoryProvider), db);
    if (!repo)
        return 1;
    try {
        test::runTask(buildSearchIndex(db, repo, QStringLiteral("p"), {}, SearchIndexBuildEnv{}), minutes(10));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "index build failed: %s\n", e.what());
        return 1;
    }

    // The searches ask the active playlist's catalogue: wait until the playlist list has it.
    QElapsedTimer settling;
    settling.start();
    while (activePlaylistIdOf(c.read(activePlaylistProvider)).isEmpty() && settling.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const QList<ShareChannelRecord> records = benchShareRecords();
    ShareResolveCounts cold;
    QElapsedTimer coldTimer;
    coldTimer.start();
    const QList<ShareChannelPair> first = test::runTask(resolveShareChannels(c, QStringLiteral("p"), records, &cold), minutes(5));
    const double coldMs = double(coldTimer.nsecsElapsed()) / 1e6;

    ShareResolveCounts warm;
    QElapsedTimer warmTimer;
    warmTimer.start();
    const QList<ShareChannelPair> again = test::runTask(resolveShareChannels(c, QStringLiteral("p"), records, &warm), minutes(5));
    const double warmMs = double(warmTimer.nsecsElapsed()) / 1e6;

    std::printf("shares: %lld\n", static_cast<long long>(records.size()));
    std::printf("index_channels: %d\n", kChannels);
    std::printf("matched: %d\n", resolvedCount(first));
    std::printf("searches_cold: %d\n", cold.searches);
    std::printf("searches_warm: %d\n", warm.searches);
    std::printf("from_cache_warm: %d\n", warm.fromCache);
    std::printf("cold_ms: %.1f\n", coldMs);
    std::printf("warm_ms: %.2f\n", warmMs);
    const bool sound = resolvedCount(first) == kMatchingShares && warm.searches == 0 && warm.fromCache == int(records.size()) && resolvedCount(again) == kMatchingShares;
    if (!sound)
        std::fprintf(stderr, "unexpected resolution: %d matched cold, %d warm\n", resolvedCount(first), resolvedCount(again));
    return sound ? 0 : 1;
}
