#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class ProviderContainer;

// The account's playlist library and cross-device history as the rest of the program asks for
// them, answered neutrally until they are built: the device is not linked to an account.

struct SyncResult
{
    bool linked = false;
    QStringList serverPlaylistIds;
};

// Never an error: a failed sync yields a result without server playlists.
extern const AsyncProvider<SyncResult> subscriptionSyncProvider;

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

// Renews the cross-device history when its last pull is stale; nothing while it is not built.
void refreshCrossDeviceHistoryIfStale(ProviderContainer &ref);

} // namespace zv
