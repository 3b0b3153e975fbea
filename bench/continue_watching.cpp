// Continue watching and recently watched over a large home: 40 local history rows (films and
// episodes of the active playlist, a few of another playlist, some without a category) in a
// fresh database file, 200 rows of other devices (films and episodes, a fifth without a category
// and found in the search index, a tenth of a playlist this device lacks), and 4,000 films and
// 10,000 series in the home's lists. Each run invalidates one list and times it from that read
// to its settled value; the first run, which reads the search index for the unfiled rows, is
// printed apart. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_stats.h"
#include "core/reactive/provider_container.h"
#include "features/home/hero_slides.h"
#include "data/database/app_database.h"
#include "state/active_content.h"
#include "state/cross_device_history.h"
#include "state/home/continue_watching.h"
#include "state/home/home_feeds.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kFilms = 4'000;
constexpr int kSeries = 10'000;
constexpr int kLocalRows = 40;
constexpr int kRemoteRows = 200;
constexpr int kRuns = 15;
constexpr qint64 kNowSecs = 1'760'000'000;

const QString kActive = QStringLiteral("p");
const QString kOther = QStringLiteral("q");

Movie filmOf(int n)
{
    MovieFields fields;
    fields.streamId = QString::number(n);
    fields.name = QStringLiteral("EN - Film %1 (%2)").arg(n).arg(1970 + n % 50);
    fields.streamIcon = QStringLiteral("http://img.example/m%1.jpg").arg(n);
    fields.categoryId = QString::number(1 + n % 40);
    fields.playlistId = kActive;
    return Movie(fields);
}

Series seriesOf(int n)
{
    SeriesFields fields;
    fields.seriesId = QString::number(n);
    fields.name = QStringLiteral("Show %1").arg(n);
    fields.cover = QStringLiteral("http://img.example/s%1.jpg").arg(n);
    fields.categoryId = QString::number(100 + n % 30);
    fields.playlistId = kActive;
    return Series(fields);
}

// Row i: every third an episode; every eighth of the other playlist; every fifth unfiled.
WatchHistoryData localRowOf(int i)
{
    WatchHistoryData row{.profileId = QStringLiteral("default"), .playlistId = i % 8 == 7 ? kOther : kActive,
                         .positionSeconds = 60 + 37 * i, .durationSeconds = 5'400, .watchedAt = (kNowSecs - 600 * i) * 1000};
    if (i % 3 == 0) {
        row.contentType = QStringLiteral("episode");
        row.seriesId = QString::number(i * 211 % kSeries);
        row.contentId = QStringLiteral("ep%1").arg(i);
        row.title = QStringLiteral("Show %1").arg(*row.seriesId);
        row.episodeLabel = QStringLiteral("S1 E%1").arg(1 + i % 9);
    } else {
        row.contentType = QStringLiteral("movie");
        row.contentId = QString::number(i * 97 % kFilms);
        row.title = QStringLiteral("Film %1").arg(row.contentId);
    }
    if (i % 5 != 0)
        row.categoryId = QString::number(1 + i % 40);
    return row;
}

RemoteHistoryRow remoteRowOf(int i)
{
    RemoteHistoryRow row;
    row.deviceName = QStringLiteral("Lounge TV");
    row.playlistId = i % 10 == 9 ? QStringLiteral("gone") : kActive;
    row.watchedAt = kNowSecs - 450 * i - 300;
    row.positionSecs = 30 + 41 * i;
    row.durationSecs = 5'400;
    if (i % 4 == 0) {
        row.contentType = QStringLiteral("episode");
        row.seriesId = QString::number(i * 173 % kSeries);
        row.contentId = QStringLiteral("rep%1").arg(i);
        row.title = QStringLiteral("Show %1").arg(*row.seriesId);
        row.episodeLabel = QStringLiteral("S2 E%1").arg(1 + i % 12);
    } else {
        row.contentType = QStringLiteral("movie");
        row.contentId = QString::number(i * 89 % kFilms);
        row.title = QStringLiteral("Film %1").arg(row.contentId);
    }
    if (i % 5 != 0)
        row.categoryId = QString::number(1 + i % 40);
    return row;
}

// The index summaries of every unfiled row's item, as the search index stores them.
QList<SearchIndexRow> indexRowsFor(const QList<WatchHistoryData> &local, const QList<RemoteHistoryRow> &remote)
{
    QList<SearchIndexRow> rows;
    const auto add = [&rows](const QString &playlist, const std::optional<QString> &seriesId, const QString &contentId) {
        const bool series = seriesId && !seriesId->isEmpty();
        const QString item = series ? *seriesId : contentId;
        rows.append(SearchIndexRow{playlist, series ? 2 : 1, item, QStringLiteral("title ") + item,
                                   QStringLiteral("{\"stream_id\":\"%1\",\"category_id\":\"%2\"}").arg(item).arg(7)});
    };
    for (const WatchHistoryData &row : local)
        if (!row.categoryId)
            add(row.playlistId, row.seriesId, row.contentId);
    for (const RemoteHistoryRow &row : remote)
        if (!row.categoryId)
            add(row.playlistId, row.seriesId, row.contentId);
    return rows;
}

// One list's build: invalidated, then read until it settles. None when it does not.
template<typename T>
std::optional<double> timedBuild(ProviderContainer &c, const AsyncProvider<T> &holder, qsizetype &size)
{
    c.invalidate(holder);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60'000) {
        const AsyncValue<T> v = c.read(holder);
        if (!v.isLoading() && v.hasValue()) {
            size = v.valueOrNull()->size();
            return double(t.nsecsElapsed()) / 1e6;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return std::nullopt;
}

// hero_build_ms: the hero's slides over the same home: the hero films are the newest films
// with art, the series to jump back into and the resume maps come from the lists above, with
// 20 recent series, 5 cinema films and 3 live slides, every lookup answering at once. The
// holders' own waits are the lists' above; this is the build that runs on every change.
std::optional<double> heroBuildMs(ProviderContainer &c, const QList<Movie> &films, const QList<Series> &series)
{
    HeroBuildInputs in;
    in.titlesAllowed = true;
    in.playlistIds = {kActive, kOther};
    in.activePlaylistId = kActive;
    in.nowMs = QDateTime::currentMSecsSinceEpoch();
    in.seed = 42;
    in.texts = HeroTexts{QStringLiteral("JUMP BACK IN"), QStringLiteral("NEW"), QStringLiteral("Movie"), QStringLiteral("Series"),
                         QStringLiteral("Resume"), QStringLiteral("Watch"), QStringLiteral("In Cinemas")};
    in.heroFilms = films.mid(0, 9);
    in.recentSeries = series.mid(0, 20);
    const auto settled = [&c](const auto &holder) { return test::runTask(c.read(holder.future())); };
    in.jumpBackInSeries = settled(jumpBackInSeriesProvider);
    in.resumeProgress = settled(homeResumeProgressProvider);
    in.resumeLeft = settled(resumeLeftProvider);
    for (int i = 0; i < 5; ++i)
        in.cinema.append(CinemaHero{QStringLiteral("http://img.example/c.jpg"), 6'000, films.value(100 + i), QStringLiteral("Synopsis")});
    in.live = {HeroLiveFacts{QStringLiteral("On now"), true}, HeroLiveFacts{QStringLiteral("On now"), true},
               HeroLiveFacts{QStringLiteral("On now"), true}};
    in.filmDetails = [](const Movie &m) { return std::optional<Movie>(m); };
    in.seriesDetails = [](const Series &s) { return std::optional<Series>(s); };
    in.householdResume = [](const Series &) { return std::optional<HouseholdResume>(); };
    in.nextEpisode = [](const Series &) { return std::optional<NextEpisode>(); };
    std::vector<double> runs;
    for (int r = 0; r < 200; ++r) {
        QElapsedTimer t;
        t.start();
        const HeroBuild build = buildHeroSlides(in);
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (build.slides.size() < 2)
            return std::nullopt;
    }
    return bench::medianOf(runs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchHome home;

    QList<Movie> films;
    for (int n = 0; n < kFilms; ++n)
        films.append(filmOf(n));
    QList<Series> series;
    for (int n = 0; n < kSeries; ++n)
        series.append(seriesOf(n));
    QList<WatchHistoryData> local;
    for (int i = 0; i < kLocalRows; ++i)
        local.append(localRowOf(i));
    QList<RemoteHistoryRow> remote;
    for (int i = 0; i < kRemoteRows; ++i)
        remote.append(remoteRowOf(i));

    ProviderContainer c(home.overrides({
        adultCategoryIdsProvider.overrideWithValue(QSet<QString>{QStringLiteral("40")}),
        adultVodCategoryIdsForPlaylistProvider.overrideWith(
            [](Ref, QString) -> QCoro::Task<std::optional<QSet<QString>>> { co_return QSet<QString>{QStringLiteral("39")}; }),
        crossDeviceHistoryProvider.overrideWith([&remote](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> {
            QList<RemoteHistoryRow> copy = remote;
            co_return copy;
        }),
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
    for (const QString &id : {kActive, kOther}) {
        PlaylistsCompanion playlist;
        playlist.id = id;
        playlist.name = id;
        playlist.type = QStringLiteral("xtream");
        playlist.serverUrl = OptText(QStringLiteral("http://127.0.0.1:1"));
        playlist.isActive = id == kActive;
        playlist.createdAt = id == kActive ? 0 : 1;
        playlist.position = playlist.createdAt;
        test::runTask(db->upsertPlaylist(playlist));
    }
    for (const WatchHistoryData &row : local)
        test::runTask(db->upsertHistory(row));
    test::runTask(db->searchIndexInsert(indexRowsFor(local, remote)));
    QElapsedTimer settling;
    settling.start();
    while (activePlaylistIdOf(c.read(activePlaylistProvider)).isEmpty() && settling.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    ProviderSubscription keepList = c.listen(continueWatchingProvider, [](const auto *, const auto &) {});
    ProviderSubscription keepRecent = c.listen(recentlyWatchedVodProvider, [](const auto *, const auto &) {});
    // The home's lists are built once, as on a running home; each build below maps them anew.
    qsizetype size = 0;
    test::runTask(c.read(allMoviesProvider.future()));
    test::runTask(c.read(allSeriesProvider.future()));

    _clearHistoryCatMemo();
    const std::optional<double> first = timedBuild(c, continueWatchingProvider, size);
    std::vector<double> cwRuns;
    std::vector<double> recentRuns;
    qsizetype cwEntries = 0;
    qsizetype recentEntries = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<double> cw = timedBuild(c, continueWatchingProvider, cwEntries);
        const std::optional<double> recent = timedBuild(c, recentlyWatchedVodProvider, recentEntries);
        if (!first || !cw || !recent) {
            std::fprintf(stderr, "a list did not settle\n");
            return 1;
        }
        cwRuns.push_back(*cw);
        recentRuns.push_back(*recent);
    }
    std::printf("films: %d\nseries: %d\nlocal_rows: %d\nremote_rows: %d\n", kFilms, kSeries, kLocalRows, kRemoteRows);
    std::printf("cw_entries: %lld\nrecently_watched_entries: %lld\n", static_cast<long long>(cwEntries),
                static_cast<long long>(recentEntries));
    std::printf("cw_first_ms: %.1f\n", *first);
    std::printf("cw_build_ms: %.1f\n", bench::medianOf(cwRuns));
    std::printf("cw_build_max_ms: %.1f\n", *std::max_element(cwRuns.begin(), cwRuns.end()));
    std::printf("recently_watched_ms: %.1f\n", bench::medianOf(recentRuns));
    std::printf("recently_watched_max_ms: %.1f\n", *std::max_element(recentRuns.begin(), recentRuns.end()));
    if (const std::optional<double> hero = heroBuildMs(c, films, series))
        std::printf("hero_build_ms: %.3f\n", *hero);
    keepList = {};
    keepRecent = {};
    c.dispose();
    test::runTask(db->closeOnce());
    return 0;
}
