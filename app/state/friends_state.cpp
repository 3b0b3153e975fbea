/*
 * Loads the friend list, the inbox and the sent shares from the service, leaves out adult shares,
 * splits the rest by kind and turns shared channels into channels found in the catalog. Data runs
 * from the service's answer to a list per kind, then through a raw resolution whose answers are
 * saved per playlist, and last through the hidden-content filter. A request that goes unanswered
 * keeps the earlier list. The saved inbox fills the received lists until the first answer, and a
 * flag shared by the inbox and received builds tells which of the two to show.
 */
#include "state/friends_state.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/shell/device_tier.h"
#include "core/text/title_match.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/maker_service.h"
#include "state/parental/adult_filter.h"
#include "state/search/search_tabs.h"
#include "state/state_spine.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

namespace zv {

namespace {

const QString kShareInboxCacheKey = QStringLiteral("share_inbox_cache_v1");
// Marks the stream id of a channel that could not be matched. unresolvedShareChannel writes it and
// isUnresolvedShareId tests for it, so both have to use this one constant.
const QString kFriendsUnresolvedPrefix = QStringLiteral("unresolved:");
const QString kFriendsKindChannel = QStringLiteral("channel");
const QString kFriendsKindMovie = QStringLiteral("movie");
const QString kFriendsKindSeries = QStringLiteral("series");

// Seven days: 7 × 24 × 3,600 × 1,000 ms. A channel once found is reused this long before it is
// searched again.
constexpr qint64 kShareHitLifetimeMs = 604'800'000;
// Two hours: 2 × 3,600 × 1,000 ms. A share that matched nothing is tried again much sooner than a
// found one, so that a channel added to the playlist meanwhile gets picked up.
constexpr qint64 kShareMissLifetimeMs = 7'200'000;

// Whether the service has answered the inbox in this container; until then the received lists
// show the saved inbox, even when the first poll went unanswered.
struct FriendsInboxMemory
{
    bool answered = false;
};

// The flag sits behind a shared pointer, so a build can hold it across a wait and still change it
// afterwards. Changing it notifies nobody; readers notice it when the inbox they watch makes them
// rebuild.
const Provider<std::shared_ptr<FriendsInboxMemory>> friendsInboxMemoryProvider =
    Provider<std::shared_ptr<FriendsInboxMemory>>([](Ref &) { return std::make_shared<FriendsInboxMemory>(); })
        .named("friendsInboxMemoryProvider");

// The data this holder had before the build that is starting now; read before the first wait.
template<typename T>
std::optional<T> friendsEarlierData(const Ref &ref)
{
    // The cast is unchecked, so T has to be exactly the value type of the provider being built. A
    // first build has no earlier value and gets nullopt.
    const auto *earlier = static_cast<const AsyncValue<T> *>(detail::RefAccess::previous(ref).get());
    if (earlier && earlier->hasValue())
        return *earlier->valueOrNull();
    return std::nullopt;
}

// No answer is told apart from an empty answer: an empty list from the service replaces the old
// one, while nullopt keeps what was shown before, or gives an empty list on the first build.
QCoro::Task<FriendList> friendsBuildList(Ref ref)
{
    std::optional<FriendList> earlier = friendsEarlierData<FriendList>(ref);
    const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
    auto asking = service->friendsListOrNone();
    std::optional<FriendList> answer = co_await std::move(asking);
    if (answer)
        co_return std::move(*answer);
    co_return earlier.value_or(FriendList{});
}

// Unlike the list builds, this passes a nullopt straight on and does not fall back to the earlier
// profile.
QCoro::Task<std::optional<FriendProfile>> friendsBuildProfile(Ref ref)
{
    const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
    auto asking = service->myFriendProfile();
    co_return co_await std::move(asking);
}

// The first kShareListLimit shares without adult ones; `unseen` recounted when any was left out.
ShareInbox friendsWithoutAdult(ShareInbox inbox)
{
    QList<SharedItem> kept;
    // A list longer than the limit counts as dropped even when none of its shares is adult,
    // because the cut-off tail may hold unseen shares that must leave the count too.
    bool dropped = inbox.shares.size() > ZelvonetRepository::kShareListLimit;
    for (qsizetype i = 0; i < inbox.shares.size() && i < ZelvonetRepository::kShareListLimit; ++i) {
        const SharedItem &share = inbox.shares.at(i);
        if (sharedItemIsAdult(share.title, share.extra))
            dropped = true;
        else
            kept.append(share);
    }
    // With nothing left out the service's own unseen number stands. Otherwise it is recounted from
    // what is kept: three unseen shares, one of them adult, give 2.
    if (!dropped)
        return inbox;
    ShareInbox out;
    out.unseen = std::count_if(kept.cbegin(), kept.cend(), [](const SharedItem &s) { return !s.seen; });
    out.shares = std::move(kept);
    return out;
}

// Saving is optional: without a store, or when writing fails, the inbox build carries on with its
// in-memory value.
void friendsPersistInbox(PreferencesStore *prefs, const ShareInbox &inbox)
{
    if (!prefs)
        return;
    try {
        prefs->setString(kShareInboxCacheKey, QString::fromUtf8(inbox.toJson()));
    } catch (...) {
        // The in-memory value stands without its saved copy.
    }
}

// Asks the service for the inbox, filters it, then saves it and marks it as answered. An
// unanswered request leaves both the flag and the saved copy alone, so the received lists can go
// on showing the saved inbox even though this build ends with a value.
QCoro::Task<ShareInbox> friendsBuildInbox(Ref ref)
{
    std::optional<ShareInbox> earlier = friendsEarlierData<ShareInbox>(ref);
    const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
    const std::shared_ptr<FriendsInboxMemory> memory = ref.read(friendsInboxMemoryProvider);
    PreferencesStore *prefs = ref.read(preferencesStoreProvider);
    auto asking = service->shareInboxOrNone();
    std::optional<ShareInbox> answer = co_await std::move(asking);
    if (!answer)
        co_return earlier.value_or(ShareInbox{});
    ShareInbox inbox = friendsWithoutAdult(std::move(*answer));
    // The wait above may outlast this build. A superseded one must not overwrite the saved inbox
    // or raise the flag for data that is no longer shown.
    if (ref.isCurrent()) {
        // The flag is raised before the value is returned, so the received lists that rebuild on
        // the new inbox already find it set. Raised later, it would go unnoticed, since they read
        // it without watching it.
        memory->answered = true;
        friendsPersistInbox(prefs, inbox);
    }
    co_return inbox;
}

QList<SentShare> friendsSentWithoutAdult(const QList<SentShare> &sent)
{
    QList<SentShare> out;
    for (const SentShare &share : sent) {
        // The limit counts kept shares here, so an adult one leaves room for a later one.
        // friendsWithoutAdult instead counts positions before filtering.
        if (out.size() >= ZelvonetRepository::kShareListLimit)
            break;
        if (!sharedItemIsAdult(share.title, share.extra))
            out.append(share);
    }
    return out;
}

QCoro::Task<QList<SentShare>> friendsBuildSent(Ref ref)
{
    std::optional<QList<SentShare>> earlier = friendsEarlierData<QList<SentShare>>(ref);
    const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
    auto asking = service->sentSharesOrNone();
    std::optional<QList<SentShare>> answer = co_await std::move(asking);
    if (!answer)
        co_return earlier.value_or(QList<SentShare>{});
    co_return friendsSentWithoutAdult(*answer);
}

// Gives nullopt when nothing is saved or the text is not a JSON object, which lets the received
// lists tell "nothing saved" from "saved and empty". No adult filter is needed on reading, as
// friendsBuildInbox filters before it saves. Nothing is watched, so a later save does not by
// itself cause a rebuild.
QCoro::Task<std::optional<ShareInbox>> friendsBuildCachedInbox(Ref ref)
{
    PreferencesStore *prefs = ref.read(preferencesStoreProvider);
    const std::optional<QString> text = prefs ? prefs->getString(kShareInboxCacheKey) : std::nullopt;
    if (!text || text->isEmpty())
        co_return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return std::nullopt;
    co_return ShareInbox::fromJson(doc.object());
}

template<typename Item>
QList<Item> friendsOfKind(const QList<Item> &items, const QString &kind)
{
    QList<Item> out;
    for (const Item &item : items) {
        if (item.kind == kind)
            out.append(item);
    }
    return out;
}

// Picks the source in order: the inbox once the service has answered, else the saved inbox, else
// whatever value the inbox build gave, else a wait for its first value. The inbox is watched
// before any wait, so an answer that comes later rebuilds the list and replaces the saved shares.
QCoro::Task<QList<SharedItem>> friendsBuildReceivedOfKind(Ref ref, QString kind)
{
    const AsyncValue<ShareInbox> inbox = ref.watch(shareInboxProvider);
    const bool answered = ref.read(friendsInboxMemoryProvider)->answered;
    // A value alone is not enough: after an unanswered first poll the inbox holds an empty
    // default, which would hide the saved shares.
    if (inbox.hasValue() && answered)
        co_return friendsOfKind(inbox.valueOrNull()->shares, kind);
    auto reading = ref.watch(cachedShareInboxProvider.future());
    const std::optional<ShareInbox> cached = co_await std::move(reading);
    if (cached)
        co_return friendsOfKind(cached->shares, kind);
    // The poll has ended unanswered and nothing is saved, so its value is taken as it is and the
    // list does not stay loading.
    if (inbox.hasValue())
        co_return friendsOfKind(inbox.valueOrNull()->shares, kind);
    // Nothing saved and nothing answered yet: loading, not empty.
    auto asking = ref.watch(shareInboxProvider.future());
    const ShareInbox first = co_await std::move(asking);
    co_return friendsOfKind(first.shares, kind);
}

QCoro::Task<QList<SentShare>> friendsBuildSentOfKind(Ref ref, QString kind)
{
    // Does not wait: while the sent shares load, or after they failed, the list is empty, and the
    // watch fills it once they arrive.
    const AsyncValue<QList<SentShare>> sent = ref.watch(sentSharesProvider);
    co_return sent.hasValue() ? friendsOfKind(*sent.valueOrNull(), kind) : QList<SentShare>{};
}

// Counts 0 while the list has no value.
int friendsUnseenIn(const AsyncValue<QList<SharedItem>> &shares)
{
    const QList<SharedItem> *list = shares.valueOrNull();
    return list ? int(std::count_if(list->cbegin(), list->cend(), [](const SharedItem &s) { return !s.seen; })) : 0;
}

QCoro::Task<QList<SharedItem>> friendsBuildNewOfKind(Ref ref, QString kind)
{
    // Any kind other than movie or series, even an unknown one, falls through to channels.
    const AsyncProvider<QList<SharedItem>> &source =
        kind == kFriendsKindMovie ? sharedMoviesProvider : kind == kFriendsKindSeries ? sharedSeriesProvider : sharedChannelsProvider;
    auto reading = ref.watch(source.future());
    const QList<SharedItem> shares = co_await std::move(reading);
    QList<SharedItem> out;
    for (const SharedItem &share : shares) {
        if (!share.seen)
            out.append(share);
    }
    // Newest first. The stable sort keeps shares with equal times in their incoming order: times
    // 10, 30, 30 become 30, 30, 10 with the two 30s as they came.
    std::stable_sort(out.begin(), out.end(), [](const SharedItem &a, const SharedItem &b) { return a.ts > b.ts; });
    co_return out;
}

QCoro::Task<QList<SharedItem>> friendsBuildNewChannels(Ref ref)
{
    auto reading = ref.watch(newSharesOfKindProvider(kFriendsKindChannel).future());
    co_return co_await std::move(reading);
}

// --- Resolution of channel shares ---

using ShareChannelSearch = std::function<QCoro::Task<QList<LiveChannel>>(QString query)>;

// What a resolution needs, gathered up front so that the same code runs from a provider build or
// from a bare container. Without prefs nothing is cached, without a clock the system clock is
// used, and without counts nothing is counted. The pointers are borrowed.
struct ShareResolveServices
{
    PreferencesStore *prefs = nullptr;
    Clock *clock = nullptr;
    int batch = 4;
    ShareChannelSearch search;
    ShareResolveCounts *counts = nullptr;
};

QCoro::Task<QList<LiveChannel>> shareSearchThroughRef(Ref ref, QString query)
{
    // Read, not watched: a later change in the search results does not rebuild the share list.
    auto looking = ref.read(catalogLiveSearchProvider(query).future());
    co_return co_await std::move(looking);
}

// Holds a bare pointer, so the container has to outlive the search.
QCoro::Task<QList<LiveChannel>> shareSearchThroughContainer(ProviderContainer *container, QString query)
{
    auto looking = container->read(catalogLiveSearchProvider(query).future());
    co_return co_await std::move(looking);
}

// The longest word of the name's channel key (the first in order of equal length); empty when
// the key is not usable.
QString shareWidestWord(const QString &title)
{
    const ChannelNameKey key = channelNameKey(title);
    if (!key.isUsable())
        return {};
    QString widest;
    for (const QString &word : key.words) {
        // The alphabetical tie-break makes the choice independent of the order of the words:
        // "delta" and "bravo" give "bravo" either way round.
        if (word.size() > widest.size() || (word.size() == widest.size() && word < widest))
            widest = word;
    }
    return widest;
}

// One share without the cache: none for a blank title; the placeholder when nothing matches or
// anything fails on the way.
QCoro::Task<std::optional<ShareChannelPair>> shareResolveOne(ShareChannelSearch search, ShareChannelRecord record,
                                                             ShareResolveCounts *counts)
{
    const QString title = record.title.trimmed();
    if (title.isEmpty())
        co_return std::nullopt;
    try {
        const QString plain = plainSearchTitle(title);
        if (counts)
            ++counts->searches;
        auto looking = search(plain);
        QList<LiveChannel> found = co_await std::move(looking);
        // The second search is worth its cost only when simplifying changed the title; otherwise
        // it would repeat the same query.
        if (found.isEmpty() && plain != title) {
            if (counts)
                ++counts->searches;
            auto again = search(title);
            found = co_await std::move(again);
        }
        const auto matches = matchChannels(
            found, [](const LiveChannel &c) { return c.epgChannelId(); }, [](const LiveChannel &c) { return c.name(); }, title);
        if (!matches.isEmpty())
            co_return ShareChannelPair{matches.first().item, record.name};
        // The sender's id counts only after the name has failed to match, and only among the
        // channels the search returned. A channel with that id under an unrelated name is
        // therefore not found here.
        if (record.refId && !record.refId->isEmpty()) {
            for (const LiveChannel &channel : found) {
                if (channel.streamId() == *record.refId)
                    co_return ShareChannelPair{channel, record.name};
            }
        }
        // The search finds names that contain the query, so "UK: BBC 1 FHD" never finds the
        // "BBC One HD" the matcher takes it for. Its most telling word finds the candidates.
        const QString word = shareWidestWord(title);
        // The word must differ, ignoring case, from both titles used above. An unusable name key
        // gives an empty word and skips this step.
        if (!word.isEmpty() && word.compare(plain, Qt::CaseInsensitive) != 0 && word.compare(title, Qt::CaseInsensitive) != 0) {
            if (counts)
                ++counts->searches;
            auto widening = search(word);
            const QList<LiveChannel> wider = co_await std::move(widening);
            // The word alone brings in many unrelated channels, so the results are still matched
            // against the full title and not taken as they come.
            const auto loose = matchChannels(
                wider, [](const LiveChannel &c) { return c.epgChannelId(); }, [](const LiveChannel &c) { return c.name(); }, title);
            if (!loose.isEmpty())
                co_return ShareChannelPair{loose.first().item, record.name};
        }
    } catch (const HolderDisposedError &) {
        // The holder is gone, so the whole run has to stop. Swallowed here, it would turn into a
        // placeholder that shareResolveWith saves as a miss.
        throw;
    } catch (...) {
    }
    co_return ShareChannelPair{unresolvedShareChannel(title), record.name};
}

// Missing or unreadable text gives an empty object, which makes every record a miss and leads to
// fresh searches, not to a failure.
QJsonObject shareReadCache(PreferencesStore *prefs, const QString &key)
{
    const std::optional<QString> text = prefs ? prefs->getString(key) : std::nullopt;
    if (!text)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject{};
}

// The person is part of the key, so one title shared by two people has two entries, such as
// "A|News 24" and "B|News 24".
QString shareEntryKey(const ShareChannelRecord &record)
{
    return record.name + u'|' + record.title;
}

// Works in three passes: answer what the cache can, search the misses in batches, then save and
// remove doubles. Answers are stored by record index throughout, so the result follows the order
// of the records, whatever came from the cache and whichever search ended first.
QCoro::Task<QList<ShareChannelPair>> shareResolveWith(ShareResolveServices services, QString playlistId,
                                                      QList<ShareChannelRecord> records)
{
    std::vector<std::optional<ShareChannelPair>> answers(size_t(records.size()));
    QList<qsizetype> misses;
    const QString cacheKey = shareResolveCacheKey(playlistId);
    // Without a playlist id the cache is neither read nor written, as the answers would belong to
    // no playlist.
    QJsonObject cache = playlistId.isEmpty() ? QJsonObject{} : shareReadCache(services.prefs, cacheKey);
    // Taken once, so the age checks and the stamps of new entries share one moment, however long
    // the searches run.
    const qint64 now = services.clock ? services.clock->nowMs() : systemClock().nowMs();

    for (qsizetype i = 0; i < records.size(); ++i) {
        const ShareChannelRecord &record = records.at(i);
        const QJsonValue entryValue = cache.value(shareEntryKey(record));
        if (!entryValue.isObject()) {
            misses.append(i);
            continue;
        }
        const QJsonObject entry = entryValue.toObject();
        const QJsonValue at = entry.value(QLatin1String("at"));
        // An entry without a numeric time counts as stamped at 0, which is older than either
        // lifetime, so it is searched again.
        const qint64 stamp = at.isDouble() ? qint64(at.toDouble()) : 0;
        const QJsonValue ch = entry.value(QLatin1String("ch"));
        // An object is a found channel, anything else a remembered miss. A channel saved three
        // days ago (259,200,000 ms) is reused; a miss saved three hours ago (10,800,000 ms) is
        // past its 7,200,000 ms and searched again.
        if (ch.isObject()) {
            if (now - stamp >= kShareHitLifetimeMs)
                misses.append(i);
            else
                answers[size_t(i)] = ShareChannelPair{LiveChannel::fromJson(ch.toObject()), record.name};
        } else if (now - stamp >= kShareMissLifetimeMs) {
            misses.append(i);
        } else {
            answers[size_t(i)] = ShareChannelPair{unresolvedShareChannel(record.title), record.name};
        }
    }

    if (services.counts)
        services.counts->fromCache += int(records.size() - misses.size());
    // At least 1, since a step of 0 would never end the loop below. Ten misses with a batch of 4
    // run as 4, 4 and 2.
    const qsizetype batch = std::max(1, services.batch);
    for (qsizetype from = 0; from < misses.size(); from += batch) {
        const qsizetype to = std::min(misses.size(), from + batch);
        std::vector<QCoro::Task<std::optional<ShareChannelPair>>> running;
        running.reserve(size_t(to - from));
        // A QCoro task starts running when it is created, so this loop sets the whole batch going
        // and the next one collects it. The next batch starts after the last task of this one has
        // finished, which bounds the searches under way.
        for (qsizetype m = from; m < to; ++m)
            running.push_back(shareResolveOne(services.search, records.at(misses.at(m)), services.counts));
        for (qsizetype m = from; m < to; ++m)
            answers[size_t(misses.at(m))] = co_await std::move(running[size_t(m - from)]);
    }

    // With no misses there is nothing new to store, so a run answered wholly from the cache writes
    // nothing.
    if (!playlistId.isEmpty() && !misses.isEmpty() && services.prefs) {
        for (const qsizetype i : std::as_const(misses)) {
            // A blank title has no answer and is not saved. It comes up as a miss on each run, but
            // shareResolveOne returns before searching.
            const std::optional<ShareChannelPair> &slot = answers[size_t(i)];
            if (!slot)
                continue;
            // A placeholder is stored as null, not as a channel, so that reading it back applies
            // the short lifetime and rebuilds the placeholder from the record's title.
            const bool placeholder = isUnresolvedShareId(slot->channel.streamId());
            cache.insert(shareEntryKey(records.at(i)),
                         QJsonObject{{QStringLiteral("ch"), placeholder ? QJsonValue(QJsonValue::Null) : QJsonValue(shareChannelToCache(slot->channel))},
                                     {QStringLiteral("at"), double(now)}});
        }
        QSet<QString> current;
        for (const ShareChannelRecord &record : std::as_const(records))
            current.insert(shareEntryKey(record));
        for (auto it = cache.begin(); it != cache.end();) {
            if (current.contains(it.key()))
                ++it;
            else
                it = cache.erase(it);
        }
        try {
            services.prefs->setString(cacheKey, QString::fromUtf8(QJsonDocument(cache).toJson(QJsonDocument::Compact)));
        } catch (...) {
            // The lists stand without the saved answers; the next run searches again.
        }
    }

    QList<ShareChannelPair> out;
    QSet<QString> kept;
    for (const std::optional<ShareChannelPair> &slot : answers) {
        if (!slot)
            continue;
        // The same person and channel name are listed once, the earliest record winning. If A
        // shared "News 24" and "News 24 FHD" and both resolved to the channel "News 24 HD", one
        // pair remains.
        const QString text = slot->name + u' ' + slot->channel.name();
        if (kept.contains(text))
            continue;
        kept.insert(text);
        out.append(*slot);
    }
    co_return out;
}

ShareResolveServices shareServicesOf(const Ref &ref)
{
    ShareResolveServices services;
    services.prefs = ref.read(preferencesStoreProvider);
    services.clock = ref.read(friendsClockProvider);
    services.batch = ref.read(shareResolveBatchProvider);
    // The closure holds its own copy of the ref, because the searches run after this function has
    // returned.
    services.search = [ref](QString query) { return shareSearchThroughRef(ref, std::move(query)); };
    return services;
}

// The active playlist's id once the playlists are known; empty without an active one.
QCoro::Task<QString> shareAwaitPlaylistId(Ref ref)
{
    auto listing = ref.watch(playlistsProvider.future());
    const QList<Playlist> playlists = co_await std::move(listing);
    Q_UNUSED(playlists);
    co_return activePlaylistIdOf(ref.read(activePlaylistProvider));
}

// Resolves just the shares already seen; the unseen ones are listed by newSharesOfKindProvider.
// Marking a share as seen thus moves it from that list into this one.
QCoro::Task<QList<ShareChannelPair>> shareBuildReceivedRaw(Ref ref)
{
    auto reading = ref.watch(sharedChannelsProvider.future());
    // Started before the first wait, so the shares and the playlists load side by side.
    auto waitingForPlaylist = shareAwaitPlaylistId(ref);
    const QList<SharedItem> shares = co_await std::move(reading);
    const QString playlistId = co_await std::move(waitingForPlaylist);
    QList<ShareChannelRecord> records;
    for (const SharedItem &share : shares) {
        if (share.seen)
            records.append({share.title, share.refId, share.fromName});
    }
    auto resolving = shareResolveWith(shareServicesOf(ref), playlistId, std::move(records));
    co_return co_await std::move(resolving);
}

// Takes every sent channel, seen or not, and names the recipient where the received list names the
// sender.
QCoro::Task<QList<ShareChannelPair>> shareBuildSentRaw(Ref ref)
{
    auto reading = ref.watch(sentChannelsProvider.future());
    auto waitingForPlaylist = shareAwaitPlaylistId(ref);
    const QList<SentShare> shares = co_await std::move(reading);
    const QString playlistId = co_await std::move(waitingForPlaylist);
    QList<ShareChannelRecord> records;
    for (const SentShare &share : shares)
        records.append({share.title, share.refId, share.toName});
    auto resolving = shareResolveWith(shareServicesOf(ref), playlistId, std::move(records));
    co_return co_await std::move(resolving);
}

// The resolution has a provider of its own so that the channel list and the map of names draw on
// one run, without searching twice.
const AsyncProvider<QList<ShareChannelPair>> shareReceivedRawProvider =
    AsyncProvider<QList<ShareChannelPair>>([](Ref ref) { return shareBuildReceivedRaw(std::move(ref)); })
        .named("_sharedChannelsRawProvider");
const AsyncProvider<QList<ShareChannelPair>> shareSentRawProvider =
    AsyncProvider<QList<ShareChannelPair>>([](Ref ref) { return shareBuildSentRaw(std::move(ref)); })
        .named("_sentChannelsRawProvider");

// Applies the hidden channels and categories to the resolved pairs. They are watched here and not
// in the raw build, so hiding something filters the list again without new searches. The pointer
// refers to a namespace-level provider, which outlives the coroutine.
QCoro::Task<QList<LiveChannel>> shareBuildListed(Ref ref, const AsyncProvider<QList<ShareChannelPair>> *raw)
{
    const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
    const QSet<QString> activeHiddenChannels = ref.watch(hiddenChannelsProvider).toSet();
    const QSet<QString> activeHiddenCategories = ref.watch(hiddenLiveCategoriesProvider).toSet();
    // All dependencies are requested before the first wait, so they load together.
    auto allChannelsPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    auto allCategoriesPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
    auto resolving = ref.watch(raw->future());
    const QList<ShareChannelPair> pairs = co_await std::move(resolving);
    const HiddenByPlaylist allChannels = co_await std::move(allChannelsPending);
    const HiddenByPlaylist allCategories = co_await std::move(allCategoriesPending);
    QList<LiveChannel> channels;
    channels.reserve(pairs.size());
    for (const ShareChannelPair &pair : pairs)
        channels.append(pair.channel);
    co_return applyHiddenLiveOnOwnLine(channels, activeHiddenChannels, activeHiddenCategories, activeId, allChannels, allCategories);
}

// Maps stream id to person for the raw pairs, so it also covers channels that the list leaves out
// as hidden. When several pairs have the same id, the last one's name stands. Empty while the
// pairs have no value.
QHash<QString, QString> shareNamesOf(const AsyncValue<QList<ShareChannelPair>> &raw)
{
    QHash<QString, QString> names;
    if (const QList<ShareChannelPair> *pairs = raw.valueOrNull()) {
        for (const ShareChannelPair &pair : *pairs)
            names.insert(pair.channel.streamId(), pair.name);
    }
    return names;
}

} // namespace

const Provider<Clock *> friendsClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("friendsClockProvider");

const AsyncProvider<FriendList> friendsListProvider =
    AsyncProvider<FriendList>([](Ref ref) { return friendsBuildList(std::move(ref)); }).named("friendsListProvider");
const AsyncProvider<std::optional<FriendProfile>> myFriendProfileProvider =
    AsyncProvider<std::optional<FriendProfile>>([](Ref ref) { return friendsBuildProfile(std::move(ref)); })
        .named("myFriendProfileProvider");
const AsyncProvider<ShareInbox> shareInboxProvider =
    AsyncProvider<ShareInbox>([](Ref ref) { return friendsBuildInbox(std::move(ref)); }).named("shareInboxProvider");
const AsyncProvider<QList<SentShare>> sentSharesProvider =
    AsyncProvider<QList<SentShare>>([](Ref ref) { return friendsBuildSent(std::move(ref)); }).named("sentSharesProvider");
const AsyncProvider<std::optional<ShareInbox>> cachedShareInboxProvider =
    AsyncProvider<std::optional<ShareInbox>>([](Ref ref) { return friendsBuildCachedInbox(std::move(ref)); })
        .named("cachedShareInboxProvider");
const AsyncProvider<QList<SharedItem>> sharedChannelsProvider =
    AsyncProvider<QList<SharedItem>>([](Ref ref) { return friendsBuildReceivedOfKind(std::move(ref), kFriendsKindChannel); })
        .named("sharedChannelsProvider");
const AsyncProvider<QList<SharedItem>> sharedMoviesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref ref) { return friendsBuildReceivedOfKind(std::move(ref), kFriendsKindMovie); })
        .named("sharedMoviesProvider");
const AsyncProvider<QList<SharedItem>> sharedSeriesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref ref) { return friendsBuildReceivedOfKind(std::move(ref), kFriendsKindSeries); })
        .named("sharedSeriesProvider");
const AsyncProvider<QList<SentShare>> sentChannelsProvider =
    AsyncProvider<QList<SentShare>>([](Ref ref) { return friendsBuildSentOfKind(std::move(ref), kFriendsKindChannel); })
        .named("sentChannelsProvider");
const AsyncProvider<QList<SentShare>> sentMoviesProvider =
    AsyncProvider<QList<SentShare>>([](Ref ref) { return friendsBuildSentOfKind(std::move(ref), kFriendsKindMovie); })
        .named("sentMoviesProvider");
const AsyncProvider<QList<SentShare>> sentSeriesProvider =
    AsyncProvider<QList<SentShare>>([](Ref ref) { return friendsBuildSentOfKind(std::move(ref), kFriendsKindSeries); })
        .named("sentSeriesProvider");
// Uses the inbox's own number across all kinds and stays 0 until that build has a value. The
// counts per kind below come from the lists, which may already show the saved inbox, so the two
// need not agree at start-up.
const Provider<int> unseenSharesProvider = Provider<int>([](Ref &ref) {
                                               const AsyncValue<ShareInbox> inbox = ref.watch(shareInboxProvider);
                                               return inbox.hasValue() ? int(inbox.valueOrNull()->unseen) : 0;
                                           }).named("unseenSharesProvider");
const Provider<int> unseenSharedChannelsProvider =
    Provider<int>([](Ref &ref) { return friendsUnseenIn(ref.watch(sharedChannelsProvider)); }).named("unseenSharedChannelsProvider");
const Provider<int> unseenSharedMoviesProvider =
    Provider<int>([](Ref &ref) { return friendsUnseenIn(ref.watch(sharedMoviesProvider)); }).named("unseenSharedMoviesProvider");
const Provider<int> unseenSharedSeriesProvider =
    Provider<int>([](Ref &ref) { return friendsUnseenIn(ref.watch(sharedSeriesProvider)); }).named("unseenSharedSeriesProvider");
const Family<QString, AsyncProvider<QList<SharedItem>>> newSharesOfKindProvider =
    Family<QString, AsyncProvider<QList<SharedItem>>>([](Ref ref, QString kind) { return friendsBuildNewOfKind(std::move(ref), std::move(kind)); })
        .named("newSharesOfKindProvider");
const AsyncProvider<QList<SharedItem>> newSharedChannelsProvider =
    AsyncProvider<QList<SharedItem>>([](Ref ref) { return friendsBuildNewChannels(std::move(ref)); }).named("newSharedChannelsProvider");
const Provider<int> incomingFriendRequestsProvider = Provider<int>([](Ref &ref) {
                                                         const AsyncValue<FriendList> list = ref.watch(friendsListProvider);
                                                         // 0 while the friend list has no value.
                                                         return list.hasValue() ? int(list.valueOrNull()->incoming.size()) : 0;
                                                     }).named("incomingFriendRequestsProvider");

// Accepts the flag as true, 1, "true" or "1", exactly so written. A flag can only add a share to
// the adult ones: with {"isAdult": false} the title is still checked and may decide otherwise.
bool sharedItemIsAdult(const QString &title, const std::optional<QJsonObject> &extra)
{
    if (extra) {
        const QJsonValue flag = extra->value(QLatin1String("isAdult"));
        if ((flag.isBool() && flag.toBool()) || (flag.isDouble() && flag.toDouble() == 1.0)
            || (flag.isString() && (flag.toString() == QLatin1String("true") || flag.toString() == QLatin1String("1"))))
            return true;
    }
    return isAdultTitleStrict(title);
}

bool isUnresolvedShareId(const QString &streamId)
{
    return streamId.startsWith(kFriendsUnresolvedPrefix);
}

// The title goes into the id, so placeholders of different titles stay distinct wherever channels
// are looked up by id: "News 24" gets "unresolved:News 24".
LiveChannel unresolvedShareChannel(const QString &title)
{
    LiveChannelFields fields;
    fields.streamId = kFriendsUnresolvedPrefix + title;
    fields.name = title;
    return LiveChannel(fields);
}

// shareResolveWith reads this object back through LiveChannel::fromJson, so a key renamed here
// must also be one that it understands. Optional fields are written when set, and an empty
// playlist id counts as not set.
QJsonObject shareChannelToCache(const LiveChannel &channel)
{
    QJsonObject out{{QStringLiteral("stream_id"), channel.streamId()}, {QStringLiteral("name"), channel.name()}};
    if (channel.streamIcon())
        out.insert(QStringLiteral("stream_icon"), *channel.streamIcon());
    if (channel.epgChannelId())
        out.insert(QStringLiteral("epg_channel_id"), *channel.epgChannelId());
    if (channel.categoryId())
        out.insert(QStringLiteral("category_id"), *channel.categoryId());
    if (channel.num())
        out.insert(QStringLiteral("num"), double(*channel.num()));
    out.insert(QStringLiteral("is_adult"), channel.isAdult());
    out.insert(QStringLiteral("tv_archive"), channel.tvArchive());
    if (channel.playlistId() && !channel.playlistId()->isEmpty())
        out.insert(QStringLiteral("playlist_id"), *channel.playlistId());
    return out;
}

// Keeps the answers of one playlist apart from those of another, since a channel found in one need
// not exist in the next. Playlist "p1" is saved under "share_resolve_v1::p1".
QString shareResolveCacheKey(const QString &playlistId)
{
    return QStringLiteral("share_resolve_v1::") + playlistId;
}

const AsyncProvider<QList<LiveChannel>> resolvedSharedChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref ref) { return shareBuildListed(std::move(ref), &shareReceivedRawProvider); })
        .named("resolvedSharedChannelsProvider");
const AsyncProvider<QList<LiveChannel>> resolvedSentChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref ref) { return shareBuildListed(std::move(ref), &shareSentRawProvider); })
        .named("resolvedSentChannelsProvider");
const Provider<QHash<QString, QString>> sharedChannelSendersProvider =
    Provider<QHash<QString, QString>>([](Ref &ref) { return shareNamesOf(ref.watch(shareReceivedRawProvider)); })
        .named("sharedChannelSendersProvider");
const Provider<QHash<QString, QString>> sentChannelRecipientsProvider =
    Provider<QHash<QString, QString>>([](Ref &ref) { return shareNamesOf(ref.watch(shareSentRawProvider)); })
        .named("sentChannelRecipientsProvider");
// The number of shares searched at the same time; on a low-memory device they go one by one.
const Provider<int> shareResolveBatchProvider =
    Provider<int>([](Ref &) { return DeviceTier::isLowRam() ? 1 : 4; }).named("shareResolveBatchProvider");

// Resolves records outside a provider build, using the same cache and batches but without the
// hidden-content filter. The container, and counts when given, must live until the task ends. The
// counters are added to and not reset, so a caller can sum several runs.
QCoro::Task<QList<ShareChannelPair>> resolveShareChannels(ProviderContainer &container, QString playlistId,
                                                          QList<ShareChannelRecord> records, ShareResolveCounts *counts)
{
    ShareResolveServices services;
    services.counts = counts;
    services.prefs = container.read(preferencesStoreProvider);
    services.clock = container.read(friendsClockProvider);
    services.batch = container.read(shareResolveBatchProvider);
    ProviderContainer *within = &container;
    services.search = [within](QString query) { return shareSearchThroughContainer(within, std::move(query)); };
    auto resolving = shareResolveWith(std::move(services), std::move(playlistId), std::move(records));
    co_return co_await std::move(resolving);
}

} // namespace zv
