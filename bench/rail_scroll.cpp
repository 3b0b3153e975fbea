// Three rails stacked like the home screen's, each a Belt of 200 PosterCards ending in a view-all
// tile, in a 1600 × 900 window on the OpenGL scene graph (run it under Xvfb), with posters from a
// loopback host: 400 distinct 600 × 900 JPEGs behind 600 addresses, every twentieth answering
// 404. Right is held on the top rail from its first card to its view-all tile, a press every
// 33 ms as a held key's auto-repeat sends them, then Left back to the first card; the rail rests
// at the start and at the end long enough for the posters on screen to load.
//
// Prints "name: value" lines: step_ui_ms_p50 / step_ui_ms_p95, the UI thread's part of a key step
// (the key's handling and the moves of the rail's scroll animation until the next key, which
// build or rebind the cards coming into reach); moves and move_ui_ms_p50 / _p95, the same work
// counted from a press that moved the focus on to the next one (a press that finds the next
// card still beyond the window's edge moves nothing); step_ui_cpu_ms_p50 / _p95, the UI thread's
// CPU time in a step, without the waits for a core of a busy machine; frame_ms_p50 / frame_ms_p95 (from a key press to
// the swap of the first frame synchronised after it); peak_rss_mb; cards_built (PosterCards made
// over the whole run, the first screen's included); requests (answered by the host).

#include "bench_loop.h"
#include "bench_stats.h"
#include "frame_log.h"
#include "poster_host.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "support/artwork_scope.h"
#include "support/image_host.h"
#include "support/process_memory.h"
#include "support/stand_in_server.h"
#include "widgets/belt_focus_reveal.h"
#include "widgets/dpad_focus.h"

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono;
using namespace zv;
using namespace zv::bench;

namespace {

constexpr int kRails = 3;
constexpr int kCards = 200;
constexpr int kStepMs = 33;
// Longer than the artwork's four network tries and their waits (3 s) and the plain GET.
constexpr int kRestMs = 4'500;

const char kScene[] = R"(
import QtQuick
import ZelvoView

Window {
    id: root
    required property string base
    property int built: 0

    readonly property Item firstRail: rails.count > 0 ? rails.itemAt(0) : null
    width: 1600
    height: 900
    visible: true
    color: ZelvoTheme.bgPrimary

    DpadRescue {
        anchors.fill: parent

        Column {
            width: parent.width

            Repeater {
                id: rails
                model: 3

                Belt {
                    id: rail
                    required property int index
                    width: root.width
                    title: "Rail " + index
                    itemCount: 200
                    itemHeight: 320
                    viewAllLabel: "View all"
                    onViewAll: {}
                    itemBuilder: Component {
                        PosterCard {
                            required property int index
                            readonly property int item: rail.index * 200 + index
                            width: 180
                            name: "Film " + item + (item % 3 === 0 ? ": a title long enough to be cut short" : "")
                            posterUrl: root.base + item + ".jpg"
                            subtitle: String(1960 + item % 60)
                            rating: item % 4 === 0 ? "0" : (5 + (item % 50) / 10).toFixed(1)
                            progress: item % 7 === 0 ? (item % 10) / 10 : NaN
                            onTap: {}
                            Component.onCompleted: root.built++
                        }
                    }
                }
            }
        }
    }
}
)";


// An animation that never ends and calls back on every tick of the GUI thread's animation
// timer. Animations are advanced in the order they started, so one started before the rail's
// scroll animation and one restarted after it bracket that animation's work in every tick.
class TickProbe : public QAbstractAnimation
{
public:
    explicit TickProbe(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_onTick(); }

private:
    std::function<void()> m_onTick;
};

// The card or tile holding the focus, as an item of the rail's row: its index in the row, or -1.
int focusedCell(QQuickItem *list, QQuickWindow *window)
{
    QQuickItem *focused = window->activeFocusItem();
    const int count = list->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *slot = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, slot), Q_ARG(int, i));
        if (slot && focused && slot->isAncestorOf(focused))
            return i;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const Clock &clock = systemClock();

    test::ArtworkScope artwork;
    test::StandInServer host;
    std::atomic<int> requests = 0;
    const QString base = servePosters(host, [&requests](int) { ++requests; });

    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine);
    std::unique_ptr<QObject> root = makePosterScene(component, kScene, QStringLiteral("rail_scroll.qml"), base);
    if (!root)
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    window->requestActivate();
    auto *rail = qvariant_cast<QQuickItem *>(window->property("firstRail"));
    auto *rowPart = rail ? qvariant_cast<QQuickItem *>(rail->property("row")) : nullptr;
    auto *list = rowPart ? rowPart->findChild<QQuickItem *>(QStringLiteral("beltList")) : nullptr;
    if (!list) {
        std::fprintf(stderr, "no rail\n");
        return 1;
    }

    bench::FrameLog frames;
    frames.watch(window, clock);
    if (!runLoopUntil([&] { return window->isExposed() && list->width() > 0; }, seconds(10))) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }
    runLoopUntil([&] { return window->isActive(); }, seconds(2));
    if (!moveFocus(BeltFocusReveal::leadingFocusable(rowPart, Qt::LeftToRight)) || focusedCell(list, window) != 0) {
        std::fprintf(stderr, "the first card took no focus\n");
        return 1;
    }
    runLoopFor(kRestMs);

    std::vector<std::int64_t> steps;
    std::vector<double> stepUiMs;
    // The same work counted per card the focus moved on: from a press that moved it to the next.
    std::vector<double> moveUiMs;
    std::vector<double> stepCpuMs;
    std::int64_t tickStart = -1;
    double tickCpu = 0;
    TickProbe tickBegin([&] {
        tickStart = clock.monotonicMicros();
        tickCpu = threadCpuMs();
    });
    TickProbe tickEnd([&] {
        if (tickStart >= 0 && !stepUiMs.empty()) {
            const double ms = double(clock.monotonicMicros() - tickStart) / 1000.0;
            stepUiMs.back() += ms;
            stepCpuMs.back() += threadCpuMs() - tickCpu;
            if (!moveUiMs.empty())
                moveUiMs.back() += ms;
        }
        tickStart = -1;
    });

    std::vector<double> moves;
    // Holds `key` until the focus reaches cell `last` of the row (or stops moving).
    const auto hold = [&](Qt::Key key, int last) {
        bool first = true;
        int stuck = 0;
        int at = focusedCell(list, window);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        bool done = false;
        tickBegin.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), !first);
            first = false;
            const std::int64_t start = clock.monotonicMicros();
            const double cpu = threadCpuMs();
            steps.push_back(start);
            QGuiApplication::sendEvent(window, &press);
            const double ms = double(clock.monotonicMicros() - start) / 1000.0;
            stepUiMs.push_back(ms);
            stepCpuMs.push_back(threadCpuMs() - cpu);
            // After the scroll animation the key may have started, so that it is bracketed.
            tickEnd.stop();
            tickEnd.start();
            const int now = focusedCell(list, window);
            if (now != at)
                moveUiMs.push_back(0);
            if (!moveUiMs.empty())
                moveUiMs.back() += ms;
            stuck = now == at ? stuck + 1 : 0;
            at = now;
            if (now == last || stuck >= 10) {
                tick.stop();
                done = true;
            }
        });
        tick.start(kStepMs);
        runLoopUntil([&] { return done; }, minutes(5));
        // The last step's animation runs out before the key is let go.
        runLoopFor(300);
        tickBegin.stop();
        tickEnd.stop();
        moves.insert(moves.end(), moveUiMs.begin(), moveUiMs.end());
        moveUiMs.clear();
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &release);
        return at == last;
    };

    const int cells = list->property("count").toInt();
    if (!hold(Qt::Key_Right, cells - 1)) {
        std::fprintf(stderr, "Right stopped short of the view-all tile\n");
        return 1;
    }
    runLoopFor(kRestMs);
    if (!hold(Qt::Key_Left, 0)) {
        std::fprintf(stderr, "Left stopped short of the first card\n");
        return 1;
    }
    runLoopFor(1'000);

    const std::vector<double> frameMs = frames.stepFrames(steps);
    std::printf("rails: %d\ncards: %d\nsteps: %zu\nframes: %zu\n", kRails, kCards, steps.size(), frameMs.size());
    std::printf("step_ui_ms_p50: %.2f\nstep_ui_ms_p95: %.2f\n", percentileOf(stepUiMs, 0.5), percentileOf(stepUiMs, 0.95));
    std::printf("step_ui_cpu_ms_p50: %.2f\nstep_ui_cpu_ms_p95: %.2f\n", percentileOf(stepCpuMs, 0.5), percentileOf(stepCpuMs, 0.95));
    std::printf("moves: %zu\nmove_ui_ms_p50: %.2f\nmove_ui_ms_p95: %.2f\n", moves.size(), percentileOf(moves, 0.5), percentileOf(moves, 0.95));
    std::printf("frame_ms_p50: %.2f\nframe_ms_p95: %.2f\n", percentileOf(frameMs, 0.5), percentileOf(frameMs, 0.95));
    std::printf("peak_rss_mb: %.1f\n", megabytes(test::peakResidentBytes()));
    std::printf("cards_built: %d\nrequests: %d\n", window->property("built").toInt(), requests.load());
    std::fflush(stdout);

    root.reset();
    return 0;
}
