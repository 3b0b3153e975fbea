#pragma once

#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QList>

namespace zv {

// The stored channel favourites of the current profile as channels, hidden and adult rules
// applied, in the favourites' order.
extern const AsyncProvider<QList<LiveChannel>> favouriteChannelsProvider;

} // namespace zv
