// The home's top ten over a large home: 4,000 films and 10,000 series in the home's lists,
// 100,000 films in the search index of a fresh database file, and 30 trending titles from the
// maker-service stand-in of which 18 are placed by key and 12 miss and are searched for (each
// through its index queries and the catalogue search). Each run invalidates the film list and
// times top10Provider from that read to its settled list. Prints "name: value" lines;
// bench/home_first_paint.py reports top10_ms from it.

#include "bench_app.h"
#include "bench_stats.h"
#include "core/crash/maker_service_base.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "state/home/home_feeds.h"
#include "features/home/trending_top_ten.h"
#include "state/active_content.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kFilms = 4'000;
constexpr int kSeries = 10'000;
constexpr int kIndexRows = 100'000;
constexpr int kPlaced = 18;
constexpr int kMisses = 12;
constexpr int kRuns = 9;
constexpr int kInsertBatch = 5'000;

const char *const kWords[] = {"Night", "River", "Stone", "Glass", "Winter", "Harbor", "Signal", "Echo", "Ember", "Atlas"};
constexpr int kWordCount = int(std::size(kWords));

// Title n: two words and a number, so every title is its own, with a year.
QString titleOf(int n)
{
    return QStringLiteral("%1 %2 %3 (%4)")
        .arg(QString::fromLatin1(kWords[n % kWordCount]), QString::fromLatin1(kWords[(n / kWordCount) % kWordCount]))
        .arg(n)
        .arg(1970 + n % 50);
}

Movie filmOf(int n)
{
    MovieFields fields;
    fields.streamId = QString::number(n);
    fields.name = QStringLiteral("EN - ") + titleOf(n);
    fields.streamIcon = QStringLiteral("http://img.example/m%1.jpg").arg(n);
    fields.playlistId = QStringLiteral("p");
    return Movie(fields);
}

Series seriesOf(int n)
{
    SeriesFields fields;
    fields.seriesId = QString::number(n);
    fields.name = titleOf(1'000'000 + n);
    fields.cover = QStringLiteral("http://img.example/s%1.jpg").arg(n);
    fields.playlistId = QStringLiteral("p");
    return Series(fields);
}

SearchIndexRow indexRowOf(int n)
{
    const QString id = QString::number(500'000 + n);
    const QString name = titleOf(500'000 + n);
    const QJsonObject summary{{QStringLiteral("stream_id"), id},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("category_id"), QString::number(1 + n % 400)},
                              {QStringLiteral("stream_icon"), QStringLiteral("http://img.example/i%1.jpg").arg(id)}};
    return SearchIndexRow{QStringLiteral("p"), 1, id, name.toLower(), QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchHome home;
    test::MakerServiceStandIn service;
    setMakerServiceBase(service.base());

    QList<Movie> films;
    for (int n = 0; n < kFilms; ++n)
        films.append(filmOf(n));
    QList<Series> series;
    for (int n = 0; n < kSeries; ++n)
        series.append(seriesOf(n));

    // Placed titles spread over the film list; the misses name titles only the index holds, a
    // few of them none at all.
    QJsonArray titles;
    for (int i = 0; i < kPlaced; ++i)
        titles.append(QJsonObject{{QStringLiteral("title"), titleOf(i * (kFilms / kPlaced))}});
    for (int i = 0; i < kMisses; ++i)
        titles.append(QJsonObject{{QStringLiteral("title"), i % 4 == 3 ? QStringLiteral("Nowhere Title %1 (2001)").arg(i)
                                                                       : titleOf(500'000 + i * (kIndexRows / kMisses))}});
    service.setAnswer(QStringLiteral("top10"), {{QStringLiteral("titles"), titles}});

    ProviderContainer c(home.overrides({
        adultCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
        // A copy each time: co_return moves from an lvalue.
        allMoviesProvider.overrideWith([&films](Ref) -> QCoro::Task<QList<Movie>> {
            QList<Movie> copy = films;
            co_return copy;
        }),
        allSeriesProvider.overrideWith([&series](Ref) -> QCoro::Task<QList<Series>> {
            QList<Series> copy = series;
            co_return copy;
        }),
    }));
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    PlaylistsCompanion playlist;
    playlist.id = QStringLiteral("p");
    playlist.name = QStringLiteral("p");
    playlist.type = QStringLiteral("xtream");
    playlist.serverUrl = OptText(QStringLiteral("http://127.0.0.1:1"));
    playlist.isActive = true;
    playlist.createdAt = 0;
    playlist.position = 0;
    test::runTask(db->upsertPlaylist(playlist));

    QList<SearchIndexRow> batch;
    for (int n = 0; n < kIndexRows; ++n) {
        batch.append(indexRowOf(n));
        if (batch.size() >= kInsertBatch || n == kIndexRows - 1) {
            test::runTask(db->searchIndexInsert(batch), minutes(5));
            batch.clear();
        }
    }
    QElapsedTimer settling;
    settling.start();
    while (activePlaylistIdOf(c.read(activePlaylistProvider)).isEmpty() && settling.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    ProviderSubscription keep = c.listen(top10Provider, [](const AsyncValue<QList<TrendingItem>> *, const AsyncValue<QList<TrendingItem>> &) {});
    std::vector<double> runs;
    qsizetype entries = 0;
    for (int run = 0; run < kRuns; ++run) {
        c.invalidate(allMoviesProvider);
        QElapsedTimer t;
        t.start();
        bool settled = false;
        while (t.elapsed() < 60'000) {
            const AsyncValue<QList<TrendingItem>> v = c.read(top10Provider);
            if (!v.isLoading() && v.hasValue()) {
                entries = v.valueOrNull()->size();
                settled = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (!settled) {
            std::fprintf(stderr, "top10Provider did not settle\n");
            return 1;
        }
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("films: %d\nseries: %d\nindex_rows: %d\nmisses: %d\nentries: %lld\n", kFilms, kSeries, kIndexRows, kMisses,
                static_cast<long long>(entries));
    std::printf("top10_ms: %.1f\n", bench::medianOf(runs));
    std::printf("top10_max_ms: %.1f\n", *std::max_element(runs.begin(), runs.end()));
    c.dispose();
    test::runTask(db->closeOnce());
    setMakerServiceBase(QUrl());
    return 0;
}
