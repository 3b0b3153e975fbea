// Database timings: open-and-migrate of a fresh file, a 100,000-row guide upsert in batches
// of 2,000 (channel by channel, again over the stored rows, and in time order across channels
// into a second fresh file), and search-index queries over 150,000 films. Prints "name: value"
// lines; "--guide" times the guide alone.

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

enum class GuideOrder { ByChannel, ByTime };

// 100,000 programmes, 200 channels x 500 half-hour slots, in batches of 2,000.
QList<QList<EpgEntriesCompanion>> guideBatches(GuideOrder order)
{
    constexpr int kChannels = 200;
    constexpr int kSlots = 500;
    QList<QList<EpgEntriesCompanion>> batches;
    QList<EpgEntriesCompanion> batch;
    for (int i = 0; i < kChannels * kSlots; ++i) {
        const int channel = order == GuideOrder::ByChannel ? i / kSlots : i % kChannels;
        const int slot = order == GuideOrder::ByChannel ? i % kSlots : i / kChannels;
        const int n = channel * kSlots + slot;
        const qint64 start = 1'700'000'000 + slot * 1800;
        batch.append({.channelId = QStringLiteral("channel.%1").arg(channel), .startTime = start, .endTime = start + 1800,
                      .title = QStringLiteral("Programme %1").arg(n), .description = OptText(QStringLiteral("About %1").arg(n))});
        if (batch.size() == 2000) {
            batches.append(batch);
            batch.clear();
        }
    }
    return batches;
}

// The milliseconds from handing the first batch to `upsertEpg` to the last one stored, each
// awaited before the next goes, as the import does.
double upsertGuide(AppDatabase &db, const QList<QList<EpgEntriesCompanion>> &batches)
{
    QElapsedTimer timer;
    timer.start();
    for (const auto &batch : batches)
        wait(db.upsertEpg(batch));
    return timer.nsecsElapsed() / 1e6;
}

// The same with each batch built just before it is handed over, the bench's first form.
double buildAndUpsertGuide(AppDatabase &db, GuideOrder order)
{
    QElapsedTimer timer;
    timer.start();
    QList<EpgEntriesCompanion> batch;
    for (int i = 0; i < 100'000; ++i) {
        const int channel = order == GuideOrder::ByChannel ? i / 500 : i % 200;
        const int slot = order == GuideOrder::ByChannel ? i % 500 : i / 200;
        const int n = channel * 500 + slot;
        const qint64 start = 1'700'000'000 + slot * 1800;
        batch.append({.channelId = QStringLiteral("channel.%1").arg(channel), .startTime = start, .endTime = start + 1800,
                      .title = QStringLiteral("Programme %1").arg(n), .description = OptText(QStringLiteral("About %1").arg(n))});
        if (batch.size() == 2000) {
            wait(db.upsertEpg(batch));
            batch.clear();
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

void printGuide(const char *msName, const char *rateName, double ms)
{
    print(msName, ms, "ms");
    print(rateName, 100'000 / (ms / 1000.0), "rows/s");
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

    const auto byChannel = guideBatches(GuideOrder::ByChannel);
    const auto byTime = guideBatches(GuideOrder::ByTime);
    printGuide("guide_upsert_100k_batches_of_2000_ms", "guide_upsert_rows_per_s", upsertGuide(*db, byChannel));
    printGuide("guide_reimport_100k_ms", "guide_reimport_rows_per_s", upsertGuide(*db, byChannel));
    printGuide("guide_build_and_reimport_100k_ms", "guide_build_and_reimport_rows_per_s",
               buildAndUpsertGuide(*db, GuideOrder::ByChannel));
    {
        QTemporaryDir otherDir;
        AppDatabaseOptions other = options;
        other.directory = otherDir.path();
        AppDatabase second(other);
        wait(second.getSettings());
        printGuide("guide_upsert_interleaved_100k_ms", "guide_upsert_interleaved_rows_per_s", upsertGuide(second, byTime));
        wait(second.close());
    }
    {
        QTemporaryDir otherDir;
        AppDatabaseOptions other = options;
        other.directory = otherDir.path();
        AppDatabase third(other);
        wait(third.getSettings());
        printGuide("guide_build_and_upsert_100k_ms", "guide_build_and_upsert_rows_per_s",
                   buildAndUpsertGuide(third, GuideOrder::ByChannel));
        wait(third.close());
    }
    if (app.arguments().contains(QStringLiteral("--guide"))) {
        wait(db->close());
        return 0;
    }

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
