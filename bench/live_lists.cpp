// The Live tab's lists over a large playlist: what the display stage of the whole list and of
// one category costs once the provider's list is in memory, the recents merge and the adult
// filter. The playlist (50,000 channels in 500 categories) is served by the stand-in panel, so
// the lists run over the real repository, database and preferences. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_panel.h"
#include "bench_stats.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "state/active_content.h"
#include "state/category_order.h"
#include "state/cross_device_history.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

// With 500 categories this makes 100 channels to a category, the size that one category's timing
// covers.
constexpr int kChannels = 50'000;
constexpr int kCategories = 500;
constexpr int kHidden = 2'000;
constexpr int kCategoryRuns = 50;
constexpr int kAllRuns = 15;
constexpr int kRecentRuns = 30;
constexpr int kLocalRows = 100;
constexpr int kRemoteRows = 200;

// Source of the other devices' rows. The override of crossDeviceHistoryProvider in main watches
// it, so setting a new list here changes the remote history without any network.
const SettableProvider<QList<RemoteHistoryRow>> benchRemoteRows =
    SettableProvider<QList<RemoteHistoryRow>>(QList<RemoteHistoryRow>{}).named("benchRemoteRows");


// True once a load has ended, in a value or in an error. A holder still loading does not count,
// even if it has an older value. Callers that need data must also check that the list is not
// empty.
template<typename T>
bool settledNow(ProviderContainer &c, const AsyncProvider<T> &p)
{
    const auto v = c.read(p);
    return !v.isLoading() && (v.hasValue() || v.hasError());
}

// Rebuilds the holder and times it until its new value is there.
template<typename T>
double timedRebuildMs(ProviderContainer &c, const AsyncProvider<T> &p)
{
    QElapsedTimer timer;
    timer.start();
    // Invalidated inside the timed span, so the figure runs from the request to the settled value,
    // including the event loop turns in between.
    c.invalidate(p);
    test::waitUntil([&] { return settledNow(c, p); }, seconds(60));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the containers so that it outlives them: both are built from its overrides,
    // and the second has to find what the first one stored.
    bench::BenchHome home;

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.liveCategories = kCategories;
    catalogue.liveChannels = kChannels;
    panel.setCatalogue(catalogue);

    // 2,000 hidden channels of the playlist and the categories in a saved order (reversed).
    QStringList hidden;
    // The stride is 50,000 / 2,000 = 25, so channels 0, 25, 50 and so on up to 49,975 are hidden,
    // spread over the whole list.
    for (int i = 0; i < kHidden; ++i)
        hidden.append(test::XtreamCatalogue::liveStreamId(i * (kChannels / kHidden)));
    // Written before any container exists, so the lists' first build already sees the hidden set
    // and the category order.
    home.prefs.setStringList(hiddenSetKey(hiddenChannelsKey, QStringLiteral("p")), hidden);
    QJsonArray order;
    for (int i = kCategories - 1; i >= 0; --i)
        order.append(test::XtreamCatalogue::liveCategoryId(i));
    home.prefs.setString(categoryOrderKey(CatOrderKind::live), QString::fromUtf8(QJsonDocument(order).toJson(QJsonDocument::Compact)));

    const auto makeContainer = [&] {
        return std::make_unique<ProviderContainer>(home.overrides({
            crossDeviceHistoryProvider.overrideWith(
                [](Ref ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return ref.watch(benchRemoteRows); }),
        }));
    };
    // Held by pointer because the last measurement destroys this container and builds a second one
    // over the same home.
    auto owned = makeContainer();
    ProviderContainer &c = *owned;
    AppDatabase &db = *c.read(appDatabaseProvider);
    bench::addPanelPlaylist(db, home.secure, panel);

    // Saved channel orders (reversed) of the categories that are timed.
    for (int k = 0; k < kCategoryRuns; ++k) {
        QStringList ids;
        // Takes channel i as a member of category i mod 500. For k = 3 the ids run 49,503, 49,003
        // and so on down to 3: 100 ids, last channel first.
        for (int i = kChannels - kCategories + k; i >= 0; i -= kCategories)
            ids.append(test::XtreamCatalogue::liveStreamId(i));
        test::runTask(db.writeChannelOrder(QStringLiteral("p"), QStringLiteral("live"), test::XtreamCatalogue::liveCategoryId(k), ids));
    }

    // Warm: the whole list and the categories come from the panel once.
    test::waitUntil([&] {
        // Three checks: the provider is no longer loading, it has a value, and the pointer in that
        // value is not null.
        const auto repo = c.read(contentRepoForActivePlaylistProvider);
        return !repo.isLoading() && repo.valueOrNull() && *repo.valueOrNull();
    }, seconds(30));
    const auto all = liveChannelsProvider(QString());
    // An error also counts as settled, so the emptiness check is what turns a failed load into
    // exit code 1 instead of timings over nothing.
    if (!test::waitUntil([&] { return settledNow(c, all) && settledNow(c, allLiveCategoriesProvider); }, seconds(120))
        || c.read(all).valueOr({}).isEmpty()) {
        std::fprintf(stderr, "the whole list did not load: %s\n", qPrintable(c.read(all).errorText()));
        return 1;
    }
    test::waitUntil([&] { return settledNow(c, all); }, seconds(60));
    const qsizetype shown = c.read(all).valueOr({}).size();

    std::vector<double> allRuns;
    for (int i = 0; i < kAllRuns; ++i)
        allRuns.push_back(timedRebuildMs(c, all));

    std::vector<double> categoryRuns;
    for (int k = 0; k < kCategoryRuns; ++k) {
        const auto one = liveChannelsProvider(test::XtreamCatalogue::liveCategoryId(k));
        // The category's first load happens here, untimed; only the rebuild after it is measured.
        // Each category gives one sample, so the median is over 50 categories.
        test::waitUntil([&] { return settledNow(c, one); }, seconds(60));
        categoryRuns.push_back(timedRebuildMs(c, one));
    }

    // Recents: 100 local viewings, then 200 of other devices merged in.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Row i is channel 7i + 1, watched i minutes ago: row 0 is the newest, row 99 is channel 694.
    // These times are in milliseconds.
    for (int i = 0; i < kLocalRows; ++i)
        test::runTask(db.upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                        .contentId = test::XtreamCatalogue::liveStreamId(i * 7 + 1), .playlistId = QStringLiteral("p"),
                                        .watchedAt = now - i * 60'000, .title = QStringLiteral("Watched")}));
    // The local viewings alone must fill the list to its limit before remote rows are added.
    test::waitUntil([&] {
        const auto v = c.read(recentlyWatchedChannelsProvider);
        return !v.isLoading() && v.valueOr({}).size() == recentChannelsLimit;
    }, seconds(60));
    std::vector<double> recentRuns;
    for (int run = 0; run < kRecentRuns; ++run) {
        QList<RemoteHistoryRow> remote;
        // Ids and times shift with the run, so every run merges different rows: run 0 has channels
        // 0, 11, 22, run 1 has 1, 12, 23. Unlike the local rows, watchedAt is in seconds here,
        // hence now / 1000.
        for (int i = 0; i < kRemoteRows; ++i)
            remote.append(RemoteHistoryRow{.contentType = QStringLiteral("channel"),
                                           .contentId = test::XtreamCatalogue::liveStreamId(i * 11 + run),
                                           .playlistId = QStringLiteral("p"), .watchedAt = now / 1000 - i * 30 + run,
                                           .title = QStringLiteral("Elsewhere")});
        c.set(benchRemoteRows, remote);
        // Waits outside the timer until the override's task has delivered the new rows, so that
        // the figure covers only the read below.
        test::waitUntil([&] { return settledNow(c, crossDeviceHistoryProvider); });
        QElapsedTimer timer;
        timer.start();
        const auto merged = c.read(recentlyWatchedChannelsProvider);
        recentRuns.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Goes to stderr, leaving the figures on stdout intact; the run's time still counts.
        if (merged.valueOr({}).size() != recentChannelsLimit)
            std::fprintf(stderr, "recents: %lld channels\n", static_cast<long long>(merged.valueOr({}).size()));
    }

    // The adult filter over the raw list, strict, with 50 adult categories.
    const QList<LiveChannel> raw = c.read(allChannelsForCategoryProvider(QString())).valueOr({});
    // Categories 0, 10, 20 up to 490, a tenth of them all.
    QSet<QString> adultIds;
    for (int k = 0; k < 50; ++k)
        adultIds.insert(test::XtreamCatalogue::liveCategoryId(k * 10));
    std::vector<double> adultRuns;
    qsizetype kept = 0;
    for (int run = 0; run < 9; ++run) {
        QElapsedTimer timer;
        timer.start();
        kept = filterAdultChannels(raw, AdultVisibility::hidden, adultIds, true).size();
        adultRuns.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // A new container reads the stored whole list back (decoded and mapped off the UI thread):
    // the UI loop's longest gap between the ticks of a 1 ms timer meanwhile.
    const int requestsBefore = panel.requestCount(QStringLiteral("get_live_streams"));
    // From here `c` must not be used: the reset destroys the container it refers to. The spin lets
    // pending teardown work run before the next container opens the same home.
    c.dispose();
    owned.reset();
    test::spin(100);
    owned = makeContainer();
    ProviderContainer &fresh = *owned;
    bench::UiStallMeter stall(1);
    QElapsedTimer storedRead;
    storedRead.start();
    stall.start();
    const auto allAgain = liveChannelsProvider(QString());
    // An empty list does not end the wait, even when settled, so the time runs until channels are
    // really there.
    test::waitUntil([&] { return settledNow(fresh, allAgain) && !fresh.read(allAgain).valueOr({}).isEmpty(); }, seconds(120));
    stall.stop();
    const double storedReadMs = double(storedRead.nsecsElapsed()) / 1e6;
    const int storedReadRequests = panel.requestCount(QStringLiteral("get_live_streams")) - requestsBefore;

    std::printf("channels: %lld (shown in All: %lld)\n", static_cast<long long>(raw.size()), static_cast<long long>(shown));
    std::printf("all_list_ms: %.2f\n", bench::medianOf(allRuns));
    std::printf("category_list_ms: %.2f\n", bench::medianOf(categoryRuns));
    std::printf("recents_merge_ms: %.2f\n", bench::medianOf(recentRuns));
    std::printf("adult_filter_ms: %.2f (kept %lld)\n", bench::medianOf(adultRuns), static_cast<long long>(kept));
    std::printf("stored_read_ms: %.0f (%d requests)\n", storedReadMs, storedReadRequests);
    std::printf("stored_read_ui_stall_max_ms: %.1f\n", stall.maxMs());
    // Disposed while the application and home still exist, with a last spin for work that still
    // needs the event loop.
    fresh.dispose();
    test::spin(100);
    return 0;
}
