// The second-channel picker over another playlist of 50,000 channels in 500 categories, served
// by the stand-in panel: the catalogue's fetch and decode, the adult and hidden filters with the
// groups, and one keystroke's filtering of the channel sheet. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_panel.h"
#include "bench_stats.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "features/player/second_channel_picker.h"
#include "state/active_content.h"
#include "state/live/other_playlist_catalogue.h"
#include "state/state_spine.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

// Each stage feeds the next: the catalogue from the last fetch goes through the filters, and the
// channels and groups left by the last filter run fill the sheet that is then searched. Every
// stage is repeated and each pass timed on its own, so the figures printed at the end are medians,
// plus the worst keystroke. A fetch that returns the wrong number of channels ends the run with
// exit code 1 before anything is filtered.
constexpr int kChannels = 50'000;
constexpr int kCategories = 500;
constexpr int kHidden = 2'000;
constexpr int kFetchRuns = 5;
constexpr int kFilterRuns = 9;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the container, which takes its overrides from it, so it is destroyed after
    // the container.
    bench::BenchHome home;

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.liveCategories = kCategories;
    catalogue.liveChannels = kChannels;
    panel.setCatalogue(catalogue);

    ProviderContainer c(home.overrides());
    AppDatabase &db = *c.read(appDatabaseProvider);
    const QString id = QStringLiteral("q");
    bench::addPanelPlaylist(db, home.secure, panel, id);
    // A list still loading, or one without a value, doesn't count: the wait goes on until exactly
    // the one playlist added above is there.
    test::waitUntil([&] {
        const auto v = c.read(playlistsProvider);
        return !v.isLoading() && v.valueOr({}).size() == 1;
    }, seconds(30));

    // Fetch and decode: the stream list and the categories, from the first request to the value.
    std::vector<double> fetchRuns;
    OtherPlaylistCatalogue fetched;
    for (int run = 0; run < kFetchRuns; ++run) {
        // Dropping the provider's value makes each run fetch again instead of timing a value
        // already held; this happens before the timer starts.
        c.invalidate(otherPlaylistCatalogueProvider(id));
        QElapsedTimer timer;
        timer.start();
        fetched = test::runTask(c.read(otherPlaylistCatalogueProvider(id).future()), seconds(120));
        fetchRuns.push_back(msSince(timer));
    }
    if (fetched.channels.size() != kChannels) {
        std::fprintf(stderr, "the catalogue has %lld channels\n", static_cast<long long>(fetched.channels.size()));
        return 1;
    }

    // Adult content hidden, 2,000 hidden channels and 10 hidden categories on the playlist.
    HiddenByPlaylist hiddenChannels;
    HiddenByPlaylist hiddenCategories;
    // The stride is 50,000 / 2,000 = 25, so indexes 0, 25, 50 up to 49,975 are hidden, spread
    // evenly over the list.
    for (int i = 0; i < kHidden; ++i)
        hiddenChannels.byPlaylist[id].insert(test::XtreamCatalogue::liveStreamId(i * (kChannels / kHidden)));
    // Steps of 50 give categories 0, 50 up to 450, all inside the 500.
    for (int k = 0; k < 10; ++k)
        hiddenCategories.byPlaylist[id].insert(test::XtreamCatalogue::liveCategoryId(k * 50));
    std::vector<double> filterRuns;
    OtherPlaylistCatalogue shown;
    QList<ChannelGroup> groups;
    for (int run = 0; run < kFilterRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Each run starts from the untouched fetched lists. The hidden filter works on what the
        // adult filter left, and the groups are built last, from the surviving channels and
        // categories.
        const OtherPlaylistCatalogue safe = adultSafeOtherCatalogue(fetched.channels, fetched.categories, AdultVisibility::hidden, false);
        shown = hiddenSafeOtherCatalogue(safe.channels, safe.categories, id, hiddenCategories, hiddenChannels);
        groups = groupsFromCategories(shown.channels, shown.categories);
        filterRuns.push_back(msSince(timer));
    }

    // One keystroke: the search text grows a letter at a time over the whole list, then shrinks.
    SecondChannelPickerController sheet(shown.channels, QStringLiteral("Bench"), groups, QString());
    const QString query = test::XtreamCatalogue::liveName(12'345).toLower();
    QStringList typed;
    // For a text "abc" the two loops give a, ab, abc, ab, a and the empty text, so the next round
    // starts from an empty search again.
    for (qsizetype n = 1; n <= query.size(); ++n)
        typed.append(query.left(n));
    for (qsizetype n = query.size() - 1; n >= 0; --n)
        typed.append(query.left(n));
    std::vector<double> keystrokeRuns;
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : typed) {
            QElapsedTimer timer;
            timer.start();
            sheet.setSearch(text);
            keystrokeRuns.push_back(msSince(timer));
        }
    }

    std::printf("channels: %lld\n", static_cast<long long>(fetched.channels.size()));
    std::printf("categories: %lld\n", static_cast<long long>(fetched.categories.size()));
    std::printf("shown_channels: %lld\n", static_cast<long long>(shown.channels.size()));
    std::printf("groups: %lld\n", static_cast<long long>(groups.size()));
    std::printf("catalogue_ms: %.1f\n", bench::medianOf(fetchRuns));
    std::printf("filter_group_ms: %.1f\n", bench::medianOf(filterRuns));
    std::printf("search_keystroke_ms: %.2f\n", bench::medianOf(keystrokeRuns));
    // The maximum is over single keystrokes, so one slow step shows here even when the median
    // hides it.
    std::printf("search_keystroke_max_ms: %.2f\n", *std::max_element(keystrokeRuns.begin(), keystrokeRuns.end()));
    // Disposed while the panel, home and application still exist; the loop then gets 100 ms before
    // they are destroyed.
    c.dispose();
    test::spin(100);
    return 0;
}
