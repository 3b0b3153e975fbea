// The home billboard and the headline tickers at rest: the kit gallery's wide hero (five
// slides, turning by itself every 18 s) and both ticker bars in a 1600 × 900 window on the
// OpenGL scene graph (run it under Xvfb) for 60 s, then the same page with hero and tickers
// hidden for 60 s. Pictures come from a loopback image host.
//
// Prints "name: value" lines: ui_cpu_ms_per_s (the process's CPU time per wall second) and
// frame_ms_p50 / frame_ms_p95 (from a frame's synchronisation to its swap), each also with the
// suffix _hidden for the page without them.

#include "core/app_library.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include <time.h>

using namespace zv;

namespace {

constexpr int kRunMs = 60'000;

const char kScene[] = R"(
import QtQuick
import ZelvoView

Item {
    id: page
    required property string posterUrl
    required property string deadUrl
    property bool shown: true
    width: 1600
    height: 900

    Column {
        visible: page.shown
        spacing: 24
        HeroGallerySection {
            id: hero
            posterUrl: page.posterUrl
            backdropUrl: page.posterUrl
            deadUrl: page.deadUrl
            heroWidth: 1600
            Component.onCompleted: hero.narrowHero.visible = false
        }
        TickerGallerySection {}
    }
}
)";

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

// Frame times are taken on the render thread; the UI thread reads them once the run is over.
struct FrameTimes
{
    std::mutex mutex;
    std::vector<double> ms;
    QElapsedTimer clock;
    std::atomic<qint64> syncAt{-1};
};

void measure(QQuickWindow &window, FrameTimes &frames, const char *suffix)
{
    {
        std::lock_guard lock(frames.mutex);
        frames.ms.clear();
    }
    const double cpuBefore = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    test::spin(kRunMs);
    const double cpuMs = processCpuMs() - cpuBefore;
    const double wallS = double(wall.elapsed()) / 1000.0;
    std::vector<double> ms;
    {
        std::lock_guard lock(frames.mutex);
        ms = frames.ms;
    }
    Q_UNUSED(window);
    std::printf("ui_cpu_ms_per_s%s: %.1f\nframe_ms_p50%s: %.1f\nframe_ms_p95%s: %.1f\nframes%s: %zu\n", suffix,
                cpuMs / wallS, suffix, percentile(ms, 0.5), suffix, percentile(ms, 0.95), suffix, ms.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    test::ImageHost images;
    test::ArtworkScope artwork;
    const QUrl poster = images.generated(QSize(600, 900), QStringLiteral("bench-poster"));
    const QUrl dead = images.missing(QStringLiteral("bench-backdrop.jpg"));

    ProviderContainer container;
    QQmlEngine engine;
    prepareEngine(engine);
    QmlContainerLink::attach(engine, &container);
    QQmlComponent component(&engine);
    // As if the scene were a file of the gallery's folder, whose sections it uses.
    component.setData(kScene, QUrl::fromLocalFile(QStringLiteral(ZV_SOURCE_DIR "/tests/qml/gallery/HeroTickerIdle.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("posterUrl"), poster.toString()}, {QStringLiteral("deadUrl"), dead.toString()}})));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow window;
    window.resize(1600, 900);
    root->setParentItem(window.contentItem());
    FrameTimes frames;
    frames.clock.start();
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window,
                     [&frames] { frames.syncAt = frames.clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] {
        const qint64 at = frames.syncAt.exchange(-1);
        if (at < 0)
            return;
        std::lock_guard lock(frames.mutex);
        frames.ms.push_back(double(frames.clock.nsecsElapsed() - at) / 1e6);
    }, Qt::DirectConnection);
    window.show();
    // The pictures load and the first turns settle before the measure begins.
    test::spin(3'000);

    measure(window, frames, "");
    root->setProperty("shown", false);
    test::spin(500);
    measure(window, frames, "_hidden");
    root.reset();
    return 0;
}
