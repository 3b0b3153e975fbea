/*
 * Maps a selection id to one channel provider and watches it through the caller's ViewRef. The
 * fixed ids are compared first, then the pin and group forms are recognised. Anything left over is
 * handed to liveChannelsProvider as it stands, "" included, so a new fixed id needs its own branch
 * above that last line or it would be looked up as a category.
 */
#include "features/live/live_selection.h"

#include "core/reactive/view_ref.h"
#include "features/live/live_neighbour_hooks.h"
#include "state/favourites/favourite_channels.h"
#include "state/friends_state.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/media_groups_state.h"
#include "state/pinned_live_categories.h"

namespace zv {

AsyncValue<QList<LiveChannel>> watchLiveSelectionChannels(const ViewRef &ref, const QString &selectionId)
{
    if (selectionId == liveFavouritesSel)
        return ref.watch(favouriteChannelsProvider);
    if (selectionId == liveRecentSel)
        return ref.watch(recentlyWatchedChannelsProvider);
    if (selectionId == liveCatchupSel)
        return ref.watch(catchupChannelsProvider);
    // A settled empty list, so the caller sees no channels rather than a list that is still
    // loading.
    if (selectionId == liveRemindersSel)
        return AsyncValue<QList<LiveChannel>>::data({});
    if (selectionId == liveSharedWithMeSel)
        return ref.watch(resolvedSharedChannelsProvider);
    if (selectionId == liveSharedByMeSel)
        return ref.watch(resolvedSentChannelsProvider);
    if (isPinnedSel(selectionId))
        return ref.watch(pinnedCategoryChannelsProvider(selectionId));
    if (isGroupSel(selectionId))
        return ref.watch(channelsInGroupProvider(groupIdOf(selectionId)));
    return ref.watch(liveChannelsProvider(selectionId));
}

} // namespace zv
