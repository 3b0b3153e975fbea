#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/category.h"
#include "data/models/live_channel.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"

#include <QList>
#include <QString>

namespace zv {

// The live catalogue of a playlist other than the active one, as the second-channel picker
// offers it: fetched whole from its panel once a run, then filtered by the session's adult
// rules and that playlist's hidden sets. UI thread only.

struct OtherPlaylistCatalogue
{
    QList<Category> categories;
    QList<LiveChannel> channels;
    bool operator==(const OtherPlaylistCatalogue &) const = default;
};

// Kept for the run once read, so a second pick from the same playlist asks its panel nothing;
// the picker invalidates a member it cannot trust. Never an error: a playlist that is gone,
// has no panel login or whose stream list fails gives an empty catalogue, and failed
// categories give none. The channels carry the playlist's id.
extern const Family<QString, AsyncProvider<OtherPlaylistCatalogue>> otherPlaylistCatalogueProvider;

// Without categories the adult channels cannot be told apart, so while adult content is
// hidden such a catalogue offers nothing.
OtherPlaylistCatalogue adultSafeOtherCatalogue(const QList<LiveChannel> &channels, const QList<Category> &categories,
                                               AdultVisibility visibility, bool strict);
// Drops the channels and categories hidden on `playlistId`; both lists keep their order.
OtherPlaylistCatalogue hiddenSafeOtherCatalogue(const QList<LiveChannel> &channels, const QList<Category> &categories,
                                                const QString &playlistId, const HiddenByPlaylist &hiddenCategories,
                                                const HiddenByPlaylist &hiddenChannels);
// Judges each channel by the hidden sets of its own playlist (the active one for a channel
// without a playlist id): recently watched and favourite channels come from any playlist.
QList<LiveChannel> dropHiddenOnOwnLine(const QList<LiveChannel> &channels, const QString &activePlaylistId,
                                       const HiddenByPlaylist &hiddenCategories, const HiddenByPlaylist &hiddenChannels);

} // namespace zv
