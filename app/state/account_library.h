#pragma once

#include "core/reactive/provider.h"
#include "data/models/zelvonet_playlist.h"
#include "data/repositories/zelvonet_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;

// The account's playlist library as the settings pages and the shell reach it, through the one
// service repository of the container.

// The account sync pass, pushing this device's own playlists. Never an error: a failed pass
// yields a result that lists no playlists.
extern const AsyncProvider<SyncResult> subscriptionSyncProvider;

// The service repository of the container; an offline one (it sends nothing and answers
// neutrally) when there is none.
std::shared_ptr<ZelvonetRepository> accountServiceIn(ProviderContainer *container);

// The playlists page's reading of a PIN check: right (or none needed), wrong, or no answer.
enum class PlaylistPinAnswer { ok, wrongPin, failed };

// The check's answer as the page reads it; an error is `failed`.
QCoro::Task<PlaylistPinAnswer> checkPlaylistPin(std::shared_ptr<ZelvonetRepository> service, QString playlistId,
                                                std::optional<QString> pin);
// Never fails: an error reads as nothing on the account.
QCoro::Task<QList<ZelvonetLibraryEntry>> accountLibrary(std::shared_ptr<ZelvonetRepository> service);
QCoro::Task<bool> setPlaylistEnabledHere(std::shared_ptr<ZelvonetRepository> service, QString serverId, bool enabled);
QCoro::Task<void> forgetPlaylist(std::shared_ptr<ZelvonetRepository> service, QString playlistId, std::optional<QString> pin);
// The account sync pass; its outcome is the caller's to ignore.
QCoro::Task<void> syncNow(std::shared_ptr<ZelvonetRepository> service);

// An edit of a playlist that came from the account, sent back to it; `pin` is the account
// playlist PIN the caller verified.
struct PlaylistEditPush : PlaylistEdit
{
    QString playlistId;
};

// Never fails; does nothing for a playlist of this device only or while unregistered.
QCoro::Task<void> pushPlaylistEdit(std::shared_ptr<ZelvonetRepository> service, PlaylistEditPush edit);
// The same, bound to the container's service, for callers that start it without waiting.
std::function<QCoro::Task<void>(PlaylistEditPush)> playlistEditPushIn(ProviderContainer *container);

} // namespace zv
