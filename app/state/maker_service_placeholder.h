#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What the state layer needs of the maker's service, answered neutrally until the service
// client is built: the device is not linked, has no key, and the service knows nothing about a
// playlist. The service client replaces this file.

struct LinkInfo
{
    QString deviceId;
    QString deviceKey;
};

struct SyncResult
{
    bool linked = false;
    QStringList serverPlaylistIds;
};

struct ServerPlaylistStatus
{
    std::optional<QDateTime> expires;
    QString status = QStringLiteral("unknown");
    bool operator==(const ServerPlaylistStatus &) const = default;
};

// The service's view of the active playlist; never fails.
QCoro::Task<ServerPlaylistStatus> askServerPlaylistStatus(bool force = false);

// An edit of a playlist that came from the account, sent back to it. Absent fields are not
// part of the edit (an Xtream edit has no M3U URL, an M3U edit no server or login).
struct PlaylistEditPush
{
    QString playlistId;
    QString name;
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> epgUrl;
    // The account playlist PIN the caller verified; empty when none.
    QString accountPin;
};

// Never fails; does nothing while the device is not linked.
QCoro::Task<void> pushPlaylistEdit(PlaylistEditPush edit);

extern const AsyncProvider<LinkInfo> linkInfoProvider;
// Never an error: a failed sync yields a result without server playlists.
extern const AsyncProvider<SyncResult> subscriptionSyncProvider;

} // namespace zv
