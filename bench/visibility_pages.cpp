// The live visibility pages over a large playlist, offscreen: "Live TV categories" with 2,000
// categories and the channels page of a category with 20,000 channels, both from the stand-in
// panel over loopback into a fresh database, pushed on the root navigator in an 1280 x 800
// window. The lists are loaded before each push, so the figures are the pages' own.
//
//     QT_QPA_PLATFORM=offscreen build/bench/visibility_pages
//
// Prints "name: value" lines: categories_page_ms and channels_page_ms (from the push to the
// first frame swapped with the rows built), toggle_ms (a switch activated to the first frame
// swapped with its row redrawn, median of 100), select_all_hide_ms (Select, Select all, Hide
// and Confirm of a category's 4,000 channels, to the first frame with the page back in its
// normal mode and the channels hidden) and peak_rss_mb.

#include "bench_app.h"
#include "bench_loop.h"
#include "bench_panel.h"
#include "bench_stats.h"
#include "frame_log.h"

#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "core/shell/beta_flag.h"
#include "data/database/app_database.h"
#include "features/settings/settings_routes.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "support/process_memory.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace std::chrono;
using namespace zv;
using namespace zv::bench;

namespace {

constexpr int kCategories = 2'000;
constexpr int kBigCategory = 20'000;
constexpr int kBulkCategory = 4'000;
constexpr int kToggles = 100;
const QSize kWindow(1280, 800);

// Depth first through the visual children, the item itself before its descendants, and the first
// match wins. A null item answers null, so a lookup can start from a page or a list that may not
// be there.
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

// `count` channels of one category, ids from `firstId` on.
QByteArray channelsJson(const QString &categoryId, int count, int firstId)
{
    // The text goes in unescaped, so the category id must hold no quotes or backslashes. The
    // callers' id ranges stay apart: 20,000 from 100,000 end at 119,999, and 4,000 from 200,000
    // end at 203,999.
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        // With i = 2 and firstId = 100,000 this gives num 3, the name "Channel 100002" and
        // stream_id 100002. The category id is written as a string, the stream id as a number.
        out += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"Channel " + QByteArray::number(firstId + i)
               + "\",\"stream_type\":\"live\",\"stream_id\":" + QByteArray::number(firstId + i)
               + ",\"stream_icon\":\"\",\"category_id\":\"" + categoryId.toUtf8() + "\"}";
    }
    return out + "]";
}

// `count` live categories with plain names (ids "1" on), none of which reads as adult.
QByteArray categoriesJson(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += "{\"category_id\":\"" + QByteArray::number(i + 1) + "\",\"category_name\":\"Country " + QByteArray::number(i + 1)
               + "\",\"parent_id\":0}";
    }
    return out + "]";
}

// Waits (on the animation tick) until `ready` holds, then answers the swap time in ms of the
// first frame that began after it, counted from `since`; none when it never does.
std::optional<double> firstFrameAfter(QQuickWindow &window, FrameLog &frames, const Clock &clock, std::int64_t since,
                                      const std::function<bool()> &ready)
{
    // Set once, at the first tick on which `ready` holds. Later ticks then skip `ready`, so its
    // cost stays out of the frames that follow.
    std::optional<std::int64_t> readyAt;
    // afterAnimating comes on the GUI thread before the scene graph is synchronised, so `ready`
    // may read items, and the frame of the very tick on which it turned true can already count.
    const auto connection = QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] {
        if (!readyAt && ready())
            readyAt = clock.monotonicMicros();
    });
    // An idle window draws nothing and so sends no afterAnimating. This request starts the first
    // tick, and those in the loop below keep frames coming until one qualifies.
    window.update();
    const bool came = runLoopUntil([&] {
        if (!readyAt) {
            window.update();
            return false;
        }
        std::lock_guard lock(frames.mutex);
        // A frame synchronised before readyAt may still show the old state, so it is passed over.
        // With since = 1,000,000, readyAt = 1,012,000 and a frame synchronised at 1,013,000 and
        // swapped at 1,020,000, the answer is 20.0 ms.
        for (const auto &frame : frames.frames)
            if (frame.syncMicros >= *readyAt)
                return true;
        window.update();
        return false;
    }, seconds(120), 1);
    // The slot holds references to this call's locals, so it has to go before either return, also
    // when the wait timed out.
    QObject::disconnect(connection);
    if (!came)
        return std::nullopt;
    std::lock_guard lock(frames.mutex);
    for (const auto &frame : frames.frames)
        if (frame.syncMicros >= *readyAt)
            return double(frame.swapMicros - since) / 1000.0;
    return std::nullopt;
}

// Loading has to be over as well as a value present, because a provider that reloads can still
// carry its earlier value. One that ends in an error without a value never meets the condition.
template<typename T>
bool settle(ProviderContainer &c, const AsyncProvider<T> &p)
{
    return test::waitUntil([&] {
        const auto v = c.read(p);
        return !v.isLoading() && v.hasValue();
    }, minutes(2));
}

// Writes to stderr, which keeps stdout to the "name: value" lines, and answers main's exit code.
int fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Sends QStandardPaths to its test locations, away from the user's own data, so it comes
    // before anything that may ask for a path.
    QStandardPaths::setTestModeEnabled(true);
    // The push times and the frame log both use this clock; a swap time minus a start time means
    // something only on a single time base.
    const Clock &clock = systemClock();

    test::XtreamCatalogue catalogue;
    catalogue.liveCategories = kCategories;
    catalogue.liveChannels = kCategories;
    test::XtreamPanel panel;
    panel.setCatalogue(catalogue);
    panel.setAnswer(QStringLiteral("get_live_categories"), {}, categoriesJson(kCategories));
    // Each id must be the same in four places: the panel's answer, the category_id of its
    // channels, the provider's argument and the route's categoryId.
    const QString bigId = test::XtreamCatalogue::liveCategoryId(0);
    const QString bulkId = test::XtreamCatalogue::liveCategoryId(1);
    panel.setAnswer(QStringLiteral("get_live_streams"), bigId, channelsJson(bigId, kBigCategory, 100'000));
    panel.setAnswer(QStringLiteral("get_live_streams"), bulkId, channelsJson(bulkId, kBulkCategory, 200'000));

    bench::BenchHome home;
    BetaFlag::load(home.prefs);
    BetaFlag::set(true);
    ProviderContainer container(home.storeOverrides({
        playlistHealthProvider.overrideWithValue(PlaylistHealth::ok),
    }));
    addPanelPlaylist(*container.read(appDatabaseProvider), home.secure, panel);
    // The last test looks at the value itself: the provider can have settled and still hold a null
    // repository.
    test::waitUntil([&] {
        const auto repo = container.read(contentRepoForActivePlaylistProvider);
        return !repo.isLoading() && repo.valueOrNull() && *repo.valueOrNull();
    }, minutes(1));
    // The lists the pages show, loaded and kept before the pushes.
    ProviderSubscription keepCategories = container.listen(allLiveCategoriesProvider, [](auto *, const auto &) {});
    // Held to the end of main, so the lists still have a listener after one page is popped and
    // before the next is pushed.
    ProviderSubscription keepBig = container.listen(allChannelsForCategoryProvider(bigId), [](auto *, const auto &) {});
    ProviderSubscription keepBulk = container.listen(allChannelsForCategoryProvider(bulkId), [](auto *, const auto &) {});
    // Kept apart from the size check so that the message tells a list that never settled from one
    // that settled with the wrong count.
    const bool categoriesSettled = settle(container, allLiveCategoriesProvider);
    if (!categoriesSettled || container.read(allLiveCategoriesProvider).valueOr({}).size() != kCategories) {
        std::fprintf(stderr, "settled %d, %lld categories\n", int(categoriesSettled),
                     static_cast<long long>(container.read(allLiveCategoriesProvider).valueOr({}).size()));
        return fail("the categories did not load");
    }
    if (!settle(container, allChannelsForCategoryProvider(bigId)) || !settle(container, allChannelsForCategoryProvider(bulkId)))
        return fail("the channels did not load");
    std::printf("categories: %lld\nbig_category_channels: %lld\n",
                static_cast<long long>(container.read(allLiveCategoriesProvider).valueOr({}).size()),
                static_cast<long long>(container.read(allChannelsForCategoryProvider(bigId)).valueOr({}).size()));

    // Locals are destroyed in reverse order: the view goes first, then the window, the engine and
    // last the container that the scene was built over.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QString error;
    Navigator *navigator = test::showRootNavigator(engine, container, window, view, QStringLiteral("visibility_pages_bench"), &error);
    if (!navigator)
        return fail(qPrintable(error));
    window.resize(kWindow);
    view->setSize(kWindow);
    FrameLog frames;
    // The watch begins before the first push, since firstFrameAfter finds its frames in this log
    // alone. The waits for exposure and the pause after it keep the window's start-up out of the
    // first figure.
    frames.watch(&window, clock);
    if (!runLoopUntil([&] { return window.isExposed(); }, seconds(10), 2))
        return fail("the window never showed");
    runLoopFor(300);

    // "Live TV categories".
    std::int64_t pushed = clock.monotonicMicros();
    NavRoute *route = navigator->push(QVariant(settingsPageUrl(QStringLiteral("LiveCategoriesSection"))));
    QQuickItem *rows = nullptr;
    // Runs on each animation tick inside the measured time, so the tree is searched only until the
    // list is found; after that just its count is read. The route's item can be null at first.
    const std::optional<double> categoriesMs = firstFrameAfter(window, frames, clock, pushed, [&] {
        if (!rows && route->item())
            rows = findItem(route->item(), QStringLiteral("categoryRows"));
        return rows && rows->property("count").toInt() == kCategories;
    });
    if (!categoriesMs)
        return fail("the categories page never drew its rows");
    std::printf("categories_page_ms: %.1f\n", *categoriesMs);
    runLoopFor(300);

    // Toggles of the first rows' switches, alternately off and on.
    std::vector<double> toggles;
    QQuickItem *page = route->item();
    for (int i = 0; i < kToggles; ++i) {
        // Gathered anew each round, so no pointer is kept across a redraw that might have replaced
        // a row's items. The search ends before the clock is read and adds nothing to the figure.
        QList<QQuickItem *> switches;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
            for (QQuickItem *child : at->childItems()) {
                if (child->objectName() == u"visibilitySwitch")
                    switches.append(child);
                collect(child);
            }
        };
        collect(page);
        // The index below runs from 0 to 4, so five switches are the least that will do.
        if (switches.size() < 5)
            return fail("no switches on the page");
        // With i = 7 this takes switch 2, which i = 2 already flipped, so it goes back. Over 100
        // rounds each of the five positions gets 20 turns.
        QQuickItem *stop = switches.at(i % 5);
        QQuickItem *row = stop->parentItem();
        // Read before the activation, so the wait is for a change in either direction. The state
        // belongs to the switch's parent, the row.
        const bool before = row->property("shown").toBool();
        const std::int64_t at = clock.monotonicMicros();
        QMetaObject::invokeMethod(stop, "activate");
        const std::optional<double> ms = firstFrameAfter(window, frames, clock, at, [&] { return row->property("shown").toBool() != before; });
        if (!ms)
            return fail("a switch never redrew");
        toggles.push_back(*ms);
    }
    std::printf("toggle_ms: %.2f\n", medianOf(toggles));
    navigator->pop();
    runLoopFor(500);

    // The channels page of the 20,000-channel category.
    pushed = clock.monotonicMicros();
    route = navigator->push(QVariant(settingsPageUrl(QStringLiteral("CategoryChannelsSection"))),
                            {{QStringLiteral("categoryId"), bigId}, {QStringLiteral("categoryName"), QStringLiteral("Big")}});
    QQuickItem *list = nullptr;
    // The count can be right before any row is built, so a channelRow must exist too. It is tested
    // last, which spares the tree search until the count matches.
    const std::optional<double> channelsMs = firstFrameAfter(window, frames, clock, pushed, [&] {
        if (!list && route->item())
            list = findItem(route->item(), QStringLiteral("channelList"));
        return list && list->property("count").toInt() == kBigCategory && findItem(list, QStringLiteral("channelRow"));
    });
    if (!channelsMs)
        return fail("the channels page never drew its rows");
    std::printf("channels_page_ms: %.1f\n", *channelsMs);
    navigator->pop();
    runLoopFor(500);

    // Select, Select all, Hide and Confirm of 4,000 channels.
    route = navigator->push(QVariant(settingsPageUrl(QStringLiteral("CategoryChannelsSection"))),
                            {{QStringLiteral("categoryId"), bulkId}, {QStringLiteral("categoryName"), QStringLiteral("Bulk")}});
    // The old pointer belongs to the page just popped. Left in place, it would make the `!list`
    // test skip the new lookup and the wait would read an item of the former page.
    list = nullptr;
    if (!runLoopUntil([&] {
            if (!list && route->item())
                list = findItem(route->item(), QStringLiteral("channelList"));
            return list && list->property("count").toInt() == kBulkCategory && findItem(list, QStringLiteral("selectChannelsButton"));
        }, seconds(60)))
        return fail("the bulk category never showed");
    runLoopFor(300);
    // The time runs from here across all four steps, including the waits for the selection bar and
    // for the confirmation to open.
    const std::int64_t started = clock.monotonicMicros();
    QMetaObject::invokeMethod(findItem(list, QStringLiteral("selectChannelsButton")), "activate");
    QQuickItem *bar = findItem(route->item(), QStringLiteral("channelSelectBar"));
    if (!runLoopUntil([&] { return bar->isVisible(); }, seconds(30), 1))
        return fail("selection mode never came");
    // No event loop turn lies between these two calls, so Hide follows directly on the selection
    // that Select all made.
    QMetaObject::invokeMethod(findItem(bar, QStringLiteral("selectAllButton")), "activate");
    QMetaObject::invokeMethod(findItem(bar, QStringLiteral("hideSelectedButton")), "activate");
    // The confirmation is looked up through the window's popups, not under the route's item where
    // the page's own controls are found.
    if (!runLoopUntil([&] { return test::popupItemNamed(window, QStringLiteral("confirmButton")) != nullptr; }, seconds(30), 1))
        return fail("the confirmation never opened");
    QMetaObject::invokeMethod(test::popupItemNamed(window, QStringLiteral("confirmButton")), "pressed");
    const QString hiddenKey = hiddenSetKey(hiddenChannelsKey, QStringLiteral("p"));
    // A hidden bar shows only that selection mode ended. The stored list must also hold 4,000
    // entries, and a key not yet written counts as an empty list, so the wait goes on.
    const std::optional<double> bulkMs = firstFrameAfter(window, frames, clock, started, [&] {
        return !bar->isVisible() && home.prefs.getStringList(hiddenKey).value_or(QStringList{}).size() == kBulkCategory
               && findItem(list, QStringLiteral("channelRow"));
    });
    if (!bulkMs)
        return fail("the bulk hide never finished");
    std::printf("select_all_hide_ms: %.1f\n", *bulkMs);
    std::printf("peak_rss_mb: %.1f\n", megabytes(test::peakResidentBytes()));
    navigator->pop();
    runLoopFor(300);
    BetaFlag::set(false);
    return 0;
}
