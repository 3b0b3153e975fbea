// A poster grid of 10,000 PosterCards in a 1600 × 900 window on the OpenGL scene graph (run it
// under Xvfb), scrolled a row every 30 ms from the top to the end and back, with posters from a
// loopback host: 400 distinct 600 × 900 JPEGs behind 10,000 addresses, every twentieth answering
// 404. At the top, half-way down and at the end the view rests long enough for the posters on
// screen to load or be found dead, so the way back shows whether any dead address is asked for
// again.
//
// Prints "name: value" lines: frame_ms_p50 / frame_ms_p95 (from a scroll step to the swap of the
// first frame synchronised after it), peak_rss_mb, rss_after_1000_mb / rss_after_10000_mb (when
// the view first shows card 1,000 and card 10,000), requests (answered by the host), dead_marked
// and dead_requested_again (requests for an address after it was found dead; must be 0); and
// step_ui_ms_p50 / step_ui_ms_p95, the UI thread's share of a step (step_ui_cpu_ms_p50 / _p95: its
// CPU time, without the waits for a core of a busy machine). Then it makes 400 cards from the
// grid's own component one at a time and destroys each before the next: card_build_us_p50 /
// _p95 and card_destroy_us_p50 / _p95 time one card's creation and its destruction alone, and
// card_objects counts the objects of one card. Exits 1 when a dead address was asked for again.
// With --card-build-only it skips the scroll and times the cards alone (for profiles).

#include "bench_loop.h"
#include "bench_stats.h"
#include "frame_log.h"
#include "poster_host.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/image/dead_artwork.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/process_memory.h"
#include "support/stand_in_server.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace std::chrono;
using namespace zv;
using namespace zv::bench;

namespace {

constexpr int kCards = 10'000;
constexpr int kStepMs = 30;
// Longer than the artwork's four network tries and their waits (3 s) and the plain GET.
constexpr int kRestMs = 4'500;
// Cards made and destroyed one at a time after the scroll, each timed alone.
constexpr int kTimedCards = 400;

const char kScene[] = R"(
import QtQuick
import ZelvoView

Window {
    id: root
    required property string base

    readonly property Item grid: grid
    readonly property Component card: card
    readonly property Item cardHost: cardHost
    width: 1600
    height: 900
    visible: true
    color: ZelvoTheme.bgPrimary

    PosterGrid {
        id: grid
        anchors.fill: parent
        itemCount: 10000
        upHandler: () => false
        itemBuilder: card
    }

    Component {
        id: card
        PosterCard {
            required property int index
            name: "Film " + index + (index % 3 === 0 ? ": a title long enough to be cut short" : "")
            posterUrl: root.base + index + ".jpg"
            subtitle: String(1960 + index % 60)
            rating: index % 4 === 0 ? "0" : (5 + (index % 50) / 10).toFixed(1)
            progress: index % 7 === 0 ? (index % 10) / 10 : NaN
            onTap: {}
        }
    }

    // Where the cards timed one by one are made, the size of a grid cell.
    Item {
        id: cardHost
        width: 182
        height: 329
    }
}
)";

// The host's own compact log: the server's full one is dropped as the run goes, so that what
// the bench keeps does not grow the figures it reports.
struct PosterLog
{
    struct Entry
    {
        int index;
        std::int64_t micros;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};


// The objects one card is made of: its items and everything the QML engine parented to them.
int objectsUnder(QObject *object)
{
    QSet<QObject *> seen;
    std::vector<QObject *> open{object};
    while (!open.empty()) {
        QObject *at = open.back();
        open.pop_back();
        if (seen.contains(at))
            continue;
        seen.insert(at);
        for (QObject *child : at->children())
            open.push_back(child);
        if (auto *item = qobject_cast<QQuickItem *>(at)) {
            for (QQuickItem *child : item->childItems())
                open.push_back(child);
        }
    }
    if (qEnvironmentVariableIsSet("ZV_CARD_OBJECTS")) {
        for (QObject *o : seen)
            std::fprintf(stderr, "OBJ %s %s\n", o->metaObject()->className(), qPrintable(o->objectName()));
    }
    return int(seen.size());
}

struct CardBuilds
{
    std::vector<double> buildUs;
    std::vector<double> destroyUs;
    int objects = 0;
};

// Makes cards from the grid's own component one at a time, as the grid's cells do, each with an
// index of its own, and destroys each before the next; the loop runs between the two, so the
// card's queued work happens as it would in a cell.
CardBuilds timeCardBuilds(QQmlComponent &component, QQuickItem &host)
{
    CardBuilds out;
    QQmlContext *context = component.creationContext();
    for (int i = 0; i < kTimedCards; ++i) {
        const int index = (i * 25) % kCards;
        const auto start = steady_clock::now();
        QObject *made = component.beginCreate(context);
        auto *card = qobject_cast<QQuickItem *>(made);
        if (!card) {
            std::fprintf(stderr, "the card failed: %s\n", qPrintable(component.errorString()));
            delete made;
            return out;
        }
        card->setParent(&host);
        card->setParentItem(&host);
        component.setInitialProperties(card, {{QStringLiteral("index"), index}});
        component.completeCreate();
        // The grid lays the card over its cell once it is made.
        card->setSize(host.size());
        const auto built = steady_clock::now();
        out.buildUs.push_back(double(duration_cast<nanoseconds>(built - start).count()) / 1000.0);
        if (i == 0)
            out.objects = objectsUnder(card);
        runLoopFor(1);
        const auto dropping = steady_clock::now();
        delete card;
        out.destroyUs.push_back(double(duration_cast<nanoseconds>(steady_clock::now() - dropping).count()) / 1000.0);
        runLoopFor(1);
    }
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    // --card-build-only: the timed card builds without the scroll, for profiles of one card.
    const bool cardBuildOnly = argc > 1 && std::strcmp(argv[1], "--card-build-only") == 0;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const Clock &clock = systemClock();

    // The disk cache in a folder of its own, empty caches and dead set, the system clock.
    test::ArtworkScope artwork;
    test::StandInServer host;
    PosterLog log;
    const QString base = servePosters(host, [&log, &clock](int index) {
        std::lock_guard lock(log.mutex);
        log.entries.push_back({index, clock.monotonicMicros()});
    });

    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine);
    std::unique_ptr<QObject> root = makePosterScene(component, kScene, QStringLiteral("poster_grid_scroll.qml"), base);
    if (!root)
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    auto *grid = qvariant_cast<QQuickItem *>(window->property("grid"));
    auto *view = qvariant_cast<QQuickItem *>(grid->property("view"));
    auto *gridState = qvariant_cast<QObject *>(grid->property("gridState"));

    bench::FrameLog frames;
    frames.watch(window, clock);

    if (!runLoopUntil([&] { return window->isExposed() && view->height() > 0; }, seconds(10))) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }

    // When each missing poster's address was first seen dead.
    std::vector<QString> missingUrls;
    std::vector<std::optional<std::int64_t>> deadSince;
    for (int i = 0; i < kCards; i += kPosterMissingEvery)
        missingUrls.push_back(base + QString::number(i) + QStringLiteral(".jpg"));
    deadSince.resize(missingUrls.size());
    const auto pollDead = [&] {
        const std::int64_t now = clock.monotonicMicros();
        for (std::size_t i = 0; i < missingUrls.size(); ++i)
            if (!deadSince[i] && isArtworkDead(missingUrls[i]))
                deadSince[i] = now;
    };
    QTimer deadPoll;
    deadPoll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadPoll, &QTimer::timeout, pollDead);
    deadPoll.start(5);

    const int columns = gridState->property("columns").toInt();
    const double cellHeight = view->property("cellHeight").toDouble();
    const double startY = view->property("contentY").toDouble();
    const int rows = (kCards + columns - 1) / columns;
    const double endY = view->property("originY").toDouble() + view->property("contentHeight").toDouble()
                        + view->property("bottomMargin").toDouble() - view->height();
    const int lastRow = int(std::ceil((endY - startY) / cellHeight));
    const int rowsOnScreen = int(std::ceil(view->height() / cellHeight));

    std::vector<std::int64_t> steps;
    // How long the UI thread took to move the view: the cells coming into reach made and given
    // their cards, those leaving let go.
    std::vector<double> stepUiMs;
    std::vector<double> stepCpuMs;
    double rssAfter1000 = 0;
    double rssAfter10000 = 0;
    const auto scroll = [&](int fromRow, int toRow) {
        int row = fromRow;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        bool done = false;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            row += toRow > fromRow ? 1 : -1;
            pollDead();
            const std::int64_t start = clock.monotonicMicros();
            steps.push_back(start);
            const double cpu = threadCpuMs();
            view->setProperty("contentY", std::min(endY, startY + row * cellHeight));
            stepUiMs.push_back(double(clock.monotonicMicros() - start) / 1000.0);
            stepCpuMs.push_back(threadCpuMs() - cpu);
            // The server's own log is not needed: ours holds every request.
            host.clearRecords();
            const int lastShown = std::min(kCards, (row + rowsOnScreen) * columns);
            if (rssAfter1000 == 0 && lastShown >= 1'000)
                rssAfter1000 = megabytes(test::residentBytes());
            if (rssAfter10000 == 0 && lastShown >= kCards)
                rssAfter10000 = megabytes(test::residentBytes());
            if (row == toRow) {
                tick.stop();
                done = true;
            }
        });
        tick.start(kStepMs);
        runLoopUntil([&] { return done; }, minutes(10));
    };

    const auto printCardBuilds = [&] {
        const CardBuilds builds = timeCardBuilds(*qvariant_cast<QQmlComponent *>(window->property("card")),
                                                 *qvariant_cast<QQuickItem *>(window->property("cardHost")));
        std::printf("card_objects: %d\n", builds.objects);
        std::printf("card_build_us_p50: %.1f\ncard_build_us_p95: %.1f\n", percentileOf(builds.buildUs, 0.5), percentileOf(builds.buildUs, 0.95));
        std::printf("card_destroy_us_p50: %.1f\ncard_destroy_us_p95: %.1f\n", percentileOf(builds.destroyUs, 0.5),
                    percentileOf(builds.destroyUs, 0.95));
        std::fflush(stdout);
    };
    if (cardBuildOnly) {
        deadPoll.stop();
        runLoopFor(kRestMs);
        printCardBuilds();
        root.reset();
        return 0;
    }

    const int middleRow = lastRow / 2;
    runLoopFor(kRestMs);
    scroll(0, middleRow);
    runLoopFor(kRestMs);
    scroll(middleRow, lastRow);
    runLoopFor(kRestMs);
    scroll(lastRow, 0);
    runLoopFor(1'000);
    deadPoll.stop();
    pollDead();

    const std::vector<double> frameMs = frames.stepFrames(steps);

    int deadMarked = 0;
    for (const auto &since : deadSince)
        deadMarked += since ? 1 : 0;
    int requests = 0;
    int deadAgain = 0;
    {
        std::lock_guard lock(log.mutex);
        requests = int(log.entries.size());
        for (const PosterLog::Entry &entry : log.entries) {
            if (!posterMissing(entry.index))
                continue;
            const auto &since = deadSince[std::size_t(entry.index / kPosterMissingEvery)];
            if (since && entry.micros > *since)
                ++deadAgain;
        }
    }

    std::printf("cards: %d\ncolumns: %d\nrows: %d\nsteps: %zu\nframes: %zu\n", kCards, columns, rows, steps.size(), frameMs.size());
    std::printf("frame_ms_p50: %.2f\nframe_ms_p95: %.2f\n", percentileOf(frameMs, 0.5), percentileOf(frameMs, 0.95));
    std::printf("step_ui_ms_p50: %.2f\nstep_ui_ms_p95: %.2f\n", percentileOf(stepUiMs, 0.5), percentileOf(stepUiMs, 0.95));
    std::printf("step_ui_cpu_ms_p50: %.2f\nstep_ui_cpu_ms_p95: %.2f\n", percentileOf(stepCpuMs, 0.5), percentileOf(stepCpuMs, 0.95));
    std::printf("peak_rss_mb: %.1f\nrss_after_1000_mb: %.1f\nrss_after_10000_mb: %.1f\n",
                megabytes(test::peakResidentBytes()), rssAfter1000, rssAfter10000);
    std::printf("requests: %d\ndead_marked: %d\ndead_requested_again: %d\n", requests, deadMarked, deadAgain);
    std::fflush(stdout);

    // After the figures above, so that its requests are none of theirs.
    printCardBuilds();

    root.reset();
    return deadAgain == 0 ? 0 : 1;
}
