/*
 * Merges the account's pulled state into the local database and preferences, mostly by adding what
 * is missing. pull fetches the state and hands it to merge, which marks the SyncSignal as applying
 * and runs the steps one after another. Local playlist ids are made canonical first, so that
 * pulled rows can be recognised as known; favourites, groups and members follow, then the explicit
 * orders and last the order by added-at. Groups must come before members, because mergeGroups
 * builds the map from pulled to local group ids that the member steps work with. What the user
 * removed is held back by two checks: the queued deletions, read once per merge, and the
 * SyncSignal, asked row by row.
 */
#include "features/sync/sync_pull.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "data/database/app_database.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"
#include "data/repositories/zelvonet_repository.h"
#include "features/sync/pulled_row.h"
#include "state/cross_device_sync.h"
#include "state/hidden_sync.h"
#include "state/playlist_style.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace zv {

namespace {

const QStringList &favouriteKinds()
{
    return CrossDeviceSync::favouriteKinds();
}

const QStringList &groupKinds()
{
    return CrossDeviceSync::groupKinds();
}

// Keys are compared as plain text, so both sides must join the same parts in the same order, such
// as movie|42|p1 for a favourite. The sets in this file use different shapes and can't share keys.
QString pullKey(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QLatin1Char('|'));
}

// Used for matching, so " News" and "news" are one group. The name that gets stored keeps its
// case.
QString groupNameKey(const QString &name)
{
    return name.trimmed().toLower();
}

// Applying for as long as it lives, then back to what it was: clearing the flag runs a user
// change that waited meanwhile, so nothing the user did during the merge is lost.
class ApplyingScope
{
public:
    // The earlier state is saved before the flag is set. A scope opened inside another therefore
    // restores true, and the outer one is left to clear it.
    explicit ApplyingScope(SyncSignal &sync) : m_sync(sync), m_was(sync.applying()) { m_sync.setApplying(true); }
    ~ApplyingScope() { m_sync.setApplying(m_was); }
    ApplyingScope(const ApplyingScope &) = delete;
    ApplyingScope &operator=(const ApplyingScope &) = delete;

private:
    // A reference, so the signal's owner must outlive the scope.
    SyncSignal &m_sync;
    bool m_was;
};

// What this device's undelivered deletions name: the pull must not bring any of it back, or a
// pass that goes on with the queue undelivered would undo the user's removal.
struct QueuedRemovals
{
    QSet<QString> favourites; // content type | content id | playlist id
    QSet<QString> groups;     // kind | group name key
    QSet<QString> members;    // kind | group name key | content id | playlist id

    static QCoro::Task<QueuedRemovals> read(PendingDeletions &pending)
    {
        // A snapshot: a deletion queued after this read is not in it.
        QueuedRemovals out;
        auto peeking = pending.peek();
        const QList<PendingKind> queue = co_await std::move(peeking);
        for (const PendingKind &kind : queue) {
            for (const Tombstone &t : kind.tombstones) {
                const QString type = t.text(QStringLiteral("content_type"));
                // For a group's tombstone this field holds the group's name, not an id, which is
                // why it goes through groupNameKey below. A member's tombstone names its group in
                // group_key instead.
                const QString id = t.text(QStringLiteral("content_id"));
                if (kind.kind == QLatin1String("favourite"))
                    out.favourites.insert(pullKey({type, id, t.text(QStringLiteral("playlist_id"))}));
                else if (kind.kind == QLatin1String("group"))
                    out.groups.insert(pullKey({type, groupNameKey(id)}));
                else if (kind.kind == QLatin1String("group_member"))
                    out.members.insert(pullKey({type, groupNameKey(t.text(QStringLiteral("group_key"))), id,
                                               t.text(QStringLiteral("playlist_id"))}));
            }
        }
        co_return out;
    }
};

// Added-at ascending, ties by content id and playlist id: the order every device shows.
template<typename Row>
void sortByAddedAt(QList<Row> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        // Equal times are common when rows arrive together, and without the tie-break their order
        // would depend on how the database returned them. Added at 100 (b), 100 (a) and 50 (c)
        // gives c, a, b.
        if (a.addedAt != b.addedAt)
            return a.addedAt < b.addedAt;
        return pullKey({a.contentId, a.playlistId}) < pullKey({b.contentId, b.playlistId});
    });
}

template<typename Row>
bool positionsInOrder(const QList<Row> &rows)
{
    // Positions must run 0, 1, 2 without a gap; 0, 1, 3 counts as out of order. An empty list is
    // in order. Callers use this to leave out writes that would change nothing.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].position != i)
            return false;
    }
    return true;
}

struct MergeCounts
{
    int favouritesAdded = 0;
    int groupsAdded = 0;
    int membersAdded = 0;
    // Counts rows whose playlist_matched flag is off. Duplicates, removed items and unreadable
    // rows are passed over without being counted.
    int skipped = 0;
};

// Kept per local group id because queued member deletions name their group by kind and name, which
// mergeMembers must be able to look up.
struct LocalGroup
{
    QString kind;
    QString name;
};

QCoro::Task<void> mergeFavourites(AppDatabase &db, QString profile, QList<QJsonObject> rows, QueuedRemovals queued,
                                  MergeCounts &counts, SpoiledRows &spoiled)
{
    // Starts with what is stored and grows with each accepted row, so a row repeated within one
    // pull is added once.
    QSet<QString> known;
    QHash<QString, qint64> nextPosition;
    for (const QString &kind : favouriteKinds()) {
        auto reading = db.favouritesFor(profile, kind);
        const QList<Favourite> local = co_await std::move(reading);
        qint64 next = 0;
        for (const Favourite &f : local) {
            known.insert(pullKey({f.contentType, f.contentId, f.playlistId}));
            // Goes by the highest position, not the number of rows, since stored positions may
            // have gaps.
            next = std::max(next, f.position + 1);
        }
        nextPosition.insert(kind, next);
    }

    // Numbers are read before sorting, so unreadable rows are gone by then and the comparison
    // works on plain values.
    struct Pulled
    {
        qint64 position;
        qint64 addedAt;
        QJsonObject row;
    };
    QList<Pulled> pulled;
    // Read once, so rows without added_at share one time and are then ordered by their ids.
    const qint64 now = db.clock().nowMs();
    for (const QJsonObject &row : rows) {
        PulledRow fields(row);
        const qint64 position = fields.number(QStringLiteral("position")).value_or(0);
        const qint64 addedAt = fields.number(QStringLiteral("added_at")).value_or(now);
        if (fields.spoiled()) {
            spoiled.note(QStringLiteral("favourites"), fields);
            continue;
        }
        pulled.append({position, addedAt, row});
    }
    // Stable, so rows with the same position, including those that had none and count as 0, keep
    // the order they were pulled in.
    std::stable_sort(pulled.begin(), pulled.end(), [](const Pulled &a, const Pulled &b) { return a.position < b.position; });

    SyncSignal &sync = db.syncSignal();
    QList<FavouritesCompanion> adding;
    for (const Pulled &p : pulled) {
        const PulledRow fields(p.row);
        const QString type = fields.text(QStringLiteral("content_type"));
        if (!favouriteKinds().contains(type))
            continue;
        if (!fields.flag(QStringLiteral("playlist_matched"))) {
            ++counts.skipped;
            continue;
        }
        const QString contentId = fields.text(QStringLiteral("content_id"));
        const QString playlistId = fields.text(QStringLiteral("playlist_id"));
        if (contentId.isEmpty() || playlistId.isEmpty())
            continue;
        // Catches what the user removed on this device even if the deletion is not in the queue
        // snapshot. The key has the signal's own format and includes the profile, unlike pullKey.
        if (sync.wasUserRemoved(SyncSignal::favouriteKey(profile, type, contentId, playlistId)))
            continue;
        const QString key = pullKey({type, contentId, playlistId});
        if (known.contains(key) || queued.favourites.contains(key))
            continue;
        known.insert(key);
        const qint64 position = nextPosition.value(type) + 1;
        nextPosition.insert(type, position);
        adding.append({.profileId = profile,
                       .contentType = type,
                       .contentId = contentId,
                       .playlistId = playlistId,
                       .addedAt = p.addedAt,
                       .isAdult = fields.flag(QStringLiteral("is_adult")),
                       .title = fields.optionalText(QStringLiteral("title")),
                       .imageUrl = fields.optionalText(QStringLiteral("image_url")),
                       .year = fields.optionalText(QStringLiteral("year")),
                       .containerExt = fields.optionalText(QStringLiteral("container_ext")),
                       .categoryId = fields.optionalText(QStringLiteral("category_id")),
                       .position = position});
    }
    // Written as one batch after the checks. The count below is the number of rows handed over,
    // not an answer from the database.
    auto writing = db.addFavourites(adding);
    co_await std::move(writing);
    counts.favouritesAdded += int(adding.size());
}

// Answers the pulled group ids mapped to local ones; every local group they name is in `local`.
QCoro::Task<QHash<QString, QString>> mergeGroups(AppDatabase &db, QString profile, QList<QJsonObject> rows,
                                                 QueuedRemovals queued, MergeCounts &counts, SpoiledRows &spoiled,
                                                 QHash<QString, LocalGroup> &local)
{
    QHash<QString, QString> byName; // kind | name key → local id
    for (const QString &kind : groupKinds()) {
        auto reading = db.mediaGroupsFor(profile, kind);
        const QList<MediaGroup> groups = co_await std::move(reading);
        for (const MediaGroup &g : groups) {
            // If two local groups share a folded name, the later one receives the pulled members;
            // both stay listed in `local`.
            byName.insert(pullKey({kind, groupNameKey(g.name)}), g.id);
            local.insert(g.id, {kind, g.name});
        }
    }

    // A pulled group that is skipped below gets no entry, and mergeMembers then drops its members
    // too.
    QHash<QString, QString> idMap;
    SyncSignal &sync = db.syncSignal();
    const qint64 nowMs = db.clock().nowMs();
    // Part of the new ids: with nowMs at 1700, the first group made in this pass gets 1700000 and
    // the second 1700001.
    qint64 created = 0;
    for (const QJsonObject &row : rows) {
        PulledRow fields(row);
        const qint64 position = fields.number(QStringLiteral("position")).value_or(0);
        const qint64 createdAt = fields.number(QStringLiteral("created_at")).value_or(nowMs);
        if (fields.spoiled()) {
            spoiled.note(QStringLiteral("groups"), fields);
            continue;
        }
        const QString name = fields.text(QStringLiteral("name")).trimmed();
        const QString type = fields.text(QStringLiteral("content_type"));
        const QString remoteId = fields.text(QStringLiteral("id"));
        // A kind this device keeps no groups of would be made again by every pull.
        if (name.isEmpty() || remoteId.isEmpty() || !groupKinds().contains(type))
            continue;
        if (sync.wasUserRemoved(SyncSignal::groupKey(profile, type, name)))
            continue;
        const QString key = pullKey({type, groupNameKey(name)});
        QString localId = byName.value(key);
        // A group that exists here under the same name is used as it is, keeping its id, name and
        // position. The queued deletion is consulted only when the group would have to be created,
        // so one that is present still receives members.
        if (localId.isEmpty()) {
            if (queued.groups.contains(key))
                continue;
            // Microseconds keep ids apart across passes; the count apart within one.
            localId = QStringLiteral("sync-%1-%2").arg(nowMs * 1000 + created++).arg(remoteId);
            auto creating = db.upsertMediaGroup(
                {.id = localId, .profileId = profile, .contentType = type, .name = name, .position = position, .createdAt = createdAt});
            co_await std::move(creating);
            // Recorded at once, so a second pulled group with the same folded name maps to this
            // one and isn't created again.
            byName.insert(key, localId);
            local.insert(localId, {type, name});
            ++counts.groupsAdded;
        }
        // Several pulled ids may lead to one local group, which is why the member steps remove
        // duplicates from the map's values.
        idMap.insert(remoteId, localId);
    }
    co_return idMap;
}

QCoro::Task<void> mergeMembers(AppDatabase &db, QList<QJsonObject> rows, QHash<QString, QString> idMap,
                               QHash<QString, LocalGroup> local, QueuedRemovals queued, MergeCounts &counts,
                               SpoiledRows &spoiled)
{
    QSet<QString> known;
    // The set reduces pulled groups that share a local one to a single read.
    const QList<QString> localIds = QSet<QString>(idMap.cbegin(), idMap.cend()).values();
    for (const QString &groupId : localIds) {
        auto reading = db.groupMembersFor(groupId);
        const QList<MediaGroupMember> members = co_await std::move(reading);
        for (const MediaGroupMember &m : members)
            known.insert(pullKey({groupId, m.contentId, m.playlistId}));
    }

    SyncSignal &sync = db.syncSignal();
    const qint64 now = db.clock().nowMs();
    QList<MediaGroupMembersCompanion> adding;
    for (const QJsonObject &row : rows) {
        PulledRow fields(row);
        const qint64 position = fields.number(QStringLiteral("position")).value_or(0);
        const qint64 addedAt = fields.number(QStringLiteral("added_at")).value_or(now);
        if (fields.spoiled()) {
            spoiled.note(QStringLiteral("group_members"), fields);
            continue;
        }
        if (!fields.flag(QStringLiteral("playlist_matched"))) {
            ++counts.skipped;
            continue;
        }
        // Empty when the group was skipped or isn't part of the pull; the member is then dropped
        // by the check below.
        const QString groupId = idMap.value(fields.text(QStringLiteral("group_id")));
        const QString contentId = fields.text(QStringLiteral("content_id"));
        const QString playlistId = fields.text(QStringLiteral("playlist_id"));
        if (groupId.isEmpty() || contentId.isEmpty() || playlistId.isEmpty())
            continue;
        if (sync.wasUserRemoved(SyncSignal::memberKey(groupId, contentId, playlistId)))
            continue;
        const LocalGroup group = local.value(groupId);
        // The queue knows groups by kind and name, so the local id is translated back before the
        // lookup. The signal's key above uses the local id directly.
        if (queued.members.contains(pullKey({group.kind, groupNameKey(group.name), contentId, playlistId})))
            continue;
        const QString key = pullKey({groupId, contentId, playlistId});
        if (known.contains(key))
            continue;
        known.insert(key);
        // The pulled position is taken over as it is; applyMemberOrder renumbers groups of two or
        // more afterwards.
        adding.append({.groupId = groupId,
                       .contentId = contentId,
                       .playlistId = playlistId,
                       .addedAt = addedAt,
                       .isAdult = fields.flag(QStringLiteral("is_adult")),
                       .position = position,
                       .title = fields.optionalText(QStringLiteral("title")),
                       .imageUrl = fields.optionalText(QStringLiteral("image_url")),
                       .year = fields.optionalText(QStringLiteral("year")),
                       .containerExt = fields.optionalText(QStringLiteral("container_ext")),
                       .categoryId = fields.optionalText(QStringLiteral("category_id"))});
    }
    auto writing = db.addGroupMembers(adding);
    co_await std::move(writing);
    counts.membersAdded += int(adding.size());
}

QCoro::Task<void> applyMemberOrder(AppDatabase &db, QHash<QString, QString> idMap)
{
    const QList<QString> localIds = QSet<QString>(idMap.cbegin(), idMap.cend()).values();
    for (const QString &groupId : localIds) {
        auto reading = db.groupMembersFor(groupId);
        QList<MediaGroupMember> members = co_await std::move(reading);
        if (members.size() < 2)
            continue;
        // Devices that hold the same members with the same times reach the same order without
        // exchanging positions.
        sortByAddedAt(members);
        if (positionsInOrder(members))
            continue;
        auto writing = db.writeGroupMemberPositions(std::move(members));
        co_await std::move(writing);
    }
}

QList<QJsonObject> hiddenRowsToApply(const SyncSignal &sync, const QList<QJsonObject> &rows)
{
    QList<QJsonObject> kept;
    for (const QJsonObject &row : rows) {
        const PulledRow fields(row);
        // The hidden key has no profile part, unlike the one for favourites. Queued deletions
        // aren't checked here; merge passes the queue on to HiddenSync::apply.
        if (!sync.wasUserRemoved(SyncSignal::hiddenKey(fields.text(QStringLiteral("content_type")),
                                                       fields.text(QStringLiteral("content_id")),
                                                       fields.text(QStringLiteral("playlist_id")))))
            kept.append(row);
    }
    return kept;
}

} // namespace

QCoro::Task<SyncOutcome> SyncPull::pull(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                         SyncPullStores stores)
{
    // A missing database or repository, or a failed fetch below, gives a default outcome and
    // changes nothing locally.
    if (!database || !repository)
        co_return SyncOutcome{};
    auto fetching = repository->syncPullState();
    std::optional<RemoteSyncState> state = co_await std::move(fetching);
    if (!state)
        co_return SyncOutcome{};
    auto merging = merge(std::move(database), std::move(*state), stores);
    co_return co_await std::move(merging);
}

QCoro::Task<SyncOutcome> SyncPull::merge(std::shared_ptr<AppDatabase> database, RemoteSyncState state, SyncPullStores stores)
{
    // The shared pointer is a by-value parameter, so it lives in the coroutine's frame and keeps
    // this reference valid across the awaits.
    AppDatabase &db = *database;
    // Covers the whole merge, including its early steps. It is a local, so it ends before the
    // `database` parameter is released and the signal is still there when the flag is restored.
    const ApplyingScope applying(db.syncSignal());
    auto reading = CrossDeviceSync::syncProfile(db);
    const QString profile = co_await std::move(reading);

    // Has to run before the favourites are merged. With p1 mapped to p2, a local movie|42|p1
    // becomes movie|42|p2 and the pulled row is recognised; in the other order it would be added
    // as a second favourite.
    auto canonicalising = canonicalise(db, profile, state.playlistCanonical);
    co_await std::move(canonicalising);
    auto styling = applyPlaylistStyles(db, state.playlistStyles, stores.prefs);
    co_await std::move(styling);

    auto peeking = QueuedRemovals::read(stores.pending);
    const QueuedRemovals queued = co_await std::move(peeking);
    SpoiledRows spoiled;
    MergeCounts counts;

    const QList<QJsonObject> hidden = hiddenRowsToApply(db.syncSignal(), state.hidden);
    auto hiding = HiddenSync::apply(stores.prefs, db.clock(), stores.pending, hidden);
    const int hiddenAdded = co_await std::move(hiding);
    if (hiddenAdded > 0)
        qCInfo(lcSync).nospace() << "XSYNC hidden — " << hiddenAdded << " newly hidden";

    auto favourites = mergeFavourites(db, profile, state.favourites, queued, counts, spoiled);
    co_await std::move(favourites);
    // Filled through a reference by mergeGroups, so it must stay alive until that task has been
    // awaited.
    QHash<QString, LocalGroup> localGroups;
    auto grouping = mergeGroups(db, profile, state.groups, queued, counts, spoiled, localGroups);
    const QHash<QString, QString> idMap = co_await std::move(grouping);
    auto members = mergeMembers(db, state.members, idMap, localGroups, queued, counts, spoiled);
    co_await std::move(members);
    // Runs before applyOrders, so that an explicit group order is laid over the added-at order and
    // isn't sorted away in the same pass.
    auto memberOrder = applyMemberOrder(db, idMap);
    co_await std::move(memberOrder);

    auto ordering = applyOrders(db, profile, state.orders, stores.prefs);
    const int ordersChanged = co_await std::move(ordering);
    if (ordersChanged > 0)
        qCInfo(lcSync).nospace() << "XSYNC order — " << ordersChanged << " list(s) rearranged";
    // Last of the ordering steps: favourites just added got provisional positions at the end of
    // the list, and this puts them in their place by added-at.
    auto sharing = applySharedOrder(db, profile);
    co_await std::move(sharing);

    spoiled.log();
    qCInfo(lcSync).nospace() << "XSYNC merged — " << counts.favouritesAdded << " fav, " << counts.groupsAdded << " groups, "
                                 << counts.membersAdded << " members, " << counts.skipped << " skipped";
    SyncOutcome outcome;
    outcome.favouritesAdded = counts.favouritesAdded;
    outcome.groupsAdded = counts.groupsAdded;
    outcome.membersAdded = counts.membersAdded;
    outcome.skipped = counts.skipped;
    outcome.pulled = true;
    outcome.hiddenAdded = hiddenAdded;
    outcome.ordersChanged = ordersChanged;
    co_return outcome;
}

QCoro::Task<int> SyncPull::canonicalise(AppDatabase &db, QString profileId, QMap<QString, QString> canonical)
{
    if (canonical.isEmpty())
        co_return 0;
    // A favourite moved to a playlist this device lacks would be pruned by the next push, and
    // no deletion record would tell the other devices.
    auto listing = db.allPlaylists();
    const QList<Playlist> playlists = co_await std::move(listing);
    QSet<QString> here;
    for (const Playlist &p : playlists)
        here.insert(p.id);

    int changed = 0;
    for (const QString &kind : favouriteKinds()) {
        auto reading = db.favouritesFor(profileId, kind);
        const QList<Favourite> local = co_await std::move(reading);
        QSet<QString> held; // content id | playlist id
        // Holds the pairs as they are in the database and is kept up to date below, because one
        // move can decide what happens to a later row.
        for (const Favourite &f : local)
            held.insert(pullKey({f.contentId, f.playlistId}));
        for (const Favourite &f : local) {
            const QString target = canonical.value(f.playlistId);
            // Skips favourites whose playlist has no mapping, maps to itself, or maps to a
            // playlist that isn't on this device.
            if (target.isEmpty() || target == f.playlistId || !here.contains(target))
                continue;
            const QString targetKey = pullKey({f.contentId, target});
            // Moving onto a pair that is already held would make a duplicate, so the old row is
            // removed instead. With x held in both p1 and p2 and p1 mapped to p2, the p1 row goes.
            if (held.contains(targetKey)) {
                auto removing = db.removeFavourite(profileId, kind, f.contentId, f.playlistId);
                co_await std::move(removing);
            } else {
                auto moving = db.moveFavouritePlaylist(f.contentId, kind, f.playlistId, profileId, target);
                co_await std::move(moving);
                // If x is in p1 and p3 and both map to p2, the first is moved and the second,
                // finding x|p2 held, is removed.
                held.insert(targetKey);
            }
            held.remove(pullKey({f.contentId, f.playlistId}));
            ++changed;
        }
    }
    if (changed > 0)
        qCInfo(lcSync).nospace() << "XSYNC canonicalised — " << changed << " row(s)";
    co_return changed;
}

QCoro::Task<int> SyncPull::applyPlaylistStyles(AppDatabase &db, QMap<QString, PlaylistStyle> styles, PreferencesStore &prefs)
{
    if (styles.isEmpty())
        co_return 0;
    auto colouring = allPlaylistColours(prefs);
    const PlaylistStyleOverrides colours = co_await std::move(colouring);
    auto iconing = allPlaylistIcons(prefs);
    const PlaylistStyleOverrides icons = co_await std::move(iconing);
    auto listing = db.allPlaylists();
    const QList<Playlist> playlists = co_await std::move(listing);
    QHash<QString, QString> names;
    for (const Playlist &p : playlists)
        names.insert(p.id, p.name);

    // A negative index is the service's way of saying none; stored choices are never negative.
    const auto chosen = [](std::optional<int> index) { return index && *index >= 0 ? std::optional<qint64>(*index) : std::nullopt; };
    // No stored choice gives an empty optional, which equals what `chosen` makes of a missing or
    // negative index. A playlist without a colour and a pulled colour of -1 therefore count as the
    // same.
    const auto stored = [](const PlaylistStyleOverrides &map, const QString &id) {
        return map.contains(id) ? std::optional<qint64>(map.value(id)) : std::nullopt;
    };

    int changed = 0;
    for (auto it = styles.constBegin(); it != styles.constEnd(); ++it) {
        const QString &id = it.key();
        const PlaylistStyle &style = it.value();
        const bool sameStyle = stored(colours, id) == chosen(style.colour) && stored(icons, id) == chosen(style.icon);
        const QString name = style.name.value_or(QString()).trimmed();
        // An empty pulled name doesn't clear the local one, and a playlist that isn't here has
        // nothing to rename.
        const bool sameName = name.isEmpty() || !names.contains(id) || names.value(id) == name;
        if (sameStyle && sameName)
            continue;
        if (!sameStyle) {
            // Depends on the stored choices alone, so a style is also saved for a playlist that
            // isn't on this device.
            auto applying = applyRemotePlaylistStyle(id, style.colour, style.icon, prefs);
            co_await std::move(applying);
        }
        if (!sameName) {
            auto renaming = db.patchPlaylist(id, {.name = name});
            co_await std::move(renaming);
        }
        // A playlist counts once, even if both its style and its name changed.
        ++changed;
    }
    if (changed > 0)
        qCInfo(lcSync).nospace() << "XSYNC playlist identity applied — " << changed;
    co_return changed;
}

QCoro::Task<void> SyncPull::applySharedOrder(AppDatabase &db, QString profileId)
{
    for (const QString &kind : favouriteKinds()) {
        auto reading = db.favouritesFor(profileId, kind);
        QList<Favourite> favourites = co_await std::move(reading);
        if (favourites.size() < 2)
            continue;
        sortByAddedAt(favourites);
        // Spares a write on passes where nothing moved.
        if (positionsInOrder(favourites))
            continue;
        // The order comes from added-at itself, so the times need no change and no Restamp
        // argument is passed.
        auto writing = db.writeFavouritePositions(std::move(favourites));
        co_await std::move(writing);
    }
}

} // namespace zv
