/*
 * Turns the stored members of a media group into live item lists and a visible count. Each
 * provider body watches its inputs (hidden sets, known playlists and, for items, the adult rule),
 * packs their present values into a mapping function, and subscribes it to the repository's member
 * stream. New rows pass through that function into the sink; a changed input runs the body again
 * with fresh values. While the hidden sets load there is no subscription, so an unfiltered list is
 * not shown first.
 */
#include "state/live/media_groups_state.h"

#include "core/reactive/ref.h"
#include "data/repositories/current_profile_resolver.h"
#include "data/repositories/media_groups_repository.h"
#include "state/hidden_content_sets.h"
#include "state/memory_services.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <utility>

namespace zv {

namespace {

// The viewer's hidden items and hidden categories of one content type.
struct GroupHiddenPair
{
    // Matched by playlist id and content id, while the categories below are matched by playlist id
    // and category id.
    HiddenByPlaylist items;
    HiddenByPlaylist categories;
};

// The hidden-set base keys of a content type; empty where nothing of that kind is hidden.
std::pair<QString, QString> groupHiddenKeysFor(const QString &contentType)
{
    // Channels are the one type with both keys. Films and series have an empty item key, so here
    // the viewer can hide them only through their category.
    if (contentType == QLatin1String("channel"))
        return {hiddenChannelsKey, hiddenLiveCategoriesKey};
    if (contentType == QLatin1String("movie"))
        return {QString(), hiddenVodCategoriesKey};
    if (contentType == QLatin1String("series"))
        return {QString(), hiddenSeriesCategoriesKey};
    // An unknown type gets two empty keys: nothing is hidden and there is nothing to wait for.
    return {};
}

// None while one of the two views still loads; a failed view counts as empty.
std::optional<HiddenByPlaylist> groupHiddenView(Ref &ref, const QString &baseKey)
{
    // Answers without watching anything, so a type that lacks this key is not held up in the
    // loading state.
    if (baseKey.isEmpty())
        return HiddenByPlaylist{};
    const AsyncValue<HiddenByPlaylist> view = ref.watch(hiddenByPlaylistProvider(baseKey));
    // The value is asked for before the error, so a failure counts as empty only when there is no
    // value to use.
    if (const HiddenByPlaylist *value = view.valueOrNull())
        return *value;
    if (view.hasError())
        return HiddenByPlaylist{};
    return std::nullopt;
}

// Both views are watched before either result is tested. Leaving after the first would register
// the second only on a later run, and the two would load one after the other.
std::optional<GroupHiddenPair> groupHiddenFor(Ref &ref, const QString &contentType)
{
    const auto [itemsKey, categoriesKey] = groupHiddenKeysFor(contentType);
    std::optional<HiddenByPlaylist> items = groupHiddenView(ref, itemsKey);
    std::optional<HiddenByPlaylist> categories = groupHiddenView(ref, categoriesKey);
    if (!items || !categories)
        return std::nullopt;
    return GroupHiddenPair{std::move(*items), std::move(*categories)};
}

// A member without a category can be hidden only by its own id.
bool groupMemberHiddenByViewer(const MediaGroupMember &member, const GroupHiddenPair &hidden)
{
    if (hidden.items.hides(member.playlistId, member.contentId))
        return true;
    return member.categoryId && hidden.categories.hides(member.playlistId, *member.categoryId);
}

// An empty set means that no playlists are known, for instance because the list still loads, and
// then no member is dropped. With {"a"} known, a member of "b" is unknown; with {} it is not.
bool groupPlaylistUnknown(const MediaGroupMember &member, const QSet<QString> &known)
{
    return !known.isEmpty() && !known.contains(member.playlistId);
}

// Passed to select(), so watchers depend on the set of ids and not on the other fields of a
// playlist. A list that is loading or failed without a value gives the empty set, which
// groupPlaylistUnknown takes as "cannot tell".
QSet<QString> groupKnownPlaylistIds(const AsyncValue<QList<Playlist>> &list)
{
    QSet<QString> ids;
    if (const QList<Playlist> *playlists = list.valueOrNull()) {
        for (const Playlist &p : *playlists)
            ids.insert(p.id);
    }
    return ids;
}

// Sends each member list through `map` into the sink and passes stream errors on unchanged. The
// callbacks own copies of the sink and the map, because they run after this function has returned.
template<typename T>
void forwardGroupRows(Ref &ref, const QueryStream<QList<MediaGroupMember>> &stream,
                      std::function<T(const QList<MediaGroupMember> &)> map, StreamSink<T> sink)
{
    // The dispose callback shares ownership of the subscription: that keeps it alive beyond this
    // call, and reset() ends it when the provider is disposed or rebuilt.
    auto subscription = std::make_shared<Subscription>(stream.subscribe(
        [sink, map = std::move(map)](const QList<MediaGroupMember> &members) { sink.add(map(members)); },
        [sink](std::exception_ptr error) { sink.addError(error); }));
    ref.onDispose([subscription] { subscription->reset(); });
}

LiveChannel channelOfMember(const MediaGroupMember &m)
{
    LiveChannel::Fields f;
    f.streamId = m.contentId;
    f.name = m.title.value_or(QString());
    f.streamIcon = m.imageUrl;
    f.categoryId = m.categoryId;
    f.isAdult = m.isAdult;
    // Fixed rather than read from the member, so a channel built here always says it has no
    // archive.
    f.tvArchive = false;
    f.playlistId = m.playlistId;
    return LiveChannel(std::move(f));
}

// The low-memory rule that drops high-resolution films never applies on this platform.
Movie movieOfMember(const MediaGroupMember &m)
{
    Movie::Fields f;
    f.streamId = m.contentId;
    f.name = m.title.value_or(QString());
    f.streamIcon = m.imageUrl;
    f.year = m.year;
    f.categoryId = m.categoryId;
    f.containerExtension = m.containerExt;
    f.playlistId = m.playlistId;
    return Movie(std::move(f));
}

// The content id becomes the series id. As for films, the adult flag is not copied;
// streamGroupItems has already judged it on the member before it calls this.
Series seriesOfMember(const MediaGroupMember &m)
{
    Series::Fields f;
    f.seriesId = m.contentId;
    f.name = m.title.value_or(QString());
    f.cover = m.imageUrl;
    f.year = m.year;
    f.categoryId = m.categoryId;
    f.playlistId = m.playlistId;
    return Series(std::move(f));
}

// Shared body of the three item providers; `make` decides the item type and `contentType` only
// which hidden sets apply. The rows are picked by group id alone, so the type is not checked
// against the group.
template<typename Item>
void streamGroupItems(Ref &ref, const QString &groupId, const QString &contentType, StreamSink<QList<Item>> sink,
                      Item (*make)(const MediaGroupMember &))
{
    const bool adultHidden = ref.watch(adultVisibilityProvider) == AdultVisibility::hidden;
    const QSet<QString> known = ref.watch(playlistsProvider.select(&groupKnownPlaylistIds));
    std::optional<GroupHiddenPair> hidden = groupHiddenFor(ref, contentType);
    if (!hidden)
        return; // stays loading; the views are watched, so this runs again when they load
    const auto repo = ref.watch(mediaGroupsRepositoryProvider);
    // The map holds its own copies of the rules, so a whole list is judged by one consistent state
    // and does not touch `ref` when rows arrive later.
    std::function<QList<Item>(const QList<MediaGroupMember> &)> map =
        [adultHidden, known, hidden = std::move(*hidden), make](const QList<MediaGroupMember> &members) {
            QList<Item> items;
            items.reserve(members.size());
            for (const MediaGroupMember &m : members) {
                // Both tests run on the stored member, before an item is built. Kept members stay
                // in the order the repository gave them.
                if (groupMemberHidden(adultHidden, m, known) || groupMemberHiddenByViewer(m, hidden))
                    continue;
                items.append(make(m));
            }
            return items;
        };
    forwardGroupRows<QList<Item>>(ref, repo->watchMembers(groupId), std::move(map), std::move(sink));
}

// Also the order in which groupKindOf searches.
const QString kGroupKinds[] = {QStringLiteral("channel"), QStringLiteral("movie"), QStringLiteral("series")};

// The content type of the first loaded group list that holds the group; none when none does.
std::optional<QString> groupKindOf(Ref &ref, const QString &groupId)
{
    // Lists are watched one by one until the group is found: a group of films makes this watch
    // "channel" and "movie" but not "series". A list without a value is skipped, yet it is already
    // watched, so its arrival repeats the search.
    for (const QString &kind : kGroupKinds) {
        const AsyncValue<QList<MediaGroup>> groups = ref.watch(mediaGroupsProvider(kind));
        const QList<MediaGroup> *list = groups.valueOrNull();
        if (!list)
            continue;
        for (const MediaGroup &g : *list) {
            if (g.id == groupId)
                return kind;
        }
    }
    return std::nullopt;
}

} // namespace

bool groupMemberHidden(bool adultHidden, const MediaGroupMember &member, const QSet<QString> &knownPlaylists)
{
    // A missing title and an empty one are treated alike. The text is not trimmed, so a title of
    // blanks passes the empty test below.
    const QString title = member.title.value_or(QString());
    if (adultHidden && (member.isAdult || isAdultItemTitle(title)))
        return true;
    if (title.isEmpty())
        return true;
    return groupPlaylistUnknown(member, knownPlaylists);
}

QString groupSelId(const QString &groupId) { return groupSelPrefix + groupId; }

// Cuts nine characters without looking at them, so call it only where isGroupSel is true:
// "__group__7" gives "7", but "category-12" would give "12".
QString groupIdOf(const QString &selectionId) { return selectionId.mid(groupSelPrefix.size()); }

// The bare prefix passes too, and its group id is then empty.
bool isGroupSel(const std::optional<QString> &selectionId)
{
    return selectionId && selectionId->startsWith(groupSelPrefix);
}

const Provider<std::shared_ptr<MediaGroupsRepository>> mediaGroupsRepositoryProvider =
    Provider<std::shared_ptr<MediaGroupsRepository>>([](Ref &ref) {
        const auto db = ref.watch(appDatabaseProvider);
        PendingDeletions *pending = ref.watch(pendingDeletionsProvider);
        // The repository borrows the database; its deleter keeps the database alive with it.
        return std::shared_ptr<MediaGroupsRepository>(new MediaGroupsRepository(*db, liveProfileResolver(*db), *pending),
                                                      [db](MediaGroupsRepository *r) { delete r; });
    }).named("mediaGroupsRepositoryProvider");

const Family<QString, StreamProvider<QList<MediaGroup>>> mediaGroupsProvider =
    Family<QString, StreamProvider<QList<MediaGroup>>>(
        [](Ref &ref, const QString &contentType, StreamSink<QList<MediaGroup>> sink) {
            // Only the id is selected; when it changes, the groups are read again for the new
            // profile.
            const QString profileId = ref.watch(currentProfileProvider.select(&currentProfileIdOf));
            const auto repo = ref.watch(mediaGroupsRepositoryProvider);
            // An empty id is passed as none, so the repository is not asked for a profile whose id
            // is the empty string.
            const std::optional<QString> profile = profileId.isEmpty() ? std::nullopt : std::optional<QString>(profileId);
            auto stream = repo->watchGroups(contentType, profile);
            auto subscription = std::make_shared<Subscription>(stream.subscribe(
                [sink](const QList<MediaGroup> &groups) { sink.add(groups); },
                [sink](std::exception_ptr error) { sink.addError(error); }));
            ref.onDispose([subscription] { subscription->reset(); });
        })
        .named("mediaGroupsProvider");

const Family<QString, StreamProvider<int>> groupMemberCountProvider =
    Family<QString, StreamProvider<int>>([](Ref &ref, const QString &groupId, StreamSink<int> sink) {
        const std::optional<QString> kind = groupKindOf(ref, groupId);
        const QSet<QString> known = ref.watch(playlistsProvider.select(&groupKnownPlaylistIds));
        // Two cases look alike here. With no kind found yet, empty hidden sets are used and a
        // count is still given; once the group turns up in a list, the body runs again with the
        // real sets. With a kind whose sets still load, the result is none and the count stays
        // loading.
        std::optional<GroupHiddenPair> hidden = kind ? groupHiddenFor(ref, *kind) : GroupHiddenPair{};
        if (!hidden)
            return;
        const auto repo = ref.watch(mediaGroupsRepositoryProvider);
        std::function<int(const QList<MediaGroupMember> &)> count = [known, hidden = std::move(*hidden)](
                                                                        const QList<MediaGroupMember> &members) {
            int visible = 0;
            for (const MediaGroupMember &m : members) {
                // Uses the two narrower tests instead of groupMemberHidden, so the count can be
                // larger than the item list. Of five members, one of an unknown playlist and one
                // in a hidden category, three are counted even if one of those has no title.
                if (!groupPlaylistUnknown(m, known) && !groupMemberHiddenByViewer(m, hidden))
                    ++visible;
            }
            return visible;
        };
        forwardGroupRows<int>(ref, repo->watchMembers(groupId), std::move(count), std::move(sink));
    })
        .autoDispose()
        .named("groupMemberCountProvider");

const Family<QString, StreamProvider<QList<LiveChannel>>> channelsInGroupProvider =
    Family<QString, StreamProvider<QList<LiveChannel>>>(
        [](Ref &ref, const QString &groupId, StreamSink<QList<LiveChannel>> sink) {
            streamGroupItems<LiveChannel>(ref, groupId, QStringLiteral("channel"), std::move(sink), &channelOfMember);
        })
        .autoDispose()
        .named("channelsInGroupProvider");

const Family<QString, StreamProvider<QList<Movie>>> moviesInGroupProvider =
    Family<QString, StreamProvider<QList<Movie>>>([](Ref &ref, const QString &groupId, StreamSink<QList<Movie>> sink) {
        streamGroupItems<Movie>(ref, groupId, QStringLiteral("movie"), std::move(sink), &movieOfMember);
    })
        .autoDispose()
        .named("moviesInGroupProvider");

const Family<QString, StreamProvider<QList<Series>>> seriesInGroupProvider =
    Family<QString, StreamProvider<QList<Series>>>([](Ref &ref, const QString &groupId, StreamSink<QList<Series>> sink) {
        streamGroupItems<Series>(ref, groupId, QStringLiteral("series"), std::move(sink), &seriesOfMember);
    })
        .autoDispose()
        .named("seriesInGroupProvider");

} // namespace zv
