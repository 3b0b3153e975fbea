// Database timings: open-and-migrate of a fresh file; 100,000 guide programmes in batches of
// 2,000, built and written channel by channel, written again over the stored rows, and written
// alone (built beforehand) channel by channel and in time order across channels, each of the
// last two into a fresh file; search-index queries over 150,000 films. Prints "name: value"
// lines; "--guide" stops after the guide.

#include "support/run_task.h"
#include "data/database/app_database.h"
#include "data/sync_signal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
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

struct GuideTimes
{
    double wallMs = 0;
    double cpuMs = 0; // the whole process', nearly all of it the database thread's
};

// From handing the first batch to `upsertEpg` to the last one stored, each awaited before
// the next goes, as the import does.
GuideTimes upsertGuide(AppDatabase &db, const QList<QList<EpgEntriesCompanion>> &batches)
{
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    for (const auto &batch : batches)
        wait(db.upsertEpg(batch));
    return {timer.nsecsElapsed() / 1e6, double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC};
}

// The bench's first form: each batch built just before it is handed over and awaited, so the
// figure holds the building of the rows (on this thread) as well as their writing.
double buildAndUpsertGuide(AppDatabase &db)
{
    QElapsedTimer timer;
    timer.start();
    QList<EpgEntriesCompanion> batch;
    for (int i = 0; i < 100'000; ++i) {
        const qint64 start = 1'700'000'000 + (i % 500) * 1800;
        batch.append({.channelId = QStringLiteral("channel.%1").arg(i / 500), .startTime = start, .endTime = start + 1800,
                      .title = QStringLiteral("Programme %1").arg(i), .description = OptText(QStringLiteral("About %1").arg(i))});
        if (batch.size() == 2000) {
            wait(db.upsertEpg(batch));
            batch.clear();
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

// Runs `body` on a database of its own in a fresh temporary folder.
template<typename Body>
void withFreshDatabase(const AppDatabaseOptions &base, Body body)
{
    QTemporaryDir dir;
    AppDatabaseOptions options = base;
    options.directory = dir.path();
    AppDatabase db(options);
    wait(db.getSettings());
    body(db);
    wait(db.close());
}

void printGuide(const char *msName, const char *rateName, double ms)
{
    print(msName, ms, "ms");
    print(rateName, 100'000 / (ms / 1000.0), "rows/s");
}

void printGuide(const char *msName, const char *rateName, const char *cpuName, GuideTimes times)
{
    printGuide(msName, rateName, times.wallMs);
    print(cpuName, times.cpuMs, "ms");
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

    printGuide("guide_upsert_100k_batches_of_2000_ms", "guide_upsert_rows_per_s", buildAndUpsertGuide(*db));
    const auto byChannel = guideBatches(GuideOrder::ByChannel);
    const auto byTime = guideBatches(GuideOrder::ByTime);
    printGuide("guide_reimport_100k_ms", "guide_reimport_rows_per_s", "guide_reimport_cpu_ms", upsertGuide(*db, byChannel));
    withFreshDatabase(options, [&](AppDatabase &fresh) {
        printGuide("guide_write_100k_ms", "guide_write_rows_per_s", "guide_write_cpu_ms", upsertGuide(fresh, byChannel));
    });
    withFreshDatabase(options, [&](AppDatabase &fresh) {
        printGuide("guide_write_interleaved_100k_ms", "guide_write_interleaved_rows_per_s", "guide_write_interleaved_cpu_ms",
                   upsertGuide(fresh, byTime));
    });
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
