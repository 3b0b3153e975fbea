#pragma once

#include "data/models/movie.h"
#include "data/models/series.h"
#include "state/friends_state.h"
#include "state/hidden_content_sets.h"
#include "state/sharing_placeholder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

// The My List and shared-with-me belts' rules, apart from the views.

// What the My List belt may show of the watch list.
struct MyListInputs
{
    QList<Movie> movies;
    QList<Series> series;
    // The playlist of a title that names none.
    QString activePlaylistId;
    // Adult category ids by playlist id; category ids are the provider's own, so a title is
    // tested against its own playlist's set only.
    QHash<QString, QSet<QString>> adultIdsByPlaylist;
    HiddenByPlaylist hiddenVod;
    HiddenByPlaylist hiddenSeries;
};

struct MyListTitles
{
    QList<Movie> movies;
    QList<Series> series;
    bool operator==(const MyListTitles &) const = default;
};

// Without high-resolution names, adult titles, titles of their playlist's adult categories and
// of categories hidden on their playlist.
MyListTitles myListTitles(const MyListInputs &inputs);

// One tile of the shared-with-me belt.
struct SharedTileView
{
    QString title;
    QString sender; // "From <name>"
    QString pictureUrl; // empty: the placeholder
    bool operator==(const SharedTileView &) const = default;
};

// The poster found for a logo-less film or series share, none while unknown.
using SharePosterLookup = std::function<std::optional<QString>(const SharedItem &share)>;

// Whether a share without a logo looks for a catalogue poster.
bool shareWantsPoster(const SharedItem &share);
SharedTileView sharedTileView(const SharedItem &share, const QString &fromText, const SharePosterLookup &poster);

} // namespace zv
