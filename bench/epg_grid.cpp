// The programme grid over 1,000 channels with a week of guide: an M3U playlist and its XMLTV
// guide (both written by bench/make_xmltv.py) served on loopback, added and imported through the
// app's own playlist repository and guide import into a fresh database, then the standalone
// guide page on all channels in a 1600 x 1000 window on the OpenGL scene graph (run it on an
// Xvfb display of its own). Down is held at 30 presses a second to the last row; on ten rows
// from there upwards Right is held from the cursor to the window's end and Left back to its
// start; then the wheel turns at 30 notches a second back to the top.
//
//     bench/make_xmltv.py /tmp/g.xml.gz --programmes 384000 --now $(date +%s) --gzip --m3u /tmp/g.m3u
//     xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/epg_grid /tmp/g.m3u /tmp/g.xml.gz
//
// Prints "name: value" lines: first_paint_ms (from the push to the first frame swapped with
// every visible row filled), key_scroll_frame_ms_p50/_p95/_max and wheel_scroll_frame_ms_p50/
// _p95/_max (from a key press or wheel notch to the swap of the first frame synchronised after
// it), right_scroll_frame_ms_p50/_p95/_max for the Right presses alike, key_step_ui_ms_p50/_p95
// and right_step_ui_ms_p50/_p95 (the UI thread's part of a press: its CPU time from the press to
// the next, so the key's handling, the frames and what the press queued, never its waits),
// key_step_sync_ms_* and right_step_sync_ms_* (the key's own handling), row_items_max and
// block_items_max (row items alive at once, the list's reuse pool included, and block items in
// them or kept by the grid for the next row), peak_rss_mb and
// rss_after_scroll_mb (the peak counted from the page's push; the import's own is printed as
// import_peak_rss_mb).

#include "bench_app.h"
#include "bench_loop.h"
#include "frame_log.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/sources/epg_ingest.h"
#include "features/guide/guide_routes.h"
#include "state/active_content.h"
#include "state/live/live_lists.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/process_memory.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace std::chrono;
using namespace zv;
using namespace zv::bench;

namespace {

constexpr int kStepMs = 33;
const QSize kWindow(1600, 1000);

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(std::lround(p * double(values.size() - 1)))];
}

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The rows list's delegates and their blocks, counted over what is alive.
struct Built
{
    int rows = 0;
    int blocks = 0;
    // Every row on screen shows its programmes.
    bool visibleFilled = true;
};

Built countBuilt(QQuickItem *rowsList)
{
    Built built;
    auto *content = qvariant_cast<QQuickItem *>(rowsList->property("contentItem"));
    const double top = rowsList->property("contentY").toDouble();
    const double bottom = top + rowsList->height();
    for (QQuickItem *row : content->childItems()) {
        if (row->objectName() != u"gridRow")
            continue;
        ++built.rows;
        int blocks = 0;
        for (QQuickItem *child : row->childItems())
            blocks += child->objectName() == u"programmeBlock" ? 1 : 0;
        built.blocks += blocks;
        if (row->isVisible() && row->y() + row->height() > top && row->y() < bottom && blocks == 0)
            built.visibleFilled = false;
    }
    return built;
}

// The CPU time the calling thread has used, in microseconds: what the UI thread worked, not
// what it waited (for the render thread, for events).
std::int64_t threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

int usage()
{
    std::fprintf(stderr, "usage: epg_grid M3U_FILE XMLTV_FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return usage();
    QFile m3uFile(args.at(1));
    QFile guideFile(args.at(2));
    if (!m3uFile.open(QIODevice::ReadOnly) || !guideFile.open(QIODevice::ReadOnly))
        return usage();
    const Clock &clock = systemClock();

    test::StandInServer host;
    host.route("GET", QStringLiteral("/list.m3u"), test::StandInReply::text(m3uFile.readAll(), "audio/x-mpegurl"));
    host.route("GET", QStringLiteral("/guide.xml"), test::StandInReply::text(guideFile.readAll(), "application/octet-stream"));

    bench::BenchHome home;
    ProviderContainer container(home.storeOverrides({
        playlistHealthProvider.overrideWithValue(PlaylistHealth::ok),
    }));

    // The playlist and its guide, as the add-playlist form stores them.
    const auto repository = container.read(playlistRepositoryProvider);
    const Playlist playlist = test::runTask(repository->addM3u(host.url(QStringLiteral("/guide.xml")).toString(),
                                                               host.url(QStringLiteral("/list.m3u")).toString(),
                                                               QStringLiteral("Bench")),
                                            minutes(2));
    test::waitUntil([&] {
        const auto repo = container.read(contentRepoForActivePlaylistProvider);
        return !repo.isLoading() && repo.valueOrNull() && *repo.valueOrNull();
    }, minutes(1));
    const auto all = liveChannelsProvider(QString());
    test::waitUntil([&] {
        const auto v = container.read(all);
        return !v.isLoading() && (v.hasError() || !v.valueOr({}).isEmpty());
    }, minutes(2));
    const qsizetype channels = container.read(all).valueOr({}).size();
    // The guide as a source of the playlist, imported by the app's guide import; it may have
    // started a run itself, so the guide is in once the table stops growing.
    AppDatabase &db = *container.read(appDatabaseProvider);
    EpgSourcesCompanion source;
    source.id = QStringLiteral("bench");
    source.playlistId = playlist.id;
    source.url = host.url(QStringLiteral("/guide.xml")).toString();
    source.label = QStringLiteral("Bench guide");
    source.enabled = true;
    test::runTask(db.upsertEpgSource(source));
    const auto ingest = container.read(epgIngestProvider);
    if (ingest)
        test::runTask(ingest->refresh(playlist.id, EpgIngest::Force::yes), minutes(10));
    const auto storedRows = [&db] {
        return test::runTask(db.call<qint64>([](SqlConnection &c) {
            return c.queryOne(QStringLiteral("SELECT count(*) FROM epg_entries"))->values().at(0).toLongLong();
        }));
    };
    qint64 programmes = 0;
    const std::int64_t importDeadline = clock.monotonicMicros() + 300'000'000;
    for (int still = 0; still < 4 && clock.monotonicMicros() < importDeadline;) {
        runLoopFor(500);
        const qint64 now = storedRows();
        still = now > 0 && now == programmes ? still + 1 : 0;
        programmes = now;
    }
    std::printf("channels: %lld\nprogrammes: %lld\n", static_cast<long long>(channels), static_cast<long long>(programmes));
    if (channels == 0 || programmes == 0) {
        std::fprintf(stderr, "no channels or no guide\n");
        return 1;
    }
    std::printf("import_peak_rss_mb: %.1f\n", megabytes(test::peakResidentBytes()));
    // The peak from here on is the guide page's: the kernel starts the high-water mark anew.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QString error;
    Navigator *navigator = test::showRootNavigator(engine, container, window, view, QStringLiteral("epg_grid_bench"), &error);
    if (!navigator) {
        std::fprintf(stderr, "scene failed: %s\n", qPrintable(error));
        return 1;
    }
    window.resize(kWindow);
    view->setSize(kWindow);
    window.setColor(Qt::black);

    bench::FrameLog frames;
    frames.watch(&window, clock);
    if (!runLoopUntil([&] { return window.isExposed(); }, seconds(10), 2)) {
        std::fprintf(stderr, "the window never showed\n");
        return 1;
    }
    runLoopFor(300);

    // First paint: the push, then the first frame synchronised once the visible rows are filled.
    const std::int64_t pushed = clock.monotonicMicros();
    detail::detachTask(openStandaloneGuideScreen(view.get(), std::nullopt, std::nullopt), "bench guide");
    QQuickItem *rows = nullptr;
    std::optional<std::int64_t> filledAt;
    QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] {
        if (filledAt)
            return;
        if (!rows)
            rows = findItem(window.contentItem(), QStringLiteral("gridRows"));
        if (rows && rows->height() > 0) {
            const Built built = countBuilt(rows);
            if (built.rows > 0 && built.visibleFilled)
                filledAt = clock.monotonicMicros();
        }
    });
    if (!runLoopUntil([&] { return filledAt.has_value(); }, seconds(60), 2)) {
        std::fprintf(stderr, "the visible rows were never filled\n");
        return 1;
    }
    runLoopFor(200);
    double firstPaintMs = 0;
    {
        std::lock_guard lock(frames.mutex);
        for (const auto &frame : frames.frames) {
            if (frame.syncMicros >= *filledAt) {
                firstPaintMs = double(frame.swapMicros - pushed) / 1000.0;
                break;
            }
        }
    }
    // The page names its grid; a grid of its own name when hosted directly.
    QQuickItem *grid = findItem(window.contentItem(), QStringLiteral("guideGrid"));
    if (!grid)
        grid = findItem(window.contentItem(), QStringLiteral("epgGrid"));
    auto *controller = grid ? qvariant_cast<QObject *>(grid->property("controller")) : nullptr;
    if (!controller) {
        std::fprintf(stderr, "no grid on the page\n");
        return 1;
    }
    const int count = controller->property("count").toInt();
    window.requestActivate();
    grid->forceActiveFocus();
    runLoopFor(500);
    std::fprintf(stderr, "first paint after %.1f ms; %d rows; focus %s\n", firstPaintMs, count,
                 grid->hasActiveFocus() ? "on the grid" : "elsewhere");

    int rowItemsMax = 0;
    int blockItemsMax = 0;
    // Blocks kept for the next row to take are alive too.
    QObject *blockPool = grid->findChild<QObject *>(QStringLiteral("blockPool"));
    const auto sample = [&] {
        const Built built = countBuilt(rows);
        rowItemsMax = std::max(rowItemsMax, built.rows);
        blockItemsMax = std::max(blockItemsMax, built.blocks + (blockPool ? blockPool->property("spares").toInt() : 0));
    };
    // Each step's start, its own handling's time, and the UI thread's CPU time from the step to
    // the next tick: the key's handling, the frames and whatever the step queued.
    struct Steps
    {
        std::vector<std::int64_t> starts;
        std::vector<double> syncMs;
        std::vector<double> uiMs;
    };
    const auto pace = [&](const std::function<bool()> &step, Steps &steps) {
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        bool done = false;
        bool last = false;
        std::optional<std::int64_t> cpuAtStep;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const std::int64_t cpu = threadCpuMicros();
            if (cpuAtStep)
                steps.uiMs.push_back(double(cpu - *cpuAtStep) / 1000.0);
            // The counting is the bench's own; it is left out of the steps' time.
            sample();
            if (last) {
                tick.stop();
                done = true;
                return;
            }
            const std::int64_t start = clock.monotonicMicros();
            cpuAtStep = threadCpuMicros();
            steps.starts.push_back(start);
            last = !step();
            steps.syncMs.push_back(double(clock.monotonicMicros() - start) / 1000.0);
        });
        tick.start(kStepMs);
        runLoopUntil([&] { return done; }, minutes(10), 2);
    };
    const auto sendKey = [&](QEvent::Type type, int key, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QGuiApplication::sendEvent(grid, &event);
    };

    // Down held: the first press, then auto-repeats, until the cursor is on the last row.
    // The keys go to the grid itself: a window without a window manager is never active.
    Steps keySteps;
    bool first = true;
    int stuck = 0;
    pace([&] {
        const int before = controller->property("cursorRow").toInt();
        sendKey(QEvent::KeyPress, Qt::Key_Down, !first);
        first = false;
        const int after = controller->property("cursorRow").toInt();
        stuck = after == before ? stuck + 1 : 0;
        return after < count - 1 && stuck < 10;
    }, keySteps);
    sendKey(QEvent::KeyRelease, Qt::Key_Down, false);
    if (stuck >= 10) {
        std::fprintf(stderr, "Down did not move the cursor\n");
        return 1;
    }
    runLoopFor(500);

    // Right held from the cursor to the window's end, then Left held back to its start, on ten
    // rows going up; the Right presses are measured.
    Steps rightSteps;
    Steps leftSteps;
    const auto hold = [&](int key, Steps &steps) {
        bool repeat = false;
        pace([&] {
            const double before = controller->property("cursorTime").toDouble();
            sendKey(QEvent::KeyPress, key, repeat);
            repeat = true;
            return controller->property("cursorTime").toDouble() != before;
        }, steps);
        sendKey(QEvent::KeyRelease, key, false);
        runLoopFor(300);
    };
    for (int sweep = 0; sweep < 10; ++sweep) {
        hold(Qt::Key_Right, rightSteps);
        hold(Qt::Key_Left, leftSteps);
        sendKey(QEvent::KeyPress, Qt::Key_Up, false);
        sendKey(QEvent::KeyRelease, Qt::Key_Up, false);
        runLoopFor(300);
    }
    if (rightSteps.starts.size() < 20) {
        std::fprintf(stderr, "Right did not move the cursor\n");
        return 1;
    }

    // The wheel over the rows, a notch at a time, back to the top.
    Steps wheelSteps;
    const QPointF local(rows->width() / 4, rows->height() / 2);
    const QPointF at = rows->mapToScene(local);
    int still = 0;
    pace([&] {
        const double before = rows->property("contentY").toDouble();
        // To the rows list itself, as the window would hand it on: no pointer is over the window.
        QWheelEvent wheel(local, window.mapToGlobal(at), QPoint(0, 120), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The list reads its speed from the time between notches.
        wheel.setTimestamp(quint64(clock.monotonicMicros() / 1000));
        QGuiApplication::sendEvent(rows, &wheel);
        runLoopFor(0);
        const double after = rows->property("contentY").toDouble();
        still = after == before ? still + 1 : 0;
        return after > 0.5 && still < 300;
    }, wheelSteps);
    if (still >= 300)
        std::fprintf(stderr, "the wheel stopped moving the rows at %.0f px\n", rows->property("contentY").toDouble());
    runLoopFor(500);
    sample();
    const double rssAfter = megabytes(test::residentBytes());

    const std::vector<double> keyMs = frames.stepFrames(keySteps.starts);
    const std::vector<double> rightMs = frames.stepFrames(rightSteps.starts);
    const std::vector<double> wheelMs = frames.stepFrames(wheelSteps.starts);
    const auto maxOf = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("rows: %d\nkey_steps: %zu\nright_steps: %zu\nwheel_steps: %zu\n", count, keySteps.starts.size(),
                rightSteps.starts.size(), wheelSteps.starts.size());
    std::printf("first_paint_ms: %.1f\n", firstPaintMs);
    std::printf("key_scroll_frame_ms_p50: %.2f\nkey_scroll_frame_ms_p95: %.2f\nkey_scroll_frame_ms_max: %.2f\n",
                percentile(keyMs, 0.5), percentile(keyMs, 0.95), maxOf(keyMs));
    std::printf("right_scroll_frame_ms_p50: %.2f\nright_scroll_frame_ms_p95: %.2f\nright_scroll_frame_ms_max: %.2f\n",
                percentile(rightMs, 0.5), percentile(rightMs, 0.95), maxOf(rightMs));
    std::printf("wheel_scroll_frame_ms_p50: %.2f\nwheel_scroll_frame_ms_p95: %.2f\nwheel_scroll_frame_ms_max: %.2f\n",
                percentile(wheelMs, 0.5), percentile(wheelMs, 0.95), maxOf(wheelMs));
    for (const auto &[name, steps] : {std::pair<const char *, const Steps *>{"key", &keySteps}, {"right", &rightSteps}}) {
        const std::vector<double> &ui = steps->uiMs;
        std::printf("%s_step_ui_ms_p50: %.2f\n%s_step_ui_ms_p95: %.2f\n%s_step_ui_ms_max: %.2f\n", name, percentile(ui, 0.5),
                    name, percentile(ui, 0.95), name, maxOf(ui));
        std::printf("%s_step_sync_ms_p50: %.2f\n%s_step_sync_ms_p95: %.2f\n", name, percentile(steps->syncMs, 0.5), name,
                    percentile(steps->syncMs, 0.95));
    }
    std::printf("row_items_max: %d\nblock_items_max: %d\n", rowItemsMax, blockItemsMax);
    std::printf("peak_rss_mb: %.1f\nrss_after_scroll_mb: %.1f\n", megabytes(test::peakResidentBytes()), rssAfter);
    std::fflush(stdout);

    navigator->pop();
    runLoopFor(300);
    view.reset();
    container.dispose();
    return 0;
}
