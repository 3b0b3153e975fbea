// The search index of one large playlist: 150,000 films, 50,000 series and 20,000 channels
// served by the stand-in panel, built through the real repository into a fresh database file,
// with the UI loop's longest stall measured while the build runs. Then types ten words key by
// key through the search tab's answer and times each key to its settled answer, and times the
// title normaliser and the channel matcher. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_panel.h"
#include "core/reactive/provider_container.h"
#include "core/text/title_match.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/xtream_api.h"
#include "state/search/search_answering.h"
#include "state/search/search_index_build.h"
#include "state/active_content.h"
#include "state/state_spine.h"
#include "support/process_memory.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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

// Hits and misses over the catalogue's names, typed one key at a time.
const char *const kWords[] = {"film 1234", "series 42", "channel 77", "télé", "ελλάδα",
                              "1999", "hd", "nothing here", "film 149999", "series 4999"};

qsizetype keysWithHits = 0;

// Milliseconds from setting `query` to a settled answer; none when none came within a minute.
std::optional<double> answerMs(ProviderContainer &c, const QString &query)
{
    QElapsedTimer t;
    t.start();
    c.set(searchQueryProvider, query);
    while (t.elapsed() < 60'000) {
        const AsyncValue<SearchResults> v = c.read(searchResultsProvider);
        if (!v.isLoading() && (v.hasValue() || v.hasError())) {
            if (v.hasValue() && !v.valueOrNull()->isEmpty())
                ++keysWithHits;
            return double(t.nsecsElapsed()) / 1e6;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return std::nullopt;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

struct MatcherFigures
{
    double matchMs = 0;
    double normaliseNs = 0;
    bool answered = false;
};

// The channel matcher over the whole live list, a named channel and a guide id, then what the
// title normaliser costs per catalogue name.
MatcherFigures matcherFigures(const QList<LiveChannel> &channels)
{
    std::vector<double> matching;
    qsizetype matched = 0;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer m;
        m.start();
        const int want = (i * 2'203) % kChannels;
        const auto found = matchChannels(
            channels, [](const LiveChannel &ch) { return ch.epgChannelId(); }, [](const LiveChannel &ch) { return ch.name(); },
            test::XtreamCatalogue::liveName(want), i % 2 ? channels.value(want).epgChannelId() : std::nullopt);
        matching.push_back(double(m.nsecsElapsed()) / 1e6);
        matched += found.size();
    }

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
    return {percentile(matching, 0.5), normaliseNs, sink > 0 && matched > 0};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchHome home;

    test::XtreamPanel panel;
    test::XtreamCatalogue catalogue;
    catalogue.movies = kFilms;
    catalogue.vodCategories = 300;
    catalogue.series = kSeries;
    catalogue.seriesCategories = 150;
    catalogue.liveChannels = kChannels;
    catalogue.liveCategories = 200;
    panel.setCatalogue(catalogue);

    ProviderContainer c(home.overrides());
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    bench::addPanelPlaylist(*db, home.secure, panel);

    auto [api, repo] = bench::panelContent(*c.read(playlistRepositoryProvider), db);
    if (!repo)
        return 1;
    // ZV_BENCH_MATCHER_ONLY=1: only the matcher and normaliser figures, without the index build.
    if (qEnvironmentVariableIsSet("ZV_BENCH_MATCHER_ONLY")) {
        const MatcherFigures matcher = matcherFigures(test::runTask(repo->liveStreams()));
        std::printf("normalise_ns_per_title: %.0f\n", matcher.normaliseNs);
        std::printf("match_channels_ms: %.1f\n", matcher.matchMs);
        return matcher.answered ? 0 : 1;
    }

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
    // The build keeps the provider's background pacing; its queue waits are told apart.
    const double pacedWaitSeconds = double(repo->pacedWaitTotal().count()) / 1e6;
    if (failed)
        return 1;
    const qint64 rows = test::runTask(db->searchIndexCount(QStringLiteral("p")));

    // Every key of every word, as the box hands the trimmed text on after its debounce.
    std::vector<double> keys;
    double warmMs = 0;
    {
        ProviderSubscription keep = c.listen(searchResultsProvider, [](const AsyncValue<SearchResults> *, const AsyncValue<SearchResults> &) {});
        // The scope is the active line: without it every answer is empty at once.
        QElapsedTimer settling;
        settling.start();
        while (activePlaylistIdOf(c.read(activePlaylistProvider)).isEmpty() && settling.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What the search screen readies as it opens, before the first key can arrive.
        ProviderSubscription warm = c.listen(searchWarmProvider, [](const AsyncValue<bool> *, const AsyncValue<bool> &) {});
        QElapsedTimer warming;
        warming.start();
        while (c.read(searchWarmProvider).isLoading() && warming.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        warmMs = double(warming.nsecsElapsed()) / 1e6;
        for (const char *word : kWords) {
            const QString w = QString::fromUtf8(word);
            for (qsizetype n = 1; n <= w.size(); ++n) {
                const QString typed = w.left(n).trimmed();
                if (typed.isEmpty() || (n < w.size() && w.at(n) == u' '))
                    continue;
                const std::optional<double> ms = answerMs(c, typed);
                if (!ms) {
                    std::fprintf(stderr, "no answer for a key within a minute\n");
                    return 1;
                }
                keys.push_back(*ms);
            }
        }
        c.set(searchQueryProvider, QString());
    }

    // The channel matcher over the whole live list, a named channel and a guide id.
    const MatcherFigures matcher = matcherFigures(test::runTask(repo->liveStreams()));
    test::runTask(db->close());
    repo.reset();
    api->dispose();

    std::printf("build_seconds: %.2f\n", buildSeconds);
    std::printf("paced_wait_seconds: %.2f\n", pacedWaitSeconds);
    std::printf("build_work_seconds: %.2f\n", buildSeconds - pacedWaitSeconds);
    std::printf("rows: %lld\n", static_cast<long long>(rows));
    std::printf("peak_rss_mb: %.1f\n", double(test::peakResidentBytes()) / 1'048'576.0);
    std::printf("db_mb: %.1f\n", double(QFileInfo(db->filePath()).size()) / 1'048'576.0);
    std::printf("ui_stall_max_ms: %.1f\n", ticker.maxMs());
    std::printf("screen_warm_ms: %.1f\n", warmMs);
    std::printf("keystrokes: %zu (%lld with hits)\n", keys.size(), static_cast<long long>(keysWithHits));
    std::printf("keystroke_p50_ms: %.1f\n", percentile(keys, 0.5));
    std::printf("keystroke_p95_ms: %.1f\n", percentile(keys, 0.95));
    std::printf("keystroke_max_ms: %.1f\n", percentile(keys, 1.0));
    std::printf("normalise_ns_per_title: %.0f\n", matcher.normaliseNs);
    std::printf("match_channels_ms: %.1f\n", matcher.matchMs);
    return matcher.answered ? 0 : 1;
}
