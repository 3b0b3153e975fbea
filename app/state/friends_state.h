#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/friend.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// The clock the resolution cache stamps and ages its entries by; tests put a FakeClock here.
extern const Provider<Clock *> friendsClockProvider;

// What the maker's service says about this user's friends and shares, for the whole process.
// Nothing here polls: the shell invalidates the friends list and the inbox every minute. A poll
// that gets no answer keeps the last value (and the saved inbox), so an offline minute neither
// blanks the lists nor makes old requests and shares look new again.

extern const AsyncProvider<FriendList> friendsListProvider;
extern const AsyncProvider<std::optional<FriendProfile>> myFriendProfileProvider;
// At most 60 received shares without adult ones; `unseen` recounted when any was dropped.
// Every inbox it gives is saved under "share_inbox_cache_v1".
extern const AsyncProvider<ShareInbox> shareInboxProvider;
// The sent shares without adult ones; empty on failure.
extern const AsyncProvider<QList<SentShare>> sentSharesProvider;
// The inbox saved by an earlier run, or none; read once per process.
extern const AsyncProvider<std::optional<ShareInbox>> cachedShareInboxProvider;

// Received shares of one kind in inbox order; the saved inbox until the service has answered.
extern const AsyncProvider<QList<SharedItem>> sharedChannelsProvider;
extern const AsyncProvider<QList<SharedItem>> sharedMoviesProvider;
extern const AsyncProvider<QList<SharedItem>> sharedSeriesProvider;
// Sent shares of one kind; empty while the sent list has no value.
extern const AsyncProvider<QList<SentShare>> sentChannelsProvider;
extern const AsyncProvider<QList<SentShare>> sentMoviesProvider;
extern const AsyncProvider<QList<SentShare>> sentSeriesProvider;
// The inbox's `unseen`; 0 until the service's inbox is there.
extern const Provider<int> unseenSharesProvider;
// Received shares of one kind whose seen flag is off.
extern const Provider<int> unseenSharedChannelsProvider;
extern const Provider<int> unseenSharedMoviesProvider;
extern const Provider<int> unseenSharedSeriesProvider;
// The unseen received shares of a kind ("movie", "series", anything else: channels), newest
// first.
extern const Family<QString, AsyncProvider<QList<SharedItem>>> newSharesOfKindProvider;
extern const AsyncProvider<QList<SharedItem>> newSharedChannelsProvider;
// Incoming friend requests; 0 while the list is loading or never loaded.
extern const Provider<int> incomingFriendRequestsProvider;

// Whether a received or sent share is adult: its "isAdult" (true, 1, "true", "1"), else the
// strict adult-title test.
bool sharedItemIsAdult(const QString &title, const std::optional<QJsonObject> &extra);
// A placeholder channel of a share that matched nothing has the stream id "unresolved:" and
// the shared title.
bool isUnresolvedShareId(const QString &streamId);
LiveChannel unresolvedShareChannel(const QString &title);

// Channel shares matched against the active playlist, for the Live tab's shared lists. A
// received share shows only once seen; one that matched nothing is a placeholder channel.
// Matches are kept per playlist under "share_resolve_v1::<id>" (hits 7 days, misses 2 hours).
extern const AsyncProvider<QList<LiveChannel>> resolvedSharedChannelsProvider;
extern const AsyncProvider<QList<LiveChannel>> resolvedSentChannelsProvider;
// Stream id to the sender's (or recipient's) name; the later share wins; empty while unknown.
extern const Provider<QHash<QString, QString>> sharedChannelSendersProvider;
extern const Provider<QHash<QString, QString>> sentChannelRecipientsProvider;

// One channel share as the resolution sees it.
struct ShareChannelRecord
{
    QString title;
    std::optional<QString> refId;
    QString name; // the sender of a received share, the recipient of a sent one
};

struct ShareChannelPair
{
    LiveChannel channel;
    QString name;
};

// The cache form of a matched channel, read back by LiveChannel::fromJson. It keeps the
// channel's playlist id: a match found on another playlist of the search scope must play there.
QJsonObject shareChannelToCache(const LiveChannel &channel);
QString shareResolveCacheKey(const QString &playlistId);

// How many shares are searched at once (4; 1 on a low-RAM device). Tests and benches set it.
extern const Provider<int> shareResolveBatchProvider;

// What one resolution did, for diagnostics and benches.
struct ShareResolveCounts
{
    int fromCache = 0; // records the saved answers gave
    int searches = 0;  // channel searches run
};

// The resolution with the per-playlist cache: answers what the cache holds, searches the rest in
// batches and saves what it found. No playlist id: nothing read or written. `counts`, when
// given, must outlive the resolution.
QCoro::Task<QList<ShareChannelPair>> resolveShareChannels(ProviderContainer &container, QString playlistId,
                                                          QList<ShareChannelRecord> records,
                                                          ShareResolveCounts *counts = nullptr);

} // namespace zv
