// The other-versions finder over a large index: 150,000 films of one playlist written with
// searchIndexInsert into a fresh database file (25,000 titles, each in six copies: tagged,
// branded, 4K and a remake of another year), then the versions of 60 titles looked up through
// otherVersionsProvider, each timed from the first read to the settled answer (the index probe
// and the row walk). Two in six titles are spelled with common words, so their probes come back
// with the 300-row cap. Prints "name: value" lines.

#include "bench_app.h"
#include "bench_stats.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "state/catalog/other_versions.h"
#include "state/search/search_answering.h"
#include "state/active_content.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;

namespace {

constexpr int kTitles = 25'000;
constexpr int kCopies = 6;
constexpr int kProbes = 60;
// A threshold, not an exact size: main adds whole titles before it compares, so a batch can run a
// few rows over.
constexpr int kInsertBatch = 5'000;

const char *const kSyllables[] = {"ka", "lo", "mi", "ren", "sa", "tor", "vel", "qua", "dor", "fin", "gal", "hex",
                                  "jun", "kel", "lum", "mor", "nix", "ost", "pra", "rhu", "sil", "tam", "ulv", "vor",
                                  "wen", "xan", "yel", "zor", "bri", "cael", "dru", "eph", "fey", "gry", "hal", "ith"};
// The digits of titleOf's base-36 numbers. Three of them give 46,656 combinations, more than
// kTitles, so adding titles beyond that would repeat made-up words.
constexpr int kSyllableCount = int(std::size(kSyllables));

const char *const kCommonWords[] = {"Love", "Night", "Story", "Return", "Dark", "House", "Last", "City", "Secret", "World"};
constexpr int kCommonCount = int(std::size(kCommonWords));

// Title n: a made-up word of three syllables, or for two in six titles two common words and a
// number.
QString titleOf(int n)
{
    // The two words come from the last two decimal digits of n, and n itself at the end keeps the
    // title unique: 12 gives "Story Night 12".
    if (n % 6 < 2)
        return QString::fromLatin1(kCommonWords[n % kCommonCount]) + u' ' + QString::fromLatin1(kCommonWords[(n / kCommonCount) % kCommonCount])
               + u' ' + QString::number(n);
    QString word;
    int rest = n;
    // Spells n in base 36, lowest digit first, one syllable a digit. For 100 the digits are 28, 2
    // and 0, giving "brimika" and so "The Brimika".
    for (int i = 0; i < 3; ++i) {
        word += QString::fromLatin1(kSyllables[rest % kSyllableCount]);
        rest /= kSyllableCount;
    }
    word[0] = word[0].toUpper();
    // Multiples of six have already returned above, so " Saga" falls on titles with n % 6 == 3,
    // one in six: 3 gives "The Renkaka Saga".
    return QStringLiteral("The ") + word + (n % 3 ? QString() : QStringLiteral(" Saga"));
}

// Spells one of a title's six copies. Copy 0 is the plain name each probe asks about; copies 2 and
// 3 carry no year, so they can be matched by title alone.
QString copyName(int n, int copy)
{
    const QString title = titleOf(n);
    const int year = 1960 + n % 60;
    switch (copy) {
    case 0:
        return QStringLiteral("%1 (%2)").arg(title).arg(year);
    case 1:
        return QStringLiteral("NF - %1 %2").arg(title).arg(year);
    case 2:
        return QStringLiteral("|FR| %1").arg(title);
    case 3:
        return QStringLiteral("4K-NF - %1").arg(title);
    case 4:
        return QStringLiteral("|DE| %1 (%2) 4K").arg(title).arg(year);
    default:
        // The remake has the same title and a year four later, so nothing but the year sets it
        // apart from copy 0.
        return QStringLiteral("%1 (%2)").arg(title).arg(year + 4);
    }
}

QString filmId(int n, int copy)
{
    // Gives each title a run of six consecutive ids from 1 up, so no two rows share one: title 2,
    // copy 3 is 2 * 6 + 3 + 1 = 16.
    return QString::number(n * kCopies + copy + 1);
}

SearchIndexRow rowOf(int n, int copy)
{
    const QString name = copyName(n, copy);
    // The copies of a title share a category from 1 to 300. Category 299, which main hands over as
    // the adult one, therefore holds the titles with n % 300 == 298.
    QJsonObject summary{{QStringLiteral("stream_id"), filmId(n, copy)},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("category_id"), QString::number(1 + n % 300)},
                        {QStringLiteral("stream_icon"), QStringLiteral("http://img.example/%1.jpg").arg(filmId(n, copy))},
                        {QStringLiteral("container_extension"), QStringLiteral("mkv")}};
    SearchIndexRow row;
    row.playlistId = QStringLiteral("p");
    row.kind = 1;
    row.itemId = filmId(n, copy);
    row.nameLower = name.toLower();
    row.summaryJson = QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact));
    return row;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the container, so it is destroyed after it.
    bench::BenchHome home;

    // The finder's own work only: the category ids come at once and no index build is asked for.
    ProviderContainer c(home.overrides({
        adultCategoryIdsProvider.overrideWithValue(QSet<QString>{QStringLiteral("299")}),
        highResCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
        searchIndexEnsureProvider.overrideWith([](Ref &) -> SearchIndexEnsure { return [](QString) {}; }),
    }));
    const std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
    PlaylistsCompanion playlist;
    // The same id stands in every index row and in each probe's key; the three must change
    // together.
    playlist.id = QStringLiteral("p");
    playlist.name = QStringLiteral("p");
    playlist.type = QStringLiteral("xtream");
    playlist.serverUrl = OptText(QStringLiteral("http://127.0.0.1:1"));
    playlist.isActive = true;
    playlist.createdAt = 0;
    playlist.position = 0;
    test::runTask(db->upsertPlaylist(playlist));

    QElapsedTimer filling;
    filling.start();
    QList<SearchIndexRow> batch;
    for (int n = 0; n < kTitles; ++n) {
        for (int copy = 0; copy < kCopies; ++copy)
            batch.append(rowOf(n, copy));
        // A full batch is 834 titles, 5,004 rows. The second test sends the remainder, 814 titles
        // or 4,884 rows, which stays under the limit.
        if (batch.size() >= kInsertBatch || n == kTitles - 1) {
            test::runTask(db->searchIndexInsert(batch), minutes(5));
            batch.clear();
        }
    }
    const double fillSeconds = double(filling.nsecsElapsed()) / 1e9;
    const qint64 rows = test::runTask(db->searchIndexCount(QStringLiteral("p")));

    QElapsedTimer settling;
    settling.start();
    // The active playlist arrives through the event loop, so events must be run here. Waiting now
    // keeps that out of the first probe's time.
    while (activePlaylistIdOf(c.read(activePlaylistProvider)).isEmpty() && settling.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    static const QRegularExpression sqlMs(QStringLiteral("^PROBECOST sql=([0-9.]+)ms"));
    std::vector<double> sql;
    // Collects the query's own share of each probe from its log line; lines that do not match are
    // passed over.
    setOtherVersionsLogSink([&sql](const QString &line) {
        const QRegularExpressionMatch m = sqlMs.match(line);
        if (m.hasMatch())
            sql.push_back(m.captured(1).toDouble());
    });

    std::vector<double> probes;
    qsizetype versionsFound = 0;
    int cut = 0;
    for (int i = 0; i < kProbes; ++i) {
        // 7,919 shares no factor with 25,000, so the 60 probes hit different titles, scattered
        // over the index: probe 4 takes 31,676 % 25,000 = 6,676.
        const int n = (i * 7'919) % kTitles;
        resetOtherVersionsProbeLog(); // every probe's query time is logged, slow or not
        // The name and year must be those copyName gives copy 0, so the year formula is repeated
        // here.
        const OtherVersionsKey key{filmId(n, 0), QStringLiteral("p"), false, copyName(n, 0), QString::number(1960 + n % 60)};
        const auto holder = otherVersionsProvider(key);
        QElapsedTimer t;
        // Started before listen, because subscribing may already set the lookup going.
        t.start();
        ProviderSubscription keep = c.listen(holder, [](const AsyncValue<QList<TitleVersion>> *, const AsyncValue<QList<TitleVersion>> &) {});
        // Tells no answer from an answer with no versions: an empty list still counts as settled,
        // while a lookup that yields no value within the minute ends the run.
        std::optional<qsizetype> found;
        while (t.elapsed() < 60'000) {
            const AsyncValue<QList<TitleVersion>> v = c.read(holder);
            if (!v.isLoading() && v.hasValue()) {
                found = v.valueOrNull()->size();
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (!found) {
            std::fprintf(stderr, "no answer for a probe within a minute\n");
            return 1;
        }
        probes.push_back(double(t.nsecsElapsed()) / 1e6);
        versionsFound += *found;
        // Counted with titleOf's own test for common words, not read from the answer.
        cut += n % 6 < 2 ? 1 : 0;
    }
    // The sink holds a reference to sql, so it is removed before the figures are read.
    setOtherVersionsLogSink({});
    test::runTask(db->close());

    std::printf("fill_seconds: %.2f\n", fillSeconds);
    std::printf("rows: %lld\n", static_cast<long long>(rows));
    std::printf("probes: %d (%d of common words)\n", kProbes, cut);
    std::printf("probe_p50_ms: %.1f\n", percentile(probes, 0.5));
    std::printf("probe_p95_ms: %.1f\n", percentile(probes, 0.95));
    std::printf("probe_max_ms: %.1f\n", percentile(probes, 1.0));
    std::printf("sql_p50_ms: %.1f\n", bench::medianOf(sql));
    std::printf("sql_p95_ms: %.1f\n", percentile(sql, 0.95));
    std::printf("versions_found: %lld\n", static_cast<long long>(versionsFound));
    // Fails the run when no probe found a version, since times of empty lookups would say nothing
    // about the finder.
    return versionsFound > 0 ? 0 : 1;
}
