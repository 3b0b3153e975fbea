#pragma once

#include "data/models/live_channel.h"
#include "player/playable.h"
#include "state/guide/guide_sources.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace zv {

class ProviderContainer;

// What opening a guide source gave: its channels (at most the cap, in order) that could be
// made live items, with those items; `hadChannels` is false when the source held none.
struct GuideSourceChannels
{
    bool hadChannels = false;
    QList<LiveChannel> channels;
    QList<Playable> items;
};

// Reads the source's channels (favourites awaited, recents as loaded now, else the category's
// list, none meaning all) and makes each a live item, one login resolution for the batch. None
// when `stillWanted` answers false after a wait. Errors of the lists propagate.
QCoro::Task<std::optional<GuideSourceChannels>> loadGuideSourceChannels(ProviderContainer &container, GuideSource source,
                                                                         int cap, std::function<bool()> stillWanted);

} // namespace zv
