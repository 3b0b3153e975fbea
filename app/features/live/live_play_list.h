#pragma once

#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "features/player/player_routes.h"
#include "player/live_handoff_offer.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class ProviderContainer;

// Turns a channel list into the player's zap list and opens the player on the tapped channel.
// The Live tab, the full guide and the per-channel guide open live channels through here.
// UI thread only.

struct PlayLiveListOptions
{
    QString sourceLabel;
    std::optional<LiveHandoffOffer> handoff;
    bool handBack = false;
    // LiveZapContext::sourceKey: "" for all channels, none when the list does not say.
    std::optional<QString> sourceKey;
};

// A half-open range of list indices.
struct LiveZapWindow
{
    int first = 0;
    int end = 0;
    bool operator==(const LiveZapWindow &) const = default;
};

// Lists longer than liveZapWholeLimit give the tapped index ± liveZapReach, clamped to the
// list; shorter ones are used whole. An empty list gives an empty window.
inline constexpr int liveZapWholeLimit = 400;
inline constexpr int liveZapReach = 150;
LiveZapWindow liveZapWindow(int size, int index);

// Builds the window's playables one after another with one shared login cache while a line
// check for the tapped channel's playlist runs, then opens the player and completes when it
// has closed. A tapped channel without a playable shows "unable_to_play" and opens nothing.
// Nothing opens when `context` went away meanwhile. An index outside the list does nothing.
QCoro::Task<void> playLiveList(QObject *context, ProviderContainer &ref, QList<LiveChannel> channels, int index,
                               PlayLiveListOptions options = {});

// How playLiveList opens the player: openPlayer, unless tests or the benchmark put their own.
using LivePlayerOpener =
    std::function<QCoro::Task<void>(QObject *context, ProviderContainer &ref, Playable playable, OpenPlayerOptions options)>;
extern const Provider<LivePlayerOpener> livePlayerOpenerProvider;
// What the player route returned when it closed last (lastPlayerResult, unless tests put their
// own): the channel the viewer had zapped to.
using LivePlayerResult = std::function<std::optional<Playable>()>;
extern const Provider<LivePlayerResult> livePlayerResultProvider;

} // namespace zv
