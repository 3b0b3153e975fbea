// The catalogue statistics' film and series walks over a large playlist: 100,000 films in 400
// categories and 30,000 series in 150, served in process by the stand-in panel, so each walk
// goes through the real repository, governor and database. Each sweep runs to its end, once
// from the provider and once more from the content cache. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_panel.h"
#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/sources/provider_guard.h"
#include "state/catalog/catalogue_state.h"
#include "state/catalog/catalogue_statistics.h"
#include "state/active_content.h"
#include "state/state_spine.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kFilms = 100'000;
constexpr int kFilmCategories = 400;
constexpr int kSeries = 30'000;
constexpr int kSeriesCategories = 150;

// The governor's and the statistics' clock, a thousand times faster than real time: the 3 s
// between background starts, the walkers' hourly allowance and the resume timer keep their
// proportions but a walk of 400 categories does not take 20 minutes.
class BenchFastClock final : public Clock
{
public:
    static constexpr int factor = 1000;
    std::int64_t monotonicMicros() const override { return m_origin + (systemClock().monotonicMicros() - m_origin) * factor; }
    std::int64_t nowMs() const override { return m_wallOrigin + (systemClock().monotonicMicros() - m_origin) * factor / 1000; }
    QCoro::Task<void> sleep(microseconds delay) override
    {
        auto sleeping = systemClock().sleep(delay / factor);
        co_await std::move(sleeping);
    }

private:
    std::int64_t m_origin = systemClock().monotonicMicros();
    std::int64_t m_wallOrigin = QDateTime::currentMSecsSinceEpoch();
};

struct WalkRun
{
    double seconds = 0;
    int writes = 0;
    qint64 total = 0;
};

// Watches the statistics until they are complete; counts the stored rows' changes on the way.
WalkRun runSweep(ProviderContainer &c, const Provider<AsyncValue<CatalogueStats>> &stats, const QString &kind, qint64 expected)
{
    AppDatabase &db = *c.read(appDatabaseProvider);
    const QString progressKey = catalogueProgressKey(QStringLiteral("p"), kind);
    const QString resultKey = catalogueStatsKey(QStringLiteral("p"), kind);
    WalkRun run;
    QString lastProgress;
    QString lastResult;
    QElapsedTimer timer;
    timer.start();
    ViewRef view(c);
    view.bind([&] { view.watch(stats); });
    test::waitUntil([&] {
        const std::optional<QString> progress = test::runTask(db.getCache(progressKey, hours(1)));
        if (progress && !progress->isEmpty() && *progress != lastProgress) {
            lastProgress = *progress;
            ++run.writes;
        }
        const std::optional<QString> result = test::runTask(db.getCache(resultKey, hours(1)));
        if (result && !result->isEmpty() && *result != lastResult) {
            lastResult = *result;
            ++run.writes;
        }
        const AsyncValue<CatalogueStats> v = c.read(stats);
        const CatalogueStats *s = v.valueOrNull();
        if (s && s->complete && s->counted == s->categories.size() && !s->categories.isEmpty())
            run.total = s->total;
        return run.total > 0;
    }, minutes(30));
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    if (run.total != expected)
        std::fprintf(stderr, "%s: counted %lld, expected %lld\n", qPrintable(kind), static_cast<long long>(run.total),
                     static_cast<long long>(expected));
    return run;
}

void forgetCounts(ProviderContainer &c)
{
    AppDatabase &db = *c.read(appDatabaseProvider);
    for (const QString &kind : {catalogueKindMovie, catalogueKindSeries}) {
        test::runTask(db.putCache(catalogueStatsKey(QStringLiteral("p"), kind), QString()));
        test::runTask(db.putCache(catalogueProgressKey(QStringLiteral("p"), kind), QString()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchHome home;
    BenchFastClock fast;
    ProviderGuard::useClock(fast);

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.vodCategories = kFilmCategories;
    catalogue.movies = kFilms;
    catalogue.seriesCategories = kSeriesCategories;
    catalogue.series = kSeries;
    panel.setCatalogue(catalogue);

    const auto makeContainer = [&] {
        return std::make_unique<ProviderContainer>(home.overrides({
            catalogueStatsClockProvider.overrideWithValue(static_cast<Clock *>(&fast)),
        }));
    };
    auto container = makeContainer();
    {
        AppDatabase &db = *container->read(appDatabaseProvider);
        bench::addPanelPlaylist(db, home.secure, panel);
    }

    // The longest gap between the ticks of a 10 ms timer on the UI thread.
    bench::UiStallMeter ui(10);
    ui.start();

    const WalkRun filmsCold = runSweep(*container, movieCatalogueStatsProvider, catalogueKindMovie, kFilms);
    const WalkRun seriesCold = runSweep(*container, seriesCatalogueStatsProvider, catalogueKindSeries, kSeries);
    const int requestsCold = panel.requestCount(QStringLiteral("get_vod_streams")) + panel.requestCount(QStringLiteral("get_series"));

    // Again from the content cache: a new container has nothing in memory, and the counts are
    // forgotten so that every category is counted once more.
    forgetCounts(*container);
    container->dispose();
    container.reset();
    test::spin(300);
    container = makeContainer();
    const WalkRun filmsWarm = runSweep(*container, movieCatalogueStatsProvider, catalogueKindMovie, kFilms);
    const WalkRun seriesWarm = runSweep(*container, seriesCatalogueStatsProvider, catalogueKindSeries, kSeries);
    const int requestsWarm =
        panel.requestCount(QStringLiteral("get_vod_streams")) + panel.requestCount(QStringLiteral("get_series")) - requestsCold;

    // The capped all-films list over the warm content cache (30 categories, at most 10,000).
    QElapsedTimer capped;
    capped.start();
    qsizetype cappedCount = -1;
    {
        const auto allFilms = moviesForCategoryProvider(std::optional<QString>());
        ViewRef view(*container);
        view.bind([&] { view.watch(allFilms); });
        test::waitUntil([&] {
            const AsyncValue<QList<Movie>> v = container->read(allFilms);
            if (const QList<Movie> *list = v.valueOrNull(); list && !v.isLoading())
                cappedCount = list->size();
            return cappedCount >= 0;
        }, minutes(10));
    }
    const double cappedMs = double(capped.nsecsElapsed()) / 1e6;
    ui.stop();

    std::printf("films_walk_cold_s: %.2f\n", filmsCold.seconds);
    std::printf("films_walk_warm_s: %.2f\n", filmsWarm.seconds);
    std::printf("series_walk_cold_s: %.2f\n", seriesCold.seconds);
    std::printf("series_walk_warm_s: %.2f\n", seriesWarm.seconds);
    std::printf("cache_writes: %d films, %d series (warm walks)\n", filmsWarm.writes, seriesWarm.writes);
    std::printf("cache_writes_cold: %d films, %d series\n", filmsCold.writes, seriesCold.writes);
    std::printf("capped_all_films_ms: %.0f (%lld films)\n", cappedMs, static_cast<long long>(cappedCount));
    std::printf("ui_stall_max_ms: %.1f\n", ui.maxMs());
    std::printf("peak_rss_mb: %.1f\n", double(test::peakResidentBytes()) / (1024.0 * 1024.0));
    std::printf("provider_requests: %d cold, %d warm\n", requestsCold, requestsWarm);

    container->dispose();
    container.reset();
    test::spin(300);
    ProviderGuard::useClock(systemClock());
    return 0;
}
