#pragma once

namespace zv {

// Registers the Live lists with the QML holder registry, so views can watch them by name:
// "allLiveCategoriesProvider", "liveCategoriesProvider", "catchupChannelsProvider",
// "recentlyWatchedChannelsProvider", "ownRecentlyWatchedChannelsProvider", and the families
// "liveChannelsProvider" (args: a category id, null or "" for all channels) and
// "pinnedCategoryChannelsProvider" (args: a pin selection id). Channels reach QML as maps of
// streamId, name, streamIcon, categoryId, playlistId, identity, num, isAdult and tvArchive;
// categories as maps of categoryId and categoryName. Call once at start-up.
void registerLiveListQmlHolders();

} // namespace zv
