#pragma once

#include "state/search/search_answering.h"
#include "state/search/visible_live_search.h"
#include "state/search_title_lookups.h"

namespace zv {

// Name searches of the Movies and Series tabs, the index-only title lookups and the channel
// lookups, built from the search tab's blocks. Answers keep corpus order and are not capped.

// The tabs' own search texts, written by those tabs; kept for the whole run.
extern const SettableProvider<QString> movieTabQueryProvider;
extern const SettableProvider<QString> seriesTabQueryProvider;
extern const AsyncProvider<QList<Movie>> catalogMovieResultsProvider;
extern const AsyncProvider<QList<Series>> catalogSeriesResultsProvider;
// Adult-filtered channels of the search scope by name; dividers and hidden channels included.
// visibleLiveSearchProvider (visible_live_search.h) is this without them.
extern const Family<QString, AsyncProvider<QList<LiveChannel>>> catalogLiveSearchProvider;

// Index hits of the playlists, then (with `allowNetworkScan`) scans of those without a
// completed index. `q` is trimmed and lower-cased by the caller.
QCoro::Task<QList<Movie>> moviesInScope(Ref ref, QString q, QStringList playlistIds, bool allowNetworkScan = true);
QCoro::Task<QList<Series>> seriesInScope(Ref ref, QString q, QStringList playlistIds, bool allowNetworkScan = true);

// A channel of another playlist is judged by that playlist's sets; one of the active playlist,
// or without a playlist id, by the active playlist's own.
QList<LiveChannel> applyHiddenLiveOnOwnLine(const QList<LiveChannel> &channels, const QSet<QString> &activeHiddenChannels,
                                            const QSet<QString> &activeHiddenCategories, const QString &activePlaylistId,
                                            const HiddenByPlaylist &allHiddenChannels, const HiddenByPlaylist &allHiddenCategories);

} // namespace zv
