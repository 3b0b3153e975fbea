#pragma once

#include "core/async/clock.h"
#include "core/reactive/provider.h"
#include "state/home_belts.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

// The home screen's frame: which rows it shows and when, the sizes every belt gets, and when
// the home counts as ready. UI thread only.

// What the frame hands every belt, in logical pixels, for the UI scale s.
struct HomeBeltSizes
{
    double posterWidth = 0;       // 180·s: every poster belt, the shorts cards
    double posterBeltHeight = 0;  // a 2:3 poster of that width and 50 for its text lines
    double topTenRowHeight = 0;   // 260·s
    double sharedTileWidth = 0;   // 210·s
    double sharedTileHeight = 0;  // 190·s
    bool operator==(const HomeBeltSizes &) const = default;
};
HomeBeltSizes homeBeltSizesFor(double uiScale);

// The hero's height for a window: 0.57 of its height within 250..380.
double homeHeroHeightFor(double windowHeight);

// One free-hub rail the frame shows while the catalogue is empty or no playlist is known.
struct HomeHubRailSlot
{
    QString slug;
    QString title;  // fixed English, not a translation key
};
const QList<HomeHubRailSlot> &homeHubRailSlots();

// True once the home's catalogue is known to be empty: neither list loading, the films failed
// or empty and the series failed or empty.
extern const Provider<bool> homeNeedsFreeRailsProvider;

// The clock of the home's 90 s readiness limit; tests put a FakeClock here.
extern const Provider<Clock *> homeReadyClockProvider;
inline constexpr int kHomeReadyLimitSecs = 90;

enum class HomeRowKind { hero, discover, hubRail, belt, empty };

// One row of the home list. `key` is unique within a list and stays with the row when the
// order changes, so a view keeps the row's delegate and its focus.
struct HomeRow
{
    HomeRowKind kind = HomeRowKind::belt;
    QString key;
    std::optional<HomeBelt> belt;
    std::optional<HomeHubRailSlot> rail;

    bool operator==(const HomeRow &other) const
    {
        return kind == other.kind && key == other.key && belt == other.belt
            && (rail ? other.rail && rail->slug == other.rail->slug : !other.rail);
    }
};

// What one build of the list looks at.
struct HomeFrameState
{
    bool repositoryFailed = false;  // the active playlist's content repository failed to load
    bool playlistKnown = false;     // the playlist list has loaded and is not empty
    bool playlistUnusable = false;  // expired or refused by its provider
    bool needsFreeRails = false;
    QList<HomeBelt> order;
    QSet<QString> hidden;           // storage keys switched off in the home-layout settings
};

// The rows for one state: only the empty state when the repository failed; else the hero, the
// discover belt and the free-hub rails as the catalogue and the playlists ask, then each built,
// shown belt in the user's order. Pure.
QList<HomeRow> homeRowsFor(const HomeFrameState &state);

// The rows of the state the container holds now.
extern const Provider<QList<HomeRow>> homeRowsProvider;

} // namespace zv
