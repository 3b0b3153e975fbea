/*
 * Passes calls from the settings pages and the shell on to the account's service repository and
 * turns some of its failures into plain results. Callers first obtain the repository from a
 * container, then hand it to the free functions, which await one repository call each. The sync
 * provider and the PIN check catch errors themselves; the other functions let whatever the
 * repository throws reach their caller.
 */
#include "state/account_library.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "state/maker_service.h"

namespace zv {

const AsyncProvider<SyncResult> subscriptionSyncProvider =
    AsyncProvider<SyncResult>([](Ref ref) -> QCoro::Task<SyncResult> {
        // Watching the repository makes the pass run again when the container supplies another
        // one.
        const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
        try {
            auto syncing = service->syncNow();
            co_return co_await std::move(syncing);
        } catch (...) {
            // The shell and the account page only wait for the pass; what failed is not theirs.
        }
        co_return SyncResult{};
    }).named("subscriptionSyncProvider");

std::shared_ptr<ZelvonetRepository> accountServiceIn(ProviderContainer *container)
{
    if (container && !container->isDisposed())
        return container->read(zelvonetRepositoryProvider);
    return std::make_shared<ZelvonetRepository>();
}

// The shared pointer is taken by value so the coroutine frame keeps the repository alive across
// the wait; the functions below do the same.
QCoro::Task<PlaylistPinAnswer> checkPlaylistPin(std::shared_ptr<ZelvonetRepository> service, QString playlistId,
                                                std::optional<QString> pin)
{
    try {
        auto checking = service->checkPlaylistPin(std::move(playlistId), std::move(pin));
        const PlaylistPinCheck answer = co_await std::move(checking);
        // A refusal counts as a wrong PIN only when the answer says the playlist is protected; ok
        // false with isProtected false reads as failed, as an exception does.
        if (answer.ok)
            co_return PlaylistPinAnswer::ok;
        co_return answer.isProtected ? PlaylistPinAnswer::wrongPin : PlaylistPinAnswer::failed;
    } catch (...) {
    }
    co_return PlaylistPinAnswer::failed;
}

QCoro::Task<QList<ZelvonetLibraryEntry>> accountLibrary(std::shared_ptr<ZelvonetRepository> service)
{
    auto reading = service->accountLibrary();
    co_return co_await std::move(reading);
}

QCoro::Task<bool> setPlaylistEnabledHere(std::shared_ptr<ZelvonetRepository> service, QString serverId, bool enabled)
{
    auto setting = service->setPlaylistEnabledHere(std::move(serverId), enabled);
    co_return co_await std::move(setting);
}

QCoro::Task<void> forgetPlaylist(std::shared_ptr<ZelvonetRepository> service, QString playlistId, std::optional<QString> pin)
{
    auto forgetting = service->forgetPlaylist(std::move(playlistId), std::move(pin));
    co_await std::move(forgetting);
}

QCoro::Task<void> syncNow(std::shared_ptr<ZelvonetRepository> service)
{
    auto syncing = service->syncNow();
    co_await std::move(syncing);
}

QCoro::Task<void> pushPlaylistEdit(std::shared_ptr<ZelvonetRepository> service, PlaylistEditPush edit)
{
    // The id is copied before the edit is moved, and the cast then passes only the PlaylistEdit
    // base part.
    const QString localId = edit.playlistId;
    auto pushing = service->pushPlaylistEdit(localId, static_cast<PlaylistEdit &&>(std::move(edit)));
    co_await std::move(pushing);
}

std::function<QCoro::Task<void>(PlaylistEditPush)> playlistEditPushIn(ProviderContainer *container)
{
    // The service is looked up once, here, so the returned function holds that repository and
    // never goes back to the container.
    std::shared_ptr<ZelvonetRepository> service = accountServiceIn(container);
    return [service](PlaylistEditPush edit) { return pushPlaylistEdit(service, std::move(edit)); };
}

} // namespace zv
