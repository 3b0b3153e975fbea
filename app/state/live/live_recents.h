#pragma once

#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

class ProviderContainer;

// The channels the current profile watched last, on this device and on the account's other
// devices, each resolved to the playlist it was watched on. UI thread only.

struct RecentChannelRow
{
    qint64 at = 0; // epoch milliseconds of the viewing
    LiveChannel channel;

    bool operator==(const RecentChannelRow &) const = default;
};

// At most 30 of this device's viewings, newest first, one per stream id; re-emitted whenever
// the history changes. A failing history ends it in an error.
extern const AsyncProvider<QList<RecentChannelRow>> localRecentChannelRowsProvider;
// The local rows' channels alone.
extern const Provider<AsyncValue<QList<LiveChannel>>> ownRecentlyWatchedChannelsProvider;
// The local rows merged with the other devices' viewings, newest first, at most 30. Loading and
// errors of the local rows pass through; the merge itself never fails.
extern const Provider<AsyncValue<QList<LiveChannel>>> recentlyWatchedChannelsProvider;
// Stream id to playlist id of the channel favourites, made once per run.
extern const AsyncProvider<QHash<QString, QString>> favouritePlaylistIndexProvider;

// The playlist that owns a channel, from the recents, the whole list and the favourites as they
// are now; none when none of them knows (callers then use the active playlist).
std::optional<QString> playlistOfChannel(const Ref &ref, const QString &streamId);
std::optional<QString> playlistOfChannel(ProviderContainer &container, const QString &streamId);

inline constexpr int recentChannelsLimit = 30;

} // namespace zv
