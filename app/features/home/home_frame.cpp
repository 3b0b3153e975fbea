/*
 * Works out the home's belt sizes, its rows and the moment it counts as ready. homeRowsProvider
 * gathers what it watches into a HomeFrameState and leaves the decisions to homeRowsFor, which
 * touches no provider. homeReadyProvider runs homeWarmUp under a time limit: success and time-out
 * both mean ready, while a failed load makes the provider fail.
 */
#include "features/home/home_frame.h"

#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "features/home/hero_movies.h"
#include "features/home/home_routes.h"
#include "state/home/home_feeds.h"
#include "state/active_content.h"
#include "state/home/continue_watching.h"
#include "state/hidden_content_sets.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace zv {

HomeBeltSizes homeBeltSizesFor(double uiScale)
{
    HomeBeltSizes sizes;
    sizes.posterWidth = 180 * uiScale;
    // Only the poster part scales, the 50 for text stays fixed: scale 1 gives 270 + 50 = 320,
    // scale 1.5 gives 405 + 50 = 455.
    sizes.posterBeltHeight = 1.5 * sizes.posterWidth + 6 + 8 + 20 + 16;
    sizes.topTenRowHeight = 260 * uiScale;
    sizes.sharedTileWidth = 210 * uiScale;
    sizes.sharedTileHeight = 190 * uiScale;
    return sizes;
}

double homeHeroHeightFor(double windowHeight)
{
    // A window 600 high gives 342; 400 would give 228 and is raised to 250, 800 would give 456 and
    // is held at 380.
    return std::clamp(windowHeight * 0.57, 250.0, 380.0);
}

const QList<HomeHubRailSlot> &homeHubRailSlots()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The slugs go into row keys and must differ from each other.
    static const QList<HomeHubRailSlot> rails{
        {QStringLiteral("free_movies"), QStringLiteral("Free Movies")},
        {QStringLiteral("kids"), QStringLiteral("Kids")},
        {QStringLiteral("game_shows"), QStringLiteral("Game Shows")},
        {QStringLiteral("crime"), QStringLiteral("Crime")},
        {QStringLiteral("ufo"), QStringLiteral("UFO & Unexplained")},
    };
    return rails;
}

const Provider<bool> homeNeedsFreeRailsProvider = Provider<bool>([](Ref &ref) {
    const auto films = ref.watch(allMoviesProvider);
    const auto series = ref.watch(allSeriesProvider);
    // Until both lists have settled the catalogue is not known to be empty, so the rails do not
    // show up just because loading takes time.
    if (films.isLoading() || series.isLoading())
        return false;
    // hasValue() comes first because it guards the dereference; a failed list counts as empty.
    const bool noFilms = !films.hasValue() || films.valueOrNull()->isEmpty();
    const bool noSeries = !series.hasValue() || series.valueOrNull()->isEmpty();
    return noFilms && noSeries;
}).named("homeNeedsFreeRailsProvider");

QList<HomeRow> homeRowsFor(const HomeFrameState &state)
{
    if (state.repositoryFailed)
        return {HomeRow{HomeRowKind::empty, QStringLiteral("empty"), std::nullopt, std::nullopt}};

    QList<HomeRow> rows{HomeRow{HomeRowKind::hero, QStringLiteral("hero"), std::nullopt, std::nullopt}};
    if (state.needsFreeRails)
        rows.append(HomeRow{HomeRowKind::discover, QStringLiteral("discover"), std::nullopt, std::nullopt});
    // An unknown playlist brings the rails without the discover row, which needs needsFreeRails.
    if (!state.playlistKnown || state.needsFreeRails) {
        for (const HomeHubRailSlot &slot : homeHubRailSlots())
            rows.append(HomeRow{HomeRowKind::hubRail, QStringLiteral("rail:") + slot.slug, std::nullopt, slot});
    }
    for (HomeBelt belt : state.order) {
        const QString key = homeBeltStorageKey(belt);
        // Live and recordings get no row even when the user's order contains them.
        if (state.hidden.contains(key) || belt == HomeBelt::live || belt == HomeBelt::recordings)
            continue;
        // Shorts are the one belt that does not depend on a playlist, so they stay when it is
        // missing, expired or refused.
        const bool fromProvider = belt != HomeBelt::shorts;
        if (fromProvider && state.playlistUnusable)
            continue;
        // Without a playlist a provider belt would be an empty row, which draws nothing.
        if (fromProvider && !state.playlistKnown)
            continue;
        rows.append(HomeRow{HomeRowKind::belt, QStringLiteral("belt:") + key, belt, std::nullopt});
    }
    return rows;
}

const Provider<QList<HomeRow>> homeRowsProvider = Provider<QList<HomeRow>>([](Ref &ref) {
    HomeFrameState state;
    const auto repository = ref.watch(contentRepoForActivePlaylistProvider);
    state.repositoryFailed = !repository.hasValue() && !repository.isLoading();
    // The other fields are still at their defaults here; homeRowsFor does not read them once
    // repositoryFailed is set.
    if (state.repositoryFailed)
        return homeRowsFor(state);
    const auto playlists = ref.watch(playlistsProvider);
    state.playlistKnown = playlists.hasValue() && !playlists.valueOrNull()->isEmpty();
    state.playlistUnusable = ref.watch(playlistUnusableProvider);
    state.needsFreeRails = ref.watch(homeNeedsFreeRailsProvider);
    state.order = ref.watch(homeBeltOrderProvider);
    state.hidden = ref.watch(hiddenHomeBeltsProvider).toSet();
    return homeRowsFor(state);
}).named("homeRowsProvider");

const Provider<Clock *> homeReadyClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("homeReadyClockProvider");

namespace {

// The first failure of the warm-up, none when everything came.
struct WarmUpOutcome
{
    std::exception_ptr failure;
};

// Waits for every feed, so that a failing one is reported only once the others have come too.
// Never throws, so that a feed's own time-out is not taken for the home's.
QCoro::Task<WarmUpOutcome> homeWarmUp(Ref ref)
{
    std::exception_ptr failure;
    // Works only inside a catch block, since std::current_exception() is null elsewhere. "First"
    // follows the order of the awaits, not of time: if films and series both fail, the films'
    // error is kept.
    const auto keepFirst = [&failure] {
        if (!failure)
            failure = std::current_exception();
    };
    try {
        auto repositoryPending = ref.watch(contentRepoForActivePlaylistProvider.future());
        // A null repository leaves nothing to warm up and counts as success. A failed one ends the
        // warm-up below, before a feed is asked for.
        if (!co_await std::move(repositoryPending))
            co_return WarmUpOutcome{};
    } catch (...) {
        co_return WarmUpOutcome{std::current_exception()};
    }
    // All four are requested before the first is awaited, so they can load side by side.
    auto films = ref.watch(recentlyAddedProvider.future());
    auto series = ref.watch(recentSeriesProvider.future());
    auto resumes = ref.watch(continueWatchingProvider.future());
    auto heroFilms = ref.watch(heroMoviesProvider.future());
    // Each await has its own try, so one failure does not skip the waits after it.
    try {
        co_await std::move(films);
    } catch (...) {
        keepFirst();
    }
    try {
        co_await std::move(series);
    } catch (...) {
        keepFirst();
    }
    try {
        co_await std::move(resumes);
    } catch (...) {
        keepFirst();
    }
    try {
        co_await std::move(heroFilms);
    } catch (...) {
        keepFirst();
    }
    co_return WarmUpOutcome{failure};
}

} // namespace

const AsyncProvider<bool> homeReadyProvider = AsyncProvider<bool>([](Ref ref) -> QCoro::Task<bool> {
    Clock *clock = ref.watch(homeReadyClockProvider);
    std::exception_ptr failure;
    try {
        failure = (co_await withTimeout(homeWarmUp(ref), std::chrono::seconds(kHomeReadyLimitSecs), *clock)).failure;
    } catch (const TimeoutError &) {
        // The limit ran out: the home opens with what has arrived by then.
        co_return true;
    }
    // Rethrown outside the try above, so a feed's own TimeoutError is not caught there and turned
    // into "ready".
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}).named("homeReadyProvider");

} // namespace zv
