// The hub's collection screen (HubCollectionScreen.qml over its controller) in a 1600 × 900
// window on the OpenGL scene graph (run it under Xvfb), pushed on a root navigator, showing a
// 5,000-item collection that the maker-service stand-in's hub.php serves over loopback in pages
// of 50. The grid is scrolled a row every 30 ms from the top to the end; the screen asks for the
// next page by its own rule (within 800 px of the end), and when the scroll reaches the loaded
// end it waits there until the next page has grown the grid. The items carry no thumbnail, so
// every tile shows its fallback icon and no picture is fetched.
//
// Prints "name: value" lines: frame_ms_p50 / frame_ms_p95 (from a scroll step to the swap of the
// first frame synchronised after it), pages (requests of the collection answered 200),
// end_waits (times the scroll stood at the loaded end for a page), jumps_back (steps that found
// the view above where the last one left it: an arriving page moved it), rss_after_1000_mb /
// rss_after_5000_mb (when 1,000 and 5,000 items are loaded), peak_rss_mb, step_ui_ms_p50 /
// _p95 (the UI thread's share of a step), and categories_parse_ms: the median of 200
// mergeHubCategories calls over a generated categories answer of 500 entries. Exits 1 when the
// collection did not reach 5,000 items.

#include "bench_loop.h"
#include "bench_stats.h"
#include "frame_log.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/hub/hub_collection_controller.h"
#include "features/hub/hub_models.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "support/artwork_scope.h"
#include "support/maker_service_standin.h"
#include "support/process_memory.h"
#include "support/root_navigator_scene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;
using namespace zv::bench;

namespace {

constexpr qint64 kCollectionId = 9500;
constexpr int kItems = 5'000;
constexpr int kStepMs = 30;
constexpr int kCategories = 500;
constexpr int kParseRuns = 200;

// A categories answer of `count` entries: the built-ins' slugs first (with groups and titles
// of the service's), then extras, a few with a blank title or no group, every field typed right.
QByteArray categoriesAnswer(int count)
{
    QJsonArray entries;
    const QList<HubCat> builtIns = hubBuiltInCats();
    for (int i = 0; i < count; ++i) {
        const bool builtIn = i < builtIns.size();
        const QString slug = builtIn ? builtIns.at(i).slug : QStringLiteral("extra_%1").arg(i);
        QJsonObject entry{{QStringLiteral("slug"), slug},
                          {QStringLiteral("title"), i % 17 == 0 ? QStringLiteral(" ") : QStringLiteral("Category %1").arg(i)},
                          {QStringLiteral("blurb"), QStringLiteral("Free videos from official channels")},
                          {QStringLiteral("icon"), i % 3 == 0 ? QStringLiteral("movie") : QStringLiteral("videocam")},
                          {QStringLiteral("tint"), QStringLiteral("#%1").arg(0x102030 + i * 977, 6, 16, QLatin1Char('0'))},
                          {QStringLiteral("videos"), 10 + i * 7}};
        if (i % 5 != 0)
            entry.insert(QStringLiteral("group"), QStringLiteral("Group %1").arg(i % 9));
        entries.append(entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("categories"), entries}}).toJson(QJsonDocument::Compact);
}

double categoriesParseMs()
{
    const QByteArray answer = categoriesAnswer(kCategories);
    std::vector<double> ms;
    qsizetype merged = 0;
    for (int run = 0; run < kParseRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<HubCat> cats = mergeHubCategories(answer);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        merged = cats.size();
    }
    std::printf("categories_answer_kb: %.1f\ncategories_merged: %lld\n", double(answer.size()) / 1024.0, (long long)merged);
    return medianOf(ms);
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const Clock &clock = systemClock();
    test::ArtworkScope artwork;

    test::MakerServiceStandIn service;
    test::HubFixture hub = test::HubFixture::small();
    hub.addCollection(QStringLiteral("comedy"), kCollectionId, QStringLiteral("Five Thousand"), kItems, QStringLiteral("b"));
    service.setHub(hub);
    setMakerServiceBase(service.base());

    auto container = std::make_unique<ProviderContainer>();
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QString error;
    Navigator *nav = test::showRootNavigator(engine, *container, window, view, QStringLiteral("hub_collection"), &error);
    if (!nav) {
        std::fprintf(stderr, "the navigator failed: %s\n", qPrintable(error));
        return 1;
    }
    window.resize(1600, 900);
    view->setSize(QSizeF(1600, 900));

    FrameLog frames;
    frames.watch(&window, clock);
    if (!runLoopUntil([&] { return window.isExposed(); }, seconds(10))) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }

    NavRoute *route = pushHubCollectionScreen(*container, kCollectionId, QStringLiteral("Five Thousand"), kItems);
    if (!route || !runLoopUntil([&] { return route->item() != nullptr; }, seconds(10))) {
        std::fprintf(stderr, "the collection screen never came\n");
        return 1;
    }
    QQuickItem *page = route->item();
    auto *controller = qobject_cast<HubCollectionController *>(page->property("controller").value<QObject *>());
    QQuickItem *grid = test::itemNamed(page, QStringLiteral("hubCollectionGrid"));
    if (!controller || !grid) {
        std::fprintf(stderr, "the screen has no controller or grid\n");
        return 1;
    }

    double rssAfter1000 = 0;
    double rssAfter5000 = 0;
    const auto noteMemory = [&] {
        const qsizetype loaded = controller->page().items.size();
        if (rssAfter1000 == 0 && loaded >= 1'000)
            rssAfter1000 = megabytes(test::residentBytes());
        if (rssAfter5000 == 0 && loaded >= kItems)
            rssAfter5000 = megabytes(test::residentBytes());
    };
    QObject::connect(controller, &HubCollectionController::pageChanged, controller, noteMemory);

    if (!runLoopUntil([&] { return controller->page().items.size() >= kHubPageSize && grid->height() > 0; }, seconds(10))) {
        std::fprintf(stderr, "the first page never came\n");
        return 1;
    }
    // The first page's tiles built and drawn before the scroll starts.
    runLoopFor(500);

    const auto endY = [&] {
        return grid->property("originY").toDouble() + grid->property("contentHeight").toDouble()
               + grid->property("bottomMargin").toDouble() - grid->height();
    };
    const double cellHeight = grid->property("cellHeight").toDouble();
    const int columns = grid->property("columns").toInt();

    std::vector<std::int64_t> steps;
    std::vector<double> stepUiMs;
    int endWaits = 0;
    // Steps that found the view above where the previous step left it.
    int jumpsBack = 0;
    double lastSet = -1;
    const bool trace = qEnvironmentVariableIsSet("ZV_BENCH_TRACE");
    bool waiting = false;
    bool done = false;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double y = grid->property("contentY").toDouble();
        const double end = endY();
        if (lastSet >= 0 && y < lastSet - 0.5) {
            ++jumpsBack;
            if (trace)
                std::fprintf(stderr, "jumped back from %.0f to %.0f with %lld items\n", lastSet, y,
                             (long long)controller->page().items.size());
        }
        if (y >= end - 0.5) {
            // At the loaded end: done once nothing more comes, else wait for the next page.
            if (controller->trailing().isEmpty()) {
                tick.stop();
                done = true;
            } else if (!waiting) {
                waiting = true;
                ++endWaits;
            }
            return;
        }
        waiting = false;
        const std::int64_t start = clock.monotonicMicros();
        steps.push_back(start);
        grid->setProperty("contentY", std::min(end, y + cellHeight));
        lastSet = grid->property("contentY").toDouble();
        stepUiMs.push_back(double(clock.monotonicMicros() - start) / 1000.0);
    });
    tick.start(kStepMs);
    const bool finished = runLoopUntil([&] { return done; }, minutes(10));
    runLoopFor(200);
    noteMemory();

    const std::vector<double> frameMs = frames.stepFrames(steps);
    int pages = 0;
    for (const test::ServiceCall &call : service.calls(QStringLiteral("/api/hub.php")))
        if (call.queryValue(QStringLiteral("collection")) == QString::number(kCollectionId) && call.status == 200)
            ++pages;
    const qsizetype loaded = controller->page().items.size();

    std::printf("items: %lld\ncolumns: %d\nsteps: %zu\nframes: %zu\n", (long long)loaded, columns, steps.size(), frameMs.size());
    std::printf("frame_ms_p50: %.2f\nframe_ms_p95: %.2f\n", percentileOf(frameMs, 0.5), percentileOf(frameMs, 0.95));
    std::printf("step_ui_ms_p50: %.2f\nstep_ui_ms_p95: %.2f\n", percentileOf(stepUiMs, 0.5), percentileOf(stepUiMs, 0.95));
    std::printf("pages: %d\nend_waits: %d\njumps_back: %d\n", pages, endWaits, jumpsBack);
    std::printf("rss_after_1000_mb: %.1f\nrss_after_5000_mb: %.1f\npeak_rss_mb: %.1f\n", rssAfter1000, rssAfter5000,
                megabytes(test::peakResidentBytes()));
    std::fflush(stdout);
    std::printf("categories_parse_ms: %.3f\n", categoriesParseMs());
    std::fflush(stdout);

    nav->popToFirst();
    runLoopFor(50);
    view.reset();
    container.reset();
    setMakerServiceBase(QUrl());
    if (!finished || loaded < kItems) {
        std::fprintf(stderr, "the collection reached %lld of %d items\n", (long long)loaded, kItems);
        return 1;
    }
    return 0;
}
