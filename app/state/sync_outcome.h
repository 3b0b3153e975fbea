#pragma once

#include <QStringList>

namespace zv {

// What one sync pass did. The empty outcome (every count 0, nothing pulled) stands for a pass
// that did not run or failed.
struct SyncOutcome
{
    int favouritesAdded = 0;
    int groupsAdded = 0;
    int membersAdded = 0;
    // Pulled favourites and members left out: the service matched no playlist of this device.
    int skipped = 0;
    // The pull reached the service and its answer was applied.
    bool pulled = false;
    int removed = 0;
    // Names of the playlists other devices added for this one.
    QStringList playlistsAdded;
    int hiddenAdded = 0;
    int ordersChanged = 0;

    // What a pass brought in or took away; skipped and pulled count for nothing.
    bool changedAnything() const
    {
        return favouritesAdded + groupsAdded + membersAdded > 0 || removed > 0 || hiddenAdded > 0 || ordersChanged > 0
            || !playlistsAdded.isEmpty();
    }
    SyncOutcome withRemoved(int removedCount, QStringList playlistNames) const
    {
        SyncOutcome copy = *this;
        copy.removed = removedCount;
        copy.playlistsAdded = std::move(playlistNames);
        return copy;
    }
    bool operator==(const SyncOutcome &) const = default;
};

} // namespace zv
