// The recordings screen as the standalone page (RecordingsScreenPage.qml over its controller),
// pushed on a root navigator in a 1600 × 900 window on the OpenGL scene graph (run it under
// Xvfb), over a real recorder and library on a temporary folder of 500 recording files, with two
// record-nows running and the in-memory recorder behind the bookings.
//
// Prints "name: value" lines: open_ms_p50 / open_ms (the median of RUNS openings: from the
// push until the first frame swapped after the screen showed its 500 rows, both banners and its
// storage banner; each opening pops the last), open_ui_ms (the UI thread's CPU time of that
// median opening), tick_ms_p50 / tick_ms_p95 (the UI thread's CPU time of one ticker second:
// the fake clock moved on a second, the clocks retexted and the frame after it polished and
// synchronised, over TICKS seconds), tick_frame_ms_p95 (wall time from the tick to that frame's
// swap), bar_tick_ms_p50 / bar_tick_ms_p95 (the same for the shell's recording bar alone, its
// four chips of record-nows retexted, after the screen was popped) and resets (model resets
// seen while ticking, of the screen's lists and the bar's chips: 0, or a tick dropped the
// focused row).
// Exits 1 when a step never completes.

#include "bench_loop.h"
#include "bench_stats.h"
#include "frame_log.h"

#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/recordings/recordings_screen_controller.h"
#include "features/shell/recording_bar_controller.h"
#include "support/recordings_screen_scene.h"
#include "support/root_navigator_scene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;
using namespace zv::bench;

namespace {

constexpr int kFiles = 500;
constexpr int kRuns = 15;
constexpr int kTicks = 200;
const QUrl kPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingsScreenPage.qml"));
const QUrl kBarUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingBar.qml"));
constexpr int kBarChips = 4;

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

std::size_t swapped(FrameLog &frames)
{
    std::lock_guard lock(frames.mutex);
    return frames.frames.size();
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = envInt("RUNS", kRuns);
    const int ticks = envInt("TICKS", kTicks);
    const Clock &wall = systemClock();

    test::RecordingsScreenWorld world(50'000'000'000LL);
    world.addFiles(kFiles);
    world.addActive(1, QStringLiteral("News 24"), 3'000);
    world.addActive(2, QStringLiteral("Sport 1"), 120);

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QString error;
    Navigator *nav = test::showRootNavigator(engine, *world.container, window, view, QStringLiteral("recordings_screen"), &error);
    if (!nav) {
        std::fprintf(stderr, "the navigator failed: %s\n", qPrintable(error));
        return 1;
    }
    window.resize(1600, 900);
    view->setSize(QSizeF(1600, 900));
    FrameLog frames;
    frames.watch(&window, wall);
    if (!runLoopUntil([&] { return window.isExposed(); }, seconds(10))) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }

    std::vector<double> openMs;
    std::vector<double> openUiMs;
    QQuickItem *page = nullptr;
    RecordingsScreenController *controller = nullptr;
    for (int run = 0; run < runs; ++run) {
        if (page) {
            nav->pop();
            runLoopFor(200);
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        NavRoute *route = nav->push(QVariant(kPageUrl), {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(nav)}});
        const auto shown = [&] {
            page = route ? route->item() : nullptr;
            QQuickItem *screen = page ? page->property("screen").value<QQuickItem *>() : nullptr;
            controller = screen ? qobject_cast<RecordingsScreenController *>(screen->property("controller").value<QObject *>()) : nullptr;
            return controller && controller->listState() == RecordingsScreenController::ListState::Rows
                   && controller->recordings()->count() == kFiles && controller->actives()->count() == 2
                   && test::itemNamed(page, QStringLiteral("rec-stop-2")) && test::itemNamed(page, QStringLiteral("recordings-first-row"));
        };
        if (!runLoopUntil(shown, seconds(20), 1)) {
            std::fprintf(stderr, "the screen never showed its rows\n");
            return 1;
        }
        const std::size_t before = swapped(frames);
        if (!runLoopUntil([&] { return swapped(frames) > before; }, seconds(5), 1)) {
            std::fprintf(stderr, "no frame after the opening\n");
            return 1;
        }
        openMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        openUiMs.push_back(threadCpuMs() - cpuStart);
    }

    // The screen stays open; the focus sits on the first stop button, as it does by itself.
    runLoopFor(300);
    int resets = 0;
    QObject::connect(controller->recordings(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(controller->actives(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::vector<double> tickUiMs;
    std::vector<double> tickFrameMs;
    for (int t = 0; t < ticks; ++t) {
        const std::size_t before = swapped(frames);
        const std::int64_t start = wall.monotonicMicros();
        const double cpuStart = threadCpuMs();
        world.clock.advanceMs(1000);
        if (!runLoopUntil([&] { return swapped(frames) > before; }, seconds(5), 1)) {
            std::fprintf(stderr, "no frame after tick %d\n", t);
            return 1;
        }
        tickUiMs.push_back(threadCpuMs() - cpuStart);
        std::int64_t swap = 0;
        {
            std::lock_guard lock(frames.mutex);
            swap = frames.frames.back().swapMicros;
        }
        tickFrameMs.push_back(double(swap - start) / 1000.0);
    }

    // The shell's recording bar alone with four record-nows: its chips retexted each second.
    nav->pop();
    runLoopFor(200);
    world.addActive(3, QStringLiteral("Cinema Classics"), 4'000);
    world.addActive(4, QStringLiteral("Kids Channel"), 61);
    QQmlComponent barComponent(&engine, kBarUrl);
    std::unique_ptr<QObject> made(barComponent.createWithInitialProperties(
        {{QStringLiteral("clock"), QVariant::fromValue<QObject *>(&world.clock)}}));
    auto *bar = qobject_cast<QQuickItem *>(made.get());
    if (!bar) {
        std::fprintf(stderr, "the bar failed: %s\n", qPrintable(barComponent.errorString()));
        return 1;
    }
    bar->setParentItem(window.contentItem());
    bar->setWidth(1600);
    bar->setY(900 - 44);
    auto *barController = qobject_cast<RecordingBarController *>(bar->property("controller").value<QObject *>());
    if (!runLoopUntil([&] { return barController && barController->chips()->count() == kBarChips; }, seconds(5), 1)) {
        std::fprintf(stderr, "the bar never showed its chips\n");
        return 1;
    }
    runLoopFor(300);
    QObject::connect(barController->chips(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::vector<double> barTickUiMs;
    for (int t = 0; t < ticks; ++t) {
        const std::size_t before = swapped(frames);
        const double cpuStart = threadCpuMs();
        world.clock.advanceMs(1000);
        if (!runLoopUntil([&] { return swapped(frames) > before; }, seconds(5), 1)) {
            std::fprintf(stderr, "no frame after bar tick %d\n", t);
            return 1;
        }
        barTickUiMs.push_back(threadCpuMs() - cpuStart);
    }

    std::printf("files: %d\nrecord_nows: 2\nruns: %d\n", kFiles, runs);
    std::printf("open_ms: %.1f\n", medianOf(openMs));
    std::printf("open_ms_p95: %.1f\n", percentileOf(openMs, 0.95));
    std::printf("open_ui_ms: %.1f\n", medianOf(openUiMs));
    std::printf("ticks: %d\n", ticks);
    std::printf("tick_ms_p50: %.2f\n", medianOf(tickUiMs));
    std::printf("tick_ms_p95: %.2f\n", percentileOf(tickUiMs, 0.95));
    std::printf("tick_frame_ms_p95: %.2f\n", percentileOf(tickFrameMs, 0.95));
    std::printf("bar_chips: %d\n", kBarChips);
    std::printf("bar_tick_ms_p50: %.2f\n", medianOf(barTickUiMs));
    std::printf("bar_tick_ms_p95: %.2f\n", percentileOf(barTickUiMs, 0.95));
    std::printf("resets: %d\n", resets);
    made.reset();
    runLoopFor(100);
    return resets == 0 ? 0 : 1;
}
