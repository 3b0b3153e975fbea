/*
 * Opens a guide source in two stages: it picks the channel list by the source's kind, then builds
 * a live item for each channel, one after the other. The caller's stillWanted is asked after the
 * list and after each build, so an abandoned opening stops at the next check and returns nothing,
 * not a partial result.
 */
#include "state/guide/guide_source_channels.h"

#include "core/reactive/provider_container.h"
#include "state/content_actions/playable_builders.h"
#include "state/favourites/favourite_channels.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"

#include <memory>

namespace zv {

QCoro::Task<std::optional<GuideSourceChannels>> loadGuideSourceChannels(ProviderContainer &container, GuideSource source,
                                                                         int cap, std::function<bool()> stillWanted)
{
    QList<LiveChannel> channels;
    if (source.isFavourites) {
        auto reading = container.read(favouriteChannelsProvider.future());
        channels = co_await std::move(reading);
    } else if (source.isRecents) {
        // As loaded now: the list is not waited for.
        channels = container.read(recentlyWatchedChannelsProvider).valueOr({});
    } else {
        auto reading = container.read(liveChannelsProvider(source.categoryId.value_or(QString())).future());
        channels = co_await std::move(reading);
    }
    if (!stillWanted())
        co_return std::nullopt;
    GuideSourceChannels opened;
    // Taken before the cap and the builds: a source whose channels all fail to give an item still
    // reports true, with both lists empty.
    opened.hadChannels = !channels.isEmpty();
    // The cap limits the channels tried, not the items made: with a cap of 50 and 3 channels
    // giving no item, 47 remain.
    if (channels.size() > cap)
        channels.resize(cap);
    auto logins = std::make_shared<LiveLoginCache>();
    for (const LiveChannel &channel : std::as_const(channels)) {
        auto building = buildLivePlayable(container, channel, logins);
        std::optional<Playable> item = co_await std::move(building);
        if (!stillWanted())
            co_return std::nullopt;
        // Both lists grow together, so the same index means the same channel in each.
        if (item) {
            opened.channels.append(channel);
            opened.items.append(std::move(*item));
        }
    }
    co_return opened;
}

} // namespace zv
