// Database timings: open-and-migrate of a fresh file, a 100,000-row guide upsert in batches
// of 2,000, and search-index queries over 150,000 films. Prints "name: value" lines.

#include "support/run_task.h"
#include "data/database/app_database.h"
#include "data/sync_signal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

using namespace zv;

namespace {

// Benchmarks drive their tasks with the tests' own runner, with room for large inputs.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return zv::test::runTask(std::move(task), std::chrono::minutes(30));
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.2f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SyncSignal sync;
    AppDatabaseOptions options;
    options.directory = dir.path();
    options.syncSignal = &sync;

    QElapsedTimer timer;
    timer.start();
    auto db = std::make_unique<AppDatabase>(options);
    wait(db->getSettings());
    print("open_and_migrate_fresh_ms", timer.nsecsElapsed() / 1e6, "ms");

    QList<EpgEntriesCompanion> batch;
    timer.restart();
    for (int i = 0; i < 100'000; ++i) {
        const qint64 start = 1'700'000'000 + (i % 500) * 1800;
        batch.append({.channelId = QStringLiteral("channel.%1").arg(i / 500), .startTime = start, .endTime = start + 1800,
                      .title = QStringLiteral("Programme %1").arg(i), .description = OptText(QStringLiteral("About %1").arg(i))});
        if (batch.size() == 2000) {
            wait(db->upsertEpg(batch));
            batch.clear();
        }
    }
    const double upsertMs = timer.nsecsElapsed() / 1e6;
    print("guide_upsert_100k_batches_of_2000_ms", upsertMs, "ms");
    print("guide_upsert_rows_per_s", 100'000 / (upsertMs / 1000.0), "rows/s");

    const char *words[] = {"night", "river", "storm", "city", "king", "love", "war", "moon", "dark", "summer"};
    QList<SearchIndexRow> rows;
    for (int i = 0; i < 150'000; ++i) {
        const QString name = QStringLiteral("%1 %2 of the %3 %4")
                                 .arg(QLatin1String(words[i % 10]), QLatin1String(words[(i / 10) % 10]),
                                      QLatin1String(words[(i / 100) % 10]))
                                 .arg(i);
        rows.append({QStringLiteral("p1"), 1, QString::number(i), name,
                     QStringLiteral(R"({"stream_id":"%1","name":"%2"})").arg(i).arg(name)});
        if (rows.size() == 5000) {
            wait(db->searchIndexInsert(rows));
            rows.clear();
        }
    }
    const QStringList queries{"night", "storm of", "king 14", "moon", "zzz", "war of the", "summer 9999", "dark"};
    QList<double> times;
    for (int round = 0; round < 25; ++round) {
        for (const auto &q : queries) {
            timer.restart();
            wait(db->searchIndexQuery(QStringLiteral("p1"), 1, q));
            times.append(timer.nsecsElapsed() / 1e6);
        }
    }
    std::sort(times.begin(), times.end());
    print("search_query_150k_films_p50_ms", times[times.size() / 2], "ms");
    print("search_query_150k_films_p95_ms", times[int(times.size() * 0.95)], "ms");

    wait(db->close());
    return 0;
}
