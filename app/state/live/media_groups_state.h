#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class MediaGroupsRepository;

// The read side of the user's media groups: the groups of one content type ("channel",
// "movie", "series") for the current profile, how many members the viewer can see, and the
// members as displayable items with the viewer's hidden and adult rules applied.

// Over the database; its profile resolver answers the settings row's current profile.
extern const Provider<std::shared_ptr<MediaGroupsRepository>> mediaGroupsRepositoryProvider;
// The current profile's groups of a content type, by position, then creation time. Kept.
extern const Family<QString, StreamProvider<QList<MediaGroup>>> mediaGroupsProvider;
// Members of a group the viewer may see, by group id; neither the adult rules nor the
// missing-title rule apply to the count. Disposed with the last watcher.
extern const Family<QString, StreamProvider<int>> groupMemberCountProvider;
// The members of a group built from their stored fields, without a catalogue lookup; loading
// while the hidden sets load. Disposed with the last watcher.
extern const Family<QString, StreamProvider<QList<LiveChannel>>> channelsInGroupProvider;
extern const Family<QString, StreamProvider<QList<Movie>>> moviesInGroupProvider;
extern const Family<QString, StreamProvider<QList<Series>>> seriesInGroupProvider;

// A group among category selections: "__group__" + group id.
inline const QString groupSelPrefix = QStringLiteral("__group__");
QString groupSelId(const QString &groupId);
// Everything after the prefix, even when the group id holds the prefix again.
QString groupIdOf(const QString &selectionId);
bool isGroupSel(const std::optional<QString> &selectionId);

// Whether a member is left out of a group's item list: adult while adult content is hidden
// (its flag or a filing-tagged title), without a title, or of a playlist this device does
// not know (only when it knows some). Pure.
bool groupMemberHidden(bool adultHidden, const MediaGroupMember &member, const QSet<QString> &knownPlaylists);

} // namespace zv
