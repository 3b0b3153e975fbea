#include "features/sync/sync_push.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/async_value.h"
#include "data/database/app_database.h"
#include "data/pending_deletions.h"
#include "data/repositories/zelvonet_repository.h"
#include "features/sync/pulled_row.h"
#include "state/cross_device_sync.h"
#include "state/hidden_sync.h"
#include "state/playlist_style.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <exception>

namespace zv {

namespace {

// The style map as one text, so the one the service saved can be told from a changed one.
QString styleMapText(const PlaylistStyleList &styles)
{
    QJsonArray entries;
    for (const auto &[playlistId, style] : styles) {
        entries.append(QJsonArray{playlistId, style.colour ? QJsonValue(*style.colour) : QJsonValue(),
                                  style.icon ? QJsonValue(*style.icon) : QJsonValue(), style.name.value_or(QString())});
    }
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

std::optional<int> styleIndex(const PlaylistStyleOverrides &overrides, const QString &playlistId)
{
    const auto it = overrides.constFind(playlistId);
    if (it == overrides.constEnd() || *it < 0 || *it > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*it);
}

// The local groups of the profile and kind whose name, lower-cased, is `name`.
QCoro::Task<QStringList> groupsNamed(AppDatabase &db, QString profile, QString kind, QString name)
{
    auto reading = db.mediaGroupsFor(profile, kind);
    const QList<MediaGroup> groups = co_await std::move(reading);
    QStringList ids;
    for (const MediaGroup &group : groups)
        if (group.name.toLower() == name)
            ids.append(group.id);
    co_return ids;
}

QCoro::Task<int> removeGroupsNamed(AppDatabase &db, QString profile, QString kind, QString name)
{
    auto finding = groupsNamed(db, profile, kind, name);
    const QStringList ids = co_await std::move(finding);
    for (const QString &id : ids) {
        auto deleting = db.deleteMediaGroup(id);
        co_await std::move(deleting);
    }
    co_return int(ids.size());
}

QCoro::Task<int> removeMemberFromGroupsNamed(AppDatabase &db, QString profile, QString kind, QString groupName,
                                             QString contentId, QString playlistId)
{
    auto finding = groupsNamed(db, profile, kind, groupName);
    const QStringList ids = co_await std::move(finding);
    for (const QString &id : ids) {
        auto removing = db.removeGroupMember(id, contentId, playlistId);
        co_await std::move(removing);
    }
    co_return int(ids.size());
}

QCoro::Task<int> applyDeletion(AppDatabase &db, PreferencesStore &prefs, const QString &profile, const QJsonObject &record)
{
    const PulledRow row(record);
    const QString kind = row.text(QStringLiteral("kind"));
    const QString playlistId = row.text(QStringLiteral("playlist_id"));
    const QString contentId = row.text(QStringLiteral("content_id"));
    const QString seriesId = row.text(QStringLiteral("series_id"));
    const QString contentType = row.text(QStringLiteral("content_type"));
    const QString groupKey = row.text(QStringLiteral("group_key"));

    if (kind == QLatin1String("group")) {
        if (contentType.isEmpty() || contentId.isEmpty())
            co_return 0;
        auto removing = removeGroupsNamed(db, profile, contentType, contentId.toLower());
        co_return co_await std::move(removing);
    }
    if (kind == QLatin1String("hidden")) {
        auto showing = HiddenSync::unhide(prefs, db.clock(), contentType, contentId, playlistId);
        co_return (co_await std::move(showing)) ? 1 : 0;
    }
    if (playlistId.isEmpty())
        co_return 0;
    if (kind == QLatin1String("history")) {
        const QString type = contentType.isEmpty() ? QStringLiteral("movie") : contentType;
        auto removing = db.removeFromHistory(profile, type, contentId, playlistId,
                                             seriesId.isEmpty() ? std::nullopt : std::optional<QString>(seriesId));
        co_await std::move(removing);
        co_return 1;
    }
    if (kind == QLatin1String("favourite")) {
        if (contentId.isEmpty() || contentType.isEmpty())
            co_return 0;
        auto removing = db.removeFavourite(profile, contentType, contentId, playlistId);
        co_await std::move(removing);
        co_return 1;
    }
    if (kind == QLatin1String("group_member")) {
        if (contentId.isEmpty() || contentType.isEmpty() || groupKey.isEmpty())
            co_return 0;
        auto removing = removeMemberFromGroupsNamed(db, profile, contentType, groupKey.toLower(), contentId, playlistId);
        co_return co_await std::move(removing);
    }
    co_return 0;
}

} // namespace

QCoro::Task<SyncPushState> SyncPush::collect(AppDatabase &db, PreferencesStore &prefs)
{
    auto reading = CrossDeviceSync::syncProfile(db);
    const QString profile = co_await std::move(reading);
    SyncPushState state;
    for (const QString &kind : CrossDeviceSync::favouriteKinds()) {
        auto favourites = db.favouritesFor(profile, kind);
        state.favourites.append(co_await std::move(favourites));
    }
    for (const QString &kind : CrossDeviceSync::groupKinds()) {
        auto groups = db.mediaGroupsFor(profile, kind);
        state.groups.append(co_await std::move(groups));
    }
    for (const MediaGroup &group : std::as_const(state.groups)) {
        auto members = db.groupMembersFor(group.id);
        state.members.append(co_await std::move(members));
    }
    state.hidden = HiddenSync::collect(prefs);
    co_return state;
}

QCoro::Task<bool> SyncPush::push(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                 PreferencesStore &prefs)
{
    auto pruning = database->pruneOrphanedRows();
    const int pruned = co_await std::move(pruning);
    if (pruned > 0)
        qCInfo(lcSync).nospace() << "XSYNC pruned " << pruned << " orphaned row(s)";
    auto collecting = collect(*database, prefs);
    SyncPushState state = co_await std::move(collecting);
    const qsizetype rows = state.rowCount();
    auto pushing = repository->syncPushState(std::move(state));
    if (co_await std::move(pushing))
        co_return true;
    const bool owed = CrossDeviceSync::pushStillOwed(rows);
    qCWarning(lcSync).nospace() << "XSYNC push failed (" << rows << " rows) — "
                                << (owed ? "retried next tick" : "over the server ceiling, not retried");
    co_return !owed;
}

QCoro::Task<PlaylistStyleList> SyncPush::styleMap(AppDatabase &db, PreferencesStore &prefs)
{
    auto colouring = allPlaylistColours(prefs);
    const PlaylistStyleOverrides colours = co_await std::move(colouring);
    auto iconing = allPlaylistIcons(prefs);
    const PlaylistStyleOverrides icons = co_await std::move(iconing);
    auto reading = db.allPlaylists();
    const QList<Playlist> playlists = co_await std::move(reading);

    PlaylistStyleList map;
    QSet<QString> listed;
    for (const Playlist &playlist : playlists) {
        if (listed.contains(playlist.id))
            continue;
        listed.insert(playlist.id);
        map.append({playlist.id, PlaylistStyle{styleIndex(colours, playlist.id), styleIndex(icons, playlist.id), playlist.name}});
    }
    QStringList elsewhere = colours.keys();
    for (const QString &id : icons.keys())
        if (!colours.contains(id))
            elsewhere.append(id);
    for (const QString &id : std::as_const(elsewhere)) {
        if (listed.contains(id))
            continue;
        listed.insert(id);
        map.append({id, PlaylistStyle{styleIndex(colours, id), styleIndex(icons, id), std::nullopt}});
    }
    co_return map;
}

QCoro::Task<void> SyncPush::pushPlaylistStyles(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                               PreferencesStore &prefs)
{
    try {
        auto mapping = styleMap(*database, prefs);
        PlaylistStyleList map = co_await std::move(mapping);
        if (map.isEmpty())
            co_return;
        // Sent every pass, an unchanged map would overwrite a colour another device set since.
        const QString text = styleMapText(map);
        if (prefs.getString(kSavedStylesKey) == text)
            co_return;
        auto pushing = repository->pushPlaylistStyles(std::move(map));
        const int saved = co_await std::move(pushing);
        if (saved > 0)
            prefs.setString(kSavedStylesKey, text);
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XSYNC styles not published: ") + describeError(std::current_exception());
    }
}

QCoro::Task<bool> SyncPush::flushPendingDeletions(std::shared_ptr<ZelvonetRepository> repository, PendingDeletions &pending)
{
    try {
        auto peeking = pending.peek();
        const QList<PendingKind> sent = co_await std::move(peeking);
        if (sent.isEmpty())
            co_return true;
        QSet<QString> published;
        QStringList kept;
        int removed = 0;
        int entries = 0;
        for (const PendingKind &kind : sent) {
            entries += int(kind.tombstones.size());
            if (kind.tombstones.isEmpty()) {
                published.insert(kind.kind);
                continue;
            }
            auto removing = repository->syncRemove(kind.kind, kind.tombstones);
            const std::optional<int> count = co_await std::move(removing);
            if (!count) {
                kept.append(kind.kind);
                continue;
            }
            removed += *count;
            published.insert(kind.kind);
        }
        // The second look and the clearing are one step of the queue, so a tombstone queued
        // while these were on their way is never cleared unsent.
        auto clearing = pending.clearDelivered(published, sent);
        const QSet<QString> grown = co_await std::move(clearing);
        for (const PendingKind &kind : sent)
            if (grown.contains(kind.kind))
                kept.append(kind.kind);
        const int publishedCount = int(published.size() - grown.size());
        if (!kept.isEmpty()) {
            qCInfo(lcSync).nospace().noquote() << "XSYNC tombstones: " << publishedCount << " kind(s) published, " << kept.size()
                                               << " kept for the next pass (" << kept.join(QStringLiteral(", ")) << ")";
            co_return false;
        }
        qCInfo(lcSync).nospace() << "XSYNC tombstones published — " << entries << " (removed " << removed << ")";
        co_return true;
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XSYNC tombstones kept for next pass: ") + describeError(std::current_exception());
        co_return false;
    }
}

QCoro::Task<std::optional<int>> SyncPush::applyDeletions(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                          PreferencesStore &prefs)
{
    try {
        const qint64 cursor = prefs.getInt(kDeleteCursorKey).value_or(0);
        auto fetching = repository->syncDeletions(cursor);
        const std::optional<SyncDeletions> answer = co_await std::move(fetching);
        if (!answer)
            co_return std::nullopt;
        if (answer->deletions.isEmpty()) {
            if (answer->cursor > cursor)
                prefs.setInt(kDeleteCursorKey, answer->cursor);
            co_return 0;
        }
        auto reading = CrossDeviceSync::syncProfile(*database);
        const QString profile = co_await std::move(reading);
        int count = 0;
        for (const QJsonObject &record : answer->deletions) {
            auto applying = applyDeletion(*database, prefs, profile, record);
            count += co_await std::move(applying);
        }
        // Set even when lower: the service's log may have been started again.
        prefs.setInt(kDeleteCursorKey, answer->cursor);
        qCInfo(lcSync).nospace() << "XSYNC deletions applied — " << count;
        co_return count;
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XSYNC deletions skipped: ") + describeError(std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace zv
