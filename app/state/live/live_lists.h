#pragma once

#include "state/live/live_clock.h"

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/category.h"
#include "data/models/live_channel.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace zv {

class Clock;
class ContentRepository;

// The Live tab's categories and channel lists of the active playlist, and the lists of pinned
// categories of any playlist. Every list is kept for the run and rebuilt from what it watches.
// A category key is a category id; the empty key (and a null one from QML) is the whole
// playlist. UI thread only.


// Adult-filtered, in the saved live category order; failures give no categories.
extern const AsyncProvider<QList<Category>> allLiveCategoriesProvider;
// The above without the hidden live categories.
extern const AsyncProvider<QList<Category>> liveCategoriesProvider;
// The adult-filtered channels of a category, stamped with the active playlist's id. A category
// whose own list is empty or fails is served from the whole list.
extern const Family<QString, AsyncProvider<QList<LiveChannel>>> allChannelsForCategoryProvider;
// What the channel column shows: no divider rows, no hidden channels (nor, for the whole list,
// channels of hidden categories), in the saved channel order of a category, or in the rail's
// category order for the whole list.
extern const Family<QString, AsyncProvider<QList<LiveChannel>>> liveChannelsProvider;
// The channels of a pinned category, keyed by its selection id ("pin:" playlist ":" category).
// Never an error: every failure is an empty list.
extern const Family<QString, AsyncProvider<QList<LiveChannel>>> pinnedCategoryChannelsProvider;
// The channels of the whole list that offer catch-up; loading and errors pass through.
extern const Provider<AsyncValue<QList<LiveChannel>>> catchupChannelsProvider;

// A banner row such as "=== NEWS ===": a run of three or more of # = - * _.
bool isChannelDividerName(const QString &name);
// An unreadable hidden view hides nothing.
QCoro::Task<HiddenByPlaylist> hiddenByPlaylistOrNone(QCoro::Task<HiddenByPlaylist> pending);
// Whether a channel is hidden on its own playlist, by its stream id or by its category.
bool liveHiddenOnOwnLine(const HiddenByPlaylist &hiddenCategories, const std::optional<QString> &categoryId,
                         const HiddenByPlaylist &hiddenChannels, const QString &playlistId, const QString &streamId);
// The active playlist's repository as a build's dependency; none when there is nothing to browse.
QCoro::Task<std::shared_ptr<ContentRepository>> watchLiveRepo(const Ref &ref);
// The active playlist's adult category ids as a build's dependency, awaited while adult content
// is hidden (so an adult category's channels never show before they are known); empty while it
// is visible or when they cannot be read.
QCoro::Task<QSet<QString>> watchLiveAdultIds(Ref ref, AdultVisibility visibility);
// A later channel with the same stream id replaces an earlier one.
QHash<QString, LiveChannel> indexLiveByStreamId(const QList<LiveChannel> &channels);

// Copies of the channels without a playlist id, carrying `playlistId`; unchanged for an empty id.
QList<LiveChannel> stampLivePlaylist(const QList<LiveChannel> &channels, const QString &playlistId);
// Sorted by the saved position of each stream id; unsaved channels keep their order after
// every saved one.
QList<LiveChannel> sortBySavedChannelOrder(const QList<LiveChannel> &channels, const QHash<QString, qint64> &order);
// Sorted by the position of each channel's category in `categories` (a channel without a
// category is looked up as ""); channels of unlisted categories follow in their order.
QList<LiveChannel> sortByCategoryOrder(const QList<LiveChannel> &channels, const QList<Category> &categories);

} // namespace zv
