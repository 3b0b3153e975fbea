// The stand-in's cross-device sync: device-sync.php and device-remove.php.

#include "support/maker_service_standin.h"

#include <QJsonDocument>
#include <QMutexLocker>

#include <algorithm>
#include <functional>

namespace zv::test {

namespace {

const QString kAdoptedPrefix = QStringLiteral("zelvonet-");
// The complete shape of a snapshot: a push is cut down to these four lists, and both the row count
// and the pull walk them.
const QStringList kSnapshotLists{QStringLiteral("favourites"), QStringLiteral("groups"), QStringLiteral("group_members"),
                                 QStringLiteral("hidden")};
// The lists whose rows name a playlist.
const QStringList kScopedLists{QStringLiteral("favourites"), QStringLiteral("group_members"), QStringLiteral("hidden")};

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sets the status and returns the matching body in one step, so callers can end with `return
// refusal(...)`. Answers that succeed leave *status as the caller set it. `status` must not be
// null.
QByteArray refusal(int *status, int code, const char *error)
{
    *status = code;
    return compactJson({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QLatin1String(error)}});
}

// A missing field, a null and a number all read as an empty string, so ids take part in
// comparisons only when they were sent as JSON strings.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Counts over all four lists together: 3 favourites, 1 group and 2 group members make 6. A list
// that is absent counts as 0.
int rowsIn(const QJsonObject &state)
{
    int rows = 0;
    for (const QString &list : kSnapshotLists)
        rows += int(state.value(list).toArray().size());
    return rows;
}

} // namespace

// Defined only here; the header just declares it, which works because the shared_ptr holding it
// takes its deleter at creation and needs no complete type elsewhere.
struct MakerServiceStandIn::SyncState
{
    struct Style
    {
        QJsonObject style; // colour, icon, name
        QString by;        // the device that wrote it last
    };
    // One removed item, kept as sent. Its playlist_id is in the terms of the device in `by`, so
    // the two must stay together: without `by` the id cannot be resolved for another device.
    struct Deletion
    {
        qint64 cursor = 0;
        QString by;
        QJsonObject item; // with "kind"
    };

    QHash<QString, QJsonObject> snapshots; // device id -> its state
    QHash<QString, qint64> changedAt;      // device id -> the change counter at its last change
    // One counter for all accounts, so an account's stamp may jump by more than one, but a new
    // change is always above every earlier one.
    qint64 changes = 0;
    QHash<QString, Style> styles; // account playlist key -> style
    QList<Deletion> log;
    // Starts at 1 so that 0, the value read for a device that never asked "since", lies before
    // every entry.
    qint64 nextCursor = 1;
    // Read by the push to tell which deletions the pusher could already have taken into account.
    QHash<QString, qint64> sinceCursor; // device id -> the cursor its last "since" answered
    QHash<QString, QJsonObject> canonical;
    QHash<QString, QJsonArray> orders;
    // Marks are added and never taken away here, so a name is given to a device once.
    QSet<QString> announced; // "device|server id" of playlists already named to that device
    QHash<QString, QList<QJsonObject>> history; // device id -> its pushed history rows

    // Counts up before storing, so the first change is 1 and 0 is left to mean "never changed".
    void changedBy(const QString &deviceId) { changedAt.insert(deviceId, ++changes); }
};

// Creates the state on first use, without locking: the caller must hold m_mutex. Const accessors
// cannot call it; they test m_sync and answer empty instead of creating anything.
MakerServiceStandIn::SyncState &MakerServiceStandIn::syncState()
{
    if (!m_sync)
        m_sync = std::make_shared<SyncState>();
    return *m_sync;
}

// Leaves the PIN and enabledFor empty, so the account's other devices use the playlist from the
// start. The change stamp stays as it was.
qint64 MakerServiceStandIn::addAccountPlaylist(const QString &owner, const QString &localId, const QString &name)
{
    QMutexLocker locker(&m_mutex);
    const qint64 id = m_nextPlaylistId++;
    m_playlists.append(AccountPlaylist{id, owner, localId,
                                       QJsonObject{{QStringLiteral("name"), name},
                                                   {QStringLiteral("type"), QStringLiteral("m3u")},
                                                   {QStringLiteral("m3u_url"), QStringLiteral("http://lists.test/%1.m3u").arg(localId)}},
                                       {}, {}});
    return id;
}

QJsonObject MakerServiceStandIn::syncSnapshotOf(const QString &deviceId) const
{
    QMutexLocker locker(&m_mutex);
    return m_sync ? m_sync->snapshots.value(deviceId) : QJsonObject();
}

void MakerServiceStandIn::setPlaylistCanonical(const QString &deviceId, const QJsonObject &pairs)
{
    QMutexLocker locker(&m_mutex);
    syncState().canonical.insert(deviceId, pairs);
}

void MakerServiceStandIn::setOrderRows(const QString &deviceId, const QJsonArray &rows)
{
    QMutexLocker locker(&m_mutex);
    syncState().orders.insert(deviceId, rows);
}

qint64 MakerServiceStandIn::syncStampOf(const QString &deviceId) const
{
    QMutexLocker locker(&m_mutex);
    return syncStampLocked(deviceId);
}

// The highest change number among the account's devices. With the tablet at 3 and the TV at 5 the
// stamp is 5; when the tablet changes next it gets 6 or more, so the stamp rises whichever device
// changed. It is 0 while nothing has changed.
qint64 MakerServiceStandIn::syncStampLocked(const QString &deviceId) const
{
    qint64 stamp = 0;
    if (!m_sync)
        return stamp;
    for (const QString &member : accountOf(deviceId))
        stamp = std::max(stamp, m_sync->changedAt.value(member));
    return stamp;
}

QList<QJsonObject> MakerServiceStandIn::deletionLog() const
{
    QMutexLocker locker(&m_mutex);
    QList<QJsonObject> entries;
    if (!m_sync)
        return entries;
    for (const SyncState::Deletion &d : std::as_const(m_sync->log)) {
        QJsonObject entry = d.item;
        entry.insert(QStringLiteral("cursor"), d.cursor);
        entry.insert(QStringLiteral("by"), d.by);
        entries.append(entry);
    }
    return entries;
}

// Gives ids from different devices one comparable form. If the tablet uploaded "p1" as server id
// 7, then "p1" from the tablet and "zelvonet-7" from the TV both become "srv:7". An id that
// matches no upload of that device becomes "dev:<device>:<id>", so equal local ids on two devices
// stay apart. An empty id gives an empty key.
QString MakerServiceStandIn::accountPlaylistKey(const QString &deviceId, const QString &playlistId) const
{
    if (playlistId.isEmpty())
        return {};
    // Only the text is rewritten here; whether such a playlist exists is checked in
    // playlistIdFor().
    if (playlistId.startsWith(kAdoptedPrefix))
        return QStringLiteral("srv:") + playlistId.mid(kAdoptedPrefix.size());
    for (const AccountPlaylist &p : m_playlists) {
        if (p.owner == deviceId && p.localId == playlistId)
            return QStringLiteral("srv:%1").arg(p.id);
    }
    return QStringLiteral("dev:%1:%2").arg(deviceId, playlistId);
}

// The reverse of accountPlaylistKey() for the asking device. An empty optional means the playlist
// is not known there, while an optional holding an empty string means the row names no playlist,
// so callers must test the optional and not the string.
std::optional<QString> MakerServiceStandIn::playlistIdFor(const QString &deviceId, const QString &accountKey) const
{
    if (accountKey.isEmpty())
        return QString();
    if (accountKey.startsWith(QLatin1String("srv:"))) {
        bool parsed = false;
        const qint64 id = accountKey.mid(4).toLongLong(&parsed);
        const QSet<QString> account = accountOf(deviceId);
        for (const AccountPlaylist &p : m_playlists) {
            // Server ids count across all accounts, so the owner must belong to the asker's
            // account too. A key whose number does not parse, such as "srv:abc", matches nothing.
            if (!parsed || p.id != id || !account.contains(p.owner))
                continue;
            if (p.owner == deviceId)
                return p.localId;
            // A device not listed in enabledFor uses the playlist; one that has it switched off
            // ends at the nullopt below.
            if (p.enabledFor.value(deviceId, true))
                return kAdoptedPrefix + QString::number(p.id);
        }
        return std::nullopt;
    }
    // The closing colon keeps device "tv" from matching a key of "tv2".
    const QString own = QStringLiteral("dev:%1:").arg(deviceId);
    if (accountKey.startsWith(own))
        return accountKey.mid(own.size());
    return std::nullopt;
}

// Removes from `owner`'s snapshot what `by` deleted and returns the number of rows dropped. The
// two devices may name the same playlist differently, so both sides are compared as account keys.
// A kind without a branch below, such as history, removes nothing and returns 0.
int MakerServiceStandIn::applyDeletion(QJsonObject &snapshot, const QString &owner, const QString &by, const QJsonObject &item) const
{
    const QString kind = text(item, "kind");
    const QString type = text(item, "content_type");
    const QString id = text(item, "content_id");
    const QString playlist = accountPlaylistKey(by, text(item, "playlist_id"));
    // The row's id is read in the owner's terms and the item's in the deleter's. An item without a
    // playlist matches only rows without one.
    const auto samePlace = [&](const QJsonObject &row) {
        return text(row, "content_id") == id && accountPlaylistKey(owner, text(row, "playlist_id")) == playlist;
    };
    int removed = 0;
    // Drops the rows of one list that `named` picks.
    const auto drop = [&](const QString &list, const std::function<bool(const QJsonObject &)> &named) {
        QJsonArray kept;
        for (const QJsonValue &row : snapshot.value(list).toArray()) {
            if (named(row.toObject()))
                ++removed;
            else
                kept.append(row);
        }
        snapshot.insert(list, kept);
    };
    // The ids of the groups of this kind whose name is `name` in any case.
    const auto groupsNamed = [&](const QString &name) {
        QSet<QString> ids;
        for (const QJsonValue &row : snapshot.value(QStringLiteral("groups")).toArray()) {
            const QJsonObject group = row.toObject();
            if (text(group, "content_type") == type && text(group, "name").trimmed().toLower() == name.trimmed().toLower())
                ids.insert(text(group, "id"));
        }
        return ids;
    };

    if (kind == QLatin1String("favourite")) {
        drop(QStringLiteral("favourites"), [&](const QJsonObject &row) { return text(row, "content_type") == type && samePlace(row); });
    } else if (kind == QLatin1String("hidden")) {
        drop(QStringLiteral("hidden"), [&](const QJsonObject &row) { return text(row, "content_type") == type && samePlace(row); });
    } else if (kind == QLatin1String("group_member")) {
        // Membership rows carry only a group_id, so the name is first resolved to ids within this
        // snapshot.
        const QSet<QString> groups = groupsNamed(text(item, "group_key"));
        drop(QStringLiteral("group_members"), [&](const QJsonObject &row) { return groups.contains(text(row, "group_id")) && samePlace(row); });
    } else if (kind == QLatin1String("group")) {
        // For a group the item's content_id holds its name. The ids must be collected before the
        // groups are dropped, or the members below could no longer be found.
        const QSet<QString> groups = groupsNamed(id);
        drop(QStringLiteral("groups"), [&](const QJsonObject &row) { return groups.contains(text(row, "id")); });
        drop(QStringLiteral("group_members"), [&](const QJsonObject &row) { return groups.contains(text(row, "group_id")); });
    }
    return removed;
}

// Chooses by "action"; a missing or unknown one gets 400. "push", "playlist_style" and "playlists"
// change the state, while "pull" and "stamp" only read it.
QByteArray MakerServiceStandIn::deviceSyncAnswer(const QJsonObject &body, const QString &deviceId, int *status)
{
    SyncState &sync = syncState();
    const QString action = text(body, "action");
    const QSet<QString> account = accountOf(deviceId);

    if (action == QLatin1String("push")) {
        const QJsonValue stateValue = body.value(QLatin1String("state"));
        if (!stateValue.isObject())
            return refusal(status, 400, "state_missing");
        // Builds a fresh object so that unknown keys are dropped and a missing list becomes an
        // empty one. Snapshots therefore always have the same shape, which the comparison below
        // relies on.
        QJsonObject state;
        for (const QString &list : kSnapshotLists)
            state.insert(list, stateValue.toObject().value(list).toArray());
        // Exactly kSyncRowCeiling rows still pass. The count is taken before logged deletions are
        // applied, and returning here leaves the held snapshot untouched.
        if (rowsIn(state) > kSyncRowCeiling)
            return refusal(status, 413, "too_many_rows");
        // Deletions the pusher had not fetched when it read its state.
        const qint64 seen = sync.sinceCursor.value(deviceId);
        for (const SyncState::Deletion &d : std::as_const(sync.log)) {
            // With log entries 1 to 3 and a last "since" that answered 2, only entry 3 is applied.
            // The pusher's own deletions are skipped, so it can add back a row it removed itself.
            if (d.cursor > seen && d.by != deviceId && account.contains(d.by))
                applyDeletion(state, deviceId, d.by, d.item);
        }
        // Compared after the deletions were applied, so pushing the same state again does not
        // raise the stamp and make other devices pull for nothing. A first push counts as a change
        // even when its lists are empty.
        if (sync.snapshots.value(deviceId) != state) {
            sync.snapshots.insert(deviceId, state);
            sync.changedBy(deviceId);
        }
        return R"({"ok":true})";
    }

    if (action == QLatin1String("pull")) {
        QJsonObject answer{{QStringLiteral("ok"), true}};
        QStringList others(account.begin(), account.end());
        others.removeAll(deviceId);
        // A QSet has no fixed order; sorting makes the order of rows repeatable.
        std::sort(others.begin(), others.end());
        for (const QString &list : kSnapshotLists) {
            QJsonArray rows;
            for (const QString &other : std::as_const(others)) {
                for (const QJsonValue &value : sync.snapshots.value(other).value(list).toArray()) {
                    QJsonObject row = value.toObject();
                    // Rows of "groups" name no playlist and pass through without a
                    // playlist_matched field.
                    if (kScopedLists.contains(list)) {
                        const QString key = accountPlaylistKey(other, text(row, "playlist_id"));
                        const std::optional<QString> here = playlistIdFor(deviceId, key);
                        // An unknown playlist keeps the sender's id and is marked unmatched. A row
                        // with an empty id counts as matched, since playlistIdFor() returns an
                        // empty string for it and not nullopt.
                        if (here)
                            row.insert(QStringLiteral("playlist_id"), *here);
                        row.insert(QStringLiteral("playlist_matched"), here.has_value());
                    }
                    rows.append(row);
                }
            }
            answer.insert(list, rows);
        }
        answer.insert(QStringLiteral("orders"), sync.orders.value(deviceId));
        answer.insert(QStringLiteral("playlist_canonical"), sync.canonical.value(deviceId));
        QJsonObject styles;
        for (auto it = sync.styles.constBegin(); it != sync.styles.constEnd(); ++it) {
            if (!account.contains(it->by))
                continue;
            // Styles of playlists the asker does not have are left out, as there is no id to list
            // them under.
            if (const std::optional<QString> here = playlistIdFor(deviceId, it.key()); here && !here->isEmpty())
                styles.insert(*here, it->style);
        }
        answer.insert(QStringLiteral("playlist_style"), styles);
        return compactJson(answer);
    }

    if (action == QLatin1String("playlist_style")) {
        const QJsonValue stylesValue = body.value(QLatin1String("styles"));
        if (!stylesValue.isObject())
            return refusal(status, 400, "styles_missing");
        const QJsonObject styles = stylesValue.toObject();
        int saved = 0;
        bool changed = false;
        for (auto it = styles.begin(); it != styles.end(); ++it) {
            if (!it.value().isObject() || it.key().isEmpty())
                continue;
            const QString key = accountPlaylistKey(deviceId, it.key());
            const QJsonObject sent = it.value().toObject();
            SyncState::Style held = sync.styles.value(key);
            // Anything but a number is stored as null, so leaving out colour or icon clears it,
            // unlike the name, which is kept when left out.
            const auto numberOrNull = [&sent](const char *key) {
                const QJsonValue value = sent.value(QLatin1String(key));
                return value.isDouble() ? value : QJsonValue();
            };
            QJsonObject style{{QStringLiteral("colour"), numberOrNull("colour")}, {QStringLiteral("icon"), numberOrNull("icon")}};
            // Tests for presence and not for a value: leaving "name" out keeps the held one, while
            // sending null removes it.
            const QJsonValue name = sent.contains(QLatin1String("name")) ? sent.value(QLatin1String("name"))
                                                                          : held.style.value(QLatin1String("name"));
            if (name.isString())
                style.insert(QStringLiteral("name"), name);
            // Counts accepted entries, including those equal to what is held; only `changed`
            // decides whether the stamp rises.
            ++saved;
            // A style last written outside the account is stored again even when equal, because
            // the pull passes on only styles whose writer is in the account.
            if (held.style != style || !account.contains(held.by)) {
                sync.styles.insert(key, SyncState::Style{style, deviceId});
                changed = true;
            }
        }
        if (changed)
            sync.changedBy(deviceId);
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("saved"), saved}});
    }

    if (action == QLatin1String("playlists")) {
        QJsonArray added;
        for (const AccountPlaylist &p : std::as_const(m_playlists)) {
            const QString mark = QStringLiteral("%1|%2").arg(deviceId).arg(p.id);
            // A playlist switched off for the device is skipped before it is marked, so its name
            // can still be given after it is switched on.
            if (p.owner == deviceId || !account.contains(p.owner) || !p.enabledFor.value(deviceId, true)
                || sync.announced.contains(mark))
                continue;
            sync.announced.insert(mark);
            added.append(p.fields.value(QLatin1String("name")).toString());
        }
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("added"), added}});
    }

    if (action == QLatin1String("stamp"))
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("stamp"), syncStampLocked(deviceId)}});

    return refusal(status, 400, "unknown_action");
}

// "remove" writes the log that "since" reads, and the cursor "since" records decides which
// deletions a later push has to undergo.
QByteArray MakerServiceStandIn::deviceRemoveAnswer(const QJsonObject &body, const QString &deviceId, int *status)
{
    SyncState &sync = syncState();
    const QString action = text(body, "action");
    const QSet<QString> account = accountOf(deviceId);

    if (action == QLatin1String("remove")) {
        const QString kind = text(body, "kind");
        const QJsonValue items = body.value(QLatin1String("items"));
        if (kind.isEmpty() || !items.isArray())
            return refusal(status, 400, "kind_or_items_missing");
        int removed = 0;
        for (const QJsonValue &value : items.toArray()) {
            if (!value.isObject())
                continue;
            QJsonObject item = value.toObject();
            item.insert(QStringLiteral("kind"), kind);
            // Logged even if no row matches now, since a device that has not pushed yet may still
            // hold the item.
            sync.log.append(SyncState::Deletion{sync.nextCursor++, deviceId, item});
            // applyDeletion() returns 0 for this kind, so the loop below does not count these rows
            // twice.
            if (kind == QLatin1String("history"))
                removed += applyHistoryDeletion(deviceId, item);
            for (const QString &member : account) {
                // find() gives access to the held snapshot itself and creates none for a device
                // that never pushed.
                auto snapshot = sync.snapshots.find(member);
                if (snapshot != sync.snapshots.end())
                    removed += applyDeletion(*snapshot, member, deviceId, item);
            }
        }
        // Once per request, however many items it had and even if no row was removed.
        sync.changedBy(deviceId);
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("removed"), removed}});
    }

    if (action == QLatin1String("since")) {
        const QJsonValue sent = body.value(QLatin1String("cursor"));
        if (!sent.isDouble())
            return refusal(status, 400, "cursor_missing");
        const qint64 after = sent.toInteger();
        qint64 cursor = after;
        QJsonArray deletions;
        for (const SyncState::Deletion &d : std::as_const(sync.log)) {
            if (d.cursor <= after || !account.contains(d.by))
                continue;
            // The asker's own deletions move the cursor on although they are not returned. After
            // cursor 4, with its own entry 5 and another device's entry 6, it gets one deletion
            // and cursor 6.
            cursor = std::max(cursor, d.cursor);
            if (d.by == deviceId)
                continue;
            // In the asker's playlist ids, as the pull gives rows; a playlist it does not
            // know keeps the sender's id, which names nothing there.
            QJsonObject item = d.item;
            const QString sent = text(item, "playlist_id");
            if (!sent.isEmpty()) {
                if (const std::optional<QString> here = playlistIdFor(deviceId, accountPlaylistKey(d.by, sent)))
                    item.insert(QStringLiteral("playlist_id"), *here);
            }
            deletions.append(item);
        }
        // Must hold the cursor just answered, because the next push applies only other devices'
        // deletions after it.
        sync.sinceCursor.insert(deviceId, cursor);
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("cursor"), cursor}, {QStringLiteral("deletions"), deletions}});
    }

    return refusal(status, 400, "unknown_action");
}

// --- Watch history and the account's devices ----------------------------------------------------

namespace {

// Built from the sender's own playlist ids, so it is comparable only between rows of one device.
// Missing fields count as empty: two rows that both lack profile_id can still name the same entry.
QString historyKey(const QJsonObject &row)
{
    return QStringList{text(row, "profile_id"), text(row, "content_type"), text(row, "content_id"), text(row, "playlist_id")}.join(
        QLatin1Char('|'));
}

} // namespace

QList<QJsonObject> MakerServiceStandIn::historyOf(const QString &deviceId) const
{
    QMutexLocker locker(&m_mutex);
    return m_sync ? m_sync->history.value(deviceId) : QList<QJsonObject>();
}

void MakerServiceStandIn::setHistoryRows(const QString &deviceId, const QList<QJsonObject> &rows)
{
    QMutexLocker locker(&m_mutex);
    syncState().history.insert(deviceId, rows);
}

// Works on every device of the deleter's account, comparing playlists as account keys. The profile
// is not compared, so matching rows of all profiles go. Devices without history are passed over
// and get no entry.
int MakerServiceStandIn::applyHistoryDeletion(const QString &by, const QJsonObject &item)
{
    SyncState &sync = syncState();
    const QString type = text(item, "content_type").isEmpty() ? QStringLiteral("movie") : text(item, "content_type");
    const QString id = text(item, "content_id");
    const QString series = text(item, "series_id").trimmed();
    const QString playlist = accountPlaylistKey(by, text(item, "playlist_id"));
    int removed = 0;
    for (const QString &member : accountOf(by)) {
        auto rows = sync.history.find(member);
        if (rows == sync.history.end())
            continue;
        removed += int(rows->removeIf([&](const QJsonObject &row) {
            if (accountPlaylistKey(member, text(row, "playlist_id")) != playlist)
                return false;
            // A series_id takes precedence: content type and id are then ignored, and all episodes
            // held for that playlist go at once.
            if (!series.isEmpty())
                return text(row, "series_id") == series;
            return text(row, "content_type") == type && text(row, "content_id") == id;
        }));
    }
    return removed;
}

// Unlike a snapshot push, a history push merges into what is held and leaves the change stamp
// alone.
QByteArray MakerServiceStandIn::historyAnswer(const QJsonObject &body, const QString &deviceId, int *status)
{
    SyncState &sync = syncState();
    const QString action = text(body, "action");
    if (action == QLatin1String("push")) {
        const QJsonValue rows = body.value(QLatin1String("rows"));
        if (!rows.isArray())
            return refusal(status, 400, "rows_missing");
        QList<QJsonObject> &held = sync.history[deviceId];
        int saved = 0;
        for (const QJsonValue &value : rows.toArray()) {
            if (!value.isObject())
                continue;
            const QJsonObject row = value.toObject();
            const QString key = historyKey(row);
            // The old row goes and the new one is added at the end. If one push names the same
            // entry twice, the later row stays and both count in `saved`.
            held.removeIf([&key](const QJsonObject &old) { return historyKey(old) == key; });
            held.append(row);
            ++saved;
        }
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("saved"), saved}});
    }
    if (action == QLatin1String("pull")) {
        QList<QJsonObject> rows;
        QStringList others = accountOf(deviceId).values();
        others.sort();
        for (const QString &other : std::as_const(others)) {
            if (other == deviceId)
                continue;
            const QJsonValue name = deviceView(other).value(QLatin1String("name"));
            for (QJsonObject row : sync.history.value(other)) {
                row.insert(QStringLiteral("device_id"), other);
                if (name.isString())
                    row.insert(QStringLiteral("device_name"), name);
                const QString sent = text(row, "playlist_id");
                if (!sent.isEmpty()) {
                    // A playlist the asker does not have keeps the sender's id; no
                    // playlist_matched field marks it here.
                    if (const std::optional<QString> here = playlistIdFor(deviceId, accountPlaylistKey(other, sent)))
                        row.insert(QStringLiteral("playlist_id"), *here);
                }
                rows.append(row);
            }
        }
        // Rows with equal times keep the device and push order they were gathered in. A row
        // without a numeric watched_at counts as 0 and comes after those with positive times.
        std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QLatin1String("watched_at")).toDouble() > b.value(QLatin1String("watched_at")).toDouble();
        });
        QJsonArray list;
        for (const QJsonObject &row : std::as_const(rows))
            list.append(row);
        return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("rows"), list}});
    }
    return refusal(status, 400, "unknown_action");
}

// Adds the asker if accountOf() did not name it, so the list always has exactly one is_self entry.
// Name and now_watching appear only where deviceView() has them.
QByteArray MakerServiceStandIn::devicesAnswer(const QString &deviceId) const
{
    QStringList members = accountOf(deviceId).values();
    if (!members.contains(deviceId))
        members.append(deviceId);
    members.sort();
    QJsonArray devices;
    for (const QString &member : std::as_const(members)) {
        const QJsonObject view = deviceView(member);
        QJsonObject device{{QStringLiteral("device_id"), member}, {QStringLiteral("platform"), QStringLiteral("linux")},
                           {QStringLiteral("is_self"), member == deviceId}};
        for (const char *field : {"name", "now_watching"})
            if (view.contains(QLatin1String(field)))
                device.insert(QLatin1String(field), view.value(QLatin1String(field)));
        devices.append(device);
    }
    return compactJson({{QStringLiteral("ok"), true}, {QStringLiteral("devices"), devices}});
}

} // namespace zv::test
