/*
 * Turns watch history into channel lists in two stages that apply the same filter rules. The local
 * stage awaits the repository, the whole channel list, the hidden sets and the adult categories,
 * then subscribes to the history and rebuilds its rows on each emission. The merge stage works
 * synchronously on those finished rows: it adds the other devices' viewings, sorts and cuts again.
 * Both resolve a stream id against the active playlist's catalogue and fall back to the fields
 * saved in the history row. The playlist lookups at the end read what the lists and the favourites
 * index hold at that moment and wait for nothing.
 */
#include "state/live/live_recents.h"

#include "core/async/cancel_token.h"
#include "core/reactive/provider_container.h"
#include "data/database/query_stream.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/favourites_repository.h"
#include "data/repositories/history_repository.h"
#include "state/cross_device_history.h"
#include "state/live/live_lists.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcLiveRecents, "zv.live.recents")

namespace zv {

namespace {

// Compared with the content type of local and remote history rows, and also the type the
// favourites are queried by.
const QString recentChannelType = QStringLiteral("channel");

QSet<QString> recentPlaylistIdsOf(const AsyncValue<QList<Playlist>> &playlists)
{
    QSet<QString> ids;
    if (const QList<Playlist> *list = playlists.valueOrNull())
        for (const Playlist &p : *list)
            ids.insert(p.id);
    return ids;
}

// The rules both sources share: the device's playlists, hidden channels and categories, the
// adult filter and the catalogue the rows resolve against.
struct RecentRules
{
    // Stays empty when the whole list cannot be read; match() then finds nothing and rows are
    // built from their own fields.
    QHash<QString, LiveChannel> catalogue;
    HiddenByPlaylist hiddenChannels;
    HiddenByPlaylist hiddenCategories;
    // Defaults to the stricter value; both stages overwrite it with the watched setting.
    AdultVisibility visibility = AdultVisibility::hidden;
    QSet<QString> adultIds;
    QSet<QString> playlistIds;

    // An empty set admits every playlist, because recentPlaylistIdsOf() also returns one while the
    // playlists have no value, and no row should be dropped for that.
    bool onDevice(const QString &playlistId) const { return playlistIds.isEmpty() || playlistIds.contains(playlistId); }

    // The catalogue channel of a stream id unless it belongs to another playlist than the row.
    std::optional<LiveChannel> match(const QString &streamId, const QString &rowPlaylistId) const
    {
        const auto it = catalogue.constFind(streamId);
        if (it == catalogue.constEnd())
            return std::nullopt;
        const QString own = it->playlistId().value_or(QString());
        // Rejects only when both ids are known and differ: a row of playlist "B" does not take a
        // channel of playlist "A" that happens to have the same stream id, while an empty id on
        // either side is accepted.
        if (!rowPlaylistId.isEmpty() && !own.isEmpty() && own != rowPlaylistId)
            return std::nullopt;
        return *it;
    }

    // Whether the row's channel, on the row's playlist, may be listed.
    bool admits(const LiveChannel &channel, const std::optional<QString> &rowCategoryId, const QString &playlistId) const
    {
        // The channel's own category wins over the one saved with the history row, which serves
        // only when the channel has none.
        const std::optional<QString> categoryId = channel.categoryId() ? channel.categoryId() : rowCategoryId;
        if (liveHiddenOnOwnLine(hiddenCategories, categoryId, hiddenChannels, playlistId, channel.streamId()))
            return false;
        // The signs of adult content are alternatives: the flag, the title, or a category among
        // the adult ids is enough on its own.
        if (visibility == AdultVisibility::hidden) {
            if (channel.isAdult() || isAdultItemTitle(channel.name()))
                return false;
            if (channel.categoryId() && adultIds.contains(*channel.categoryId()))
                return false;
        }
        return true;
    }
};

// Builds a channel from what a history row saved, for a stream id the catalogue could not resolve.
// It has no playlist id yet; both callers add the row's with withPlaylist().
LiveChannel recentRowChannel(const QString &streamId, const QString &title, const std::optional<QString> &imageUrl, bool adult,
                             const std::optional<QString> &categoryId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = title;
    fields.streamIcon = imageUrl;
    fields.isAdult = adult;
    fields.categoryId = categoryId;
    return LiveChannel(std::move(fields));
}

// Relies on the history arriving newest first: it does not sort, keeps the first row met for a
// stream id and stops reading once the limit is reached.
QList<RecentChannelRow> buildLocalRecentRows(const QList<WatchHistoryData> &history, const RecentRules &rules)
{
    QList<RecentChannelRow> rows;
    QSet<QString> taken;
    for (const WatchHistoryData &row : history) {
        if (row.contentType != recentChannelType || !rules.onDevice(row.playlistId))
            continue;
        if (taken.contains(row.contentId))
            continue;
        // Marked before the row is judged, so when the newest viewing of "7" is turned down, an
        // older row of "7" is not tried either.
        taken.insert(row.contentId);
        std::optional<LiveChannel> channel = rules.match(row.contentId, row.playlistId);
        if (!channel) {
            // An unresolved channel needs a saved title, as there would be no name to list it
            // under.
            if (!row.title || row.title->isEmpty())
                continue;
            channel = recentRowChannel(row.contentId, *row.title, row.imageUrl, row.isAdult, row.categoryId);
        }
        // Tagged with the row's playlist, so the listed channel names the playlist it was watched
        // on and playlistOfChannel() can find it there.
        const LiveChannel onRow = channel->withPlaylist(row.playlistId);
        if (!rules.admits(onRow, row.categoryId, row.playlistId))
            continue;
        rows.append(RecentChannelRow{row.watchedAt, onRow});
        // Counts admitted rows only, so rejected ones do not use up any of the 30 places.
        if (rows.size() >= recentChannelsLimit)
            break;
    }
    return rows;
}

// The playlist is part of the key because one stream id on two playlists means two channels to the
// merge: "A|7" and "B|7" stay apart. A missing playlist id gives "|7".
QString recentKey(const std::optional<QString> &playlistId, const QString &streamId)
{
    return playlistId.value_or(QString()) + u'|' + streamId;
}

QList<LiveChannel> recentChannelsOfRows(const QList<RecentChannelRow> &rows)
{
    QList<LiveChannel> channels;
    channels.reserve(rows.size());
    for (const RecentChannelRow &row : rows)
        channels.append(row.channel);
    return channels;
}

// Takes the local rows by value and appends the remote ones to that copy. A local row blocks a
// remote one with the same key, even if the remote viewing is newer.
QList<LiveChannel> mergeRecentRows(QList<RecentChannelRow> rows, const QList<RemoteHistoryRow> &remote, const RecentRules &rules)
{
    QSet<QString> keys;
    for (const RecentChannelRow &row : rows)
        keys.insert(recentKey(row.channel.playlistId(), row.channel.streamId()));
    for (const RemoteHistoryRow &row : remote) {
        if (row.contentType != recentChannelType || row.title.isEmpty() || !rules.onDevice(row.playlistId))
            continue;
        const QString key = recentKey(row.playlistId, row.contentId);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        std::optional<LiveChannel> channel = rules.match(row.contentId, row.playlistId);
        if (!channel)
            channel = recentRowChannel(row.contentId, row.title, row.imageUrl, row.isAdult, std::nullopt);
        const LiveChannel onRow = channel->withPlaylist(row.playlistId);
        if (!rules.admits(onRow, row.categoryId, row.playlistId))
            continue;
        // Remote times are in seconds and `at` is in milliseconds, so 1700000000 becomes
        // 1700000000000. Without the factor the remote rows would sort behind the local ones.
        rows.append(RecentChannelRow{row.watchedAt * 1000, onRow});
    }
    // Equal times keep this device's viewing first.
    std::stable_sort(rows.begin(), rows.end(), [](const RecentChannelRow &a, const RecentChannelRow &b) { return a.at > b.at; });
    // Cut only after the sort, so newer remote rows can push out old local ones: 30 local and 5
    // newer remote rows lose the 5 oldest local ones.
    if (rows.size() > recentChannelsLimit)
        rows.resize(recentChannelsLimit);
    return recentChannelsOfRows(rows);
}

// The tasks are created in the provider body, where the dependencies are watched; the follower
// then awaits them one after another.
struct LocalRecentsInputs
{
    QCoro::Task<std::shared_ptr<ContentRepository>> repo;
    QCoro::Task<QList<LiveChannel>> all;
    QCoro::Task<HiddenByPlaylist> hiddenChannels;
    QCoro::Task<HiddenByPlaylist> hiddenCategories;
    QCoro::Task<QSet<QString>> adultIds;
};

// Waits for what the rows are judged by, then follows the history until the build goes.
QCoro::Task<void> followLocalRecents(StreamSink<QList<RecentChannelRow>> sink, LocalRecentsInputs inputs, RecentRules rules,
                                     std::shared_ptr<HistoryRepository> history, std::shared_ptr<Subscription> subscription,
                                     CancelToken alive)
{
    const std::shared_ptr<ContentRepository> repo = co_await std::move(inputs.repo);
    // The build may have been disposed during the wait, and its sink must not be used after that.
    if (alive.isCancelled())
        co_return;
    // With nothing to browse, one empty list is emitted and the history is not followed.
    if (!repo) {
        sink.add({});
        co_return;
    }
    try {
        rules.catalogue = indexLiveByStreamId(co_await std::move(inputs.all));
    } catch (...) {
        // An unreadable whole list resolves nothing; rows still show from their own fields.
    }
    // These three need no catch: hiddenByPlaylistOrNone() turns an unreadable view into nothing
    // hidden, and watchLiveAdultIds() gives an empty set when the ids cannot be read.
    rules.hiddenChannels = co_await std::move(inputs.hiddenChannels);
    rules.hiddenCategories = co_await std::move(inputs.hiddenCategories);
    rules.adultIds = co_await std::move(inputs.adultIds);
    // The last check before subscribing. The dispose handler has already run by then, so a
    // subscription stored after it would have nobody left to reset it.
    if (alive.isCancelled() || !history)
        co_return;

    // Weak, because a strong copy inside the callback could keep the subscription alive through
    // itself. The rules are captured by value and stay fixed for this subscription; changed inputs
    // come with a new build.
    std::weak_ptr<Subscription> weak = subscription;
    *subscription = history->watchRecent().subscribe(
        [sink, rules](const QList<WatchHistoryData> &rows) { sink.add(buildLocalRecentRows(rows, rules)); },
        [sink, weak](std::exception_ptr error) {
            qCWarning(lcLiveRecents).noquote() << "history failed:" << describeError(error);
            sink.addError(error);
            // Not from inside the stream's own callback.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [weak] { if (const auto s = weak.lock()) s->reset(); }, Qt::QueuedConnection);
        });
}

// The whole list by stream id, made once per list rather than once per merge.
const Provider<std::shared_ptr<const QHash<QString, LiveChannel>>> recentCatalogueIndexProvider =
    Provider<std::shared_ptr<const QHash<QString, LiveChannel>>>([](Ref &ref) {
        // While the whole list has no value the index is empty, and merged remote rows use their
        // own fields.
        return std::make_shared<const QHash<QString, LiveChannel>>(
            indexLiveByStreamId(ref.watch(liveChannelsProvider(QString())).valueOr({})));
    }).named("recentCatalogueIndexProvider");

// Serves both overloads below, as it needs nothing but read(). The sources are tried in order of
// precedence and the first non-empty playlist id wins. Nothing is watched, so the answer does not
// follow later changes.
template<typename Reader>
std::optional<QString> playlistOfChannelWith(Reader &reader, const QString &streamId)
{
    const auto ownerAmong = [&streamId](const QList<LiveChannel> *channels) -> std::optional<QString> {
        if (!channels)
            return std::nullopt;
        for (const LiveChannel &channel : *channels) {
            if (channel.streamId() != streamId)
                continue;
            // A match without a playlist id does not end the search, since a later channel with
            // the same stream id may name one.
            const QString id = channel.playlistId().value_or(QString()).trimmed();
            if (!id.isEmpty())
                return id;
        }
        return std::nullopt;
    };
    if (auto id = ownerAmong(reader.read(recentlyWatchedChannelsProvider).valueOrNull()))
        return id;
    if (auto id = ownerAmong(reader.read(liveChannelsProvider(QString())).valueOrNull()))
        return id;
    // Held in a local because valueOrNull() returns a pointer into it.
    const auto favouriteIndex = reader.read(favouritePlaylistIndexProvider);
    if (const QHash<QString, QString> *favourites = favouriteIndex.valueOrNull()) {
        const QString id = favourites->value(streamId);
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

} // namespace

const AsyncProvider<QList<RecentChannelRow>> localRecentChannelRowsProvider =
    StreamProvider<QList<RecentChannelRow>>([](Ref &ref, StreamSink<QList<RecentChannelRow>> sink) {
        const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
        auto hiddenChannels = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
        auto hiddenCategories = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
        auto repo = watchLiveRepo(ref);
        auto all = ref.watch(liveChannelsProvider(QString()).future());
        auto adultIds = watchLiveAdultIds(ref, visibility);
        LocalRecentsInputs inputs{std::move(repo), std::move(all), std::move(hiddenChannels), std::move(hiddenCategories),
                                  std::move(adultIds)};
        RecentRules rules;
        rules.visibility = visibility;
        rules.playlistIds = ref.watch(playlistsProvider.select(&recentPlaylistIdsOf));
        const std::shared_ptr<HistoryRepository> history = ref.watch(historyRepositoryProvider);

        // Created empty and shared: the follower fills it once its inputs have arrived, and the
        // dispose handler must be able to reset it at any time.
        auto subscription = std::make_shared<Subscription>();
        CancelSource alive;
        // Both steps are needed: cancelling stops a follower that is still awaiting its inputs,
        // and the reset ends one that has already subscribed.
        ref.onDispose([alive, subscription]() mutable {
            alive.cancel();
            subscription->reset();
        });
        detail::detachTask(followLocalRecents(sink, std::move(inputs), std::move(rules), history, subscription, alive.token()),
                           "local recent channels");
    }).named("localRecentChannelRowsProvider");

const Provider<AsyncValue<QList<LiveChannel>>> ownRecentlyWatchedChannelsProvider =
    Provider<AsyncValue<QList<LiveChannel>>>([](Ref &ref) {
        return ref.watch(localRecentChannelRowsProvider).whenData(&recentChannelsOfRows);
    }).named("ownRecentlyWatchedChannelsProvider");

const Provider<AsyncValue<QList<LiveChannel>>> recentlyWatchedChannelsProvider =
    Provider<AsyncValue<QList<LiveChannel>>>([](Ref &ref) {
        using Value = AsyncValue<QList<LiveChannel>>;
        const AsyncValue<QList<RecentChannelRow>> local = ref.watch(localRecentChannelRowsProvider);
        // Only settled local rows are merged. A reload or an error that still carries an earlier
        // value is passed on unmerged.
        if (!local.hasValue() || local.isLoading() || local.hasError())
            return local.whenData(&recentChannelsOfRows);
        // Remote history that is loading or has failed counts as empty, so this device's rows show
        // without waiting for it.
        const QList<RemoteHistoryRow> remote = ref.watch(crossDeviceHistoryProvider).valueOr({});
        if (remote.isEmpty())
            return Value::data(recentChannelsOfRows(*local.valueOrNull()));

        RecentRules rules;
        rules.visibility = ref.watch(adultVisibilityProvider);
        if (rules.visibility == AdultVisibility::hidden) {
            const AsyncValue<QSet<QString>> adult = ref.watch(adultCategoryIdsProvider);
            // Like the local rows, the merge waits for the adult categories rather than show
            // what they would hide.
            if (!adult.hasValue() && !adult.hasError())
                return Value::loading();
            // After a failed read with no earlier value the set is empty; the flag and title
            // checks in admits() still apply.
            rules.adultIds = adult.valueOr({});
        }
        rules.hiddenChannels = ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey)).valueOr({});
        rules.hiddenCategories = ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey)).valueOr({});
        rules.playlistIds = ref.watch(playlistsProvider.select(&recentPlaylistIdsOf));
        rules.catalogue = *ref.watch(recentCatalogueIndexProvider);
        return Value::data(mergeRecentRows(*local.valueOrNull(), remote, rules));
    }).named("recentlyWatchedChannelsProvider");

const AsyncProvider<QHash<QString, QString>> favouritePlaylistIndexProvider =
    AsyncProvider<QHash<QString, QString>>([](Ref ref) -> QCoro::Task<QHash<QString, QString>> {
        QHash<QString, QString> index;
        try {
            const std::shared_ptr<FavouritesRepository> favourites = ref.read(favouritesRepositoryProvider);
            auto loading = favourites->ordered(recentChannelType);
            const QList<Favourite> rows = co_await std::move(loading);
            for (const Favourite &row : rows) {
                const QString playlistId = row.playlistId.trimmed();
                // A favourite without a playlist id is left out. If two playlists hold the same
                // stream id, the later row replaces the earlier one.
                if (!playlistId.isEmpty())
                    index.insert(row.contentId, playlistId);
            }
        } catch (...) {
            // A failure gives an empty index and not an error, so playlistOfChannel() simply finds
            // nothing here.
            index.clear();
        }
        co_return index;
    }).named("favouritePlaylistIndexProvider");

std::optional<QString> playlistOfChannel(const Ref &ref, const QString &streamId)
{
    return playlistOfChannelWith(ref, streamId);
}

std::optional<QString> playlistOfChannel(ProviderContainer &container, const QString &streamId)
{
    return playlistOfChannelWith(container, streamId);
}

} // namespace zv
