/*
 * Puts a replaceable hook in front of each of two screens. Each function reads its hook from the
 * container at the time of the call, so an override there is the one that runs, and completes when
 * the hook's task does.
 */
#include "widgets/playlist_screens.h"

#include "core/reactive/provider_container.h"

namespace zv {

namespace {

QCoro::Task<void> playlistScreensNoEditDialog(QObject *, ProviderContainer &, Playlist)
{
    // This co_return makes the function a coroutine; without it the body would run off its end
    // without producing a Task.
    co_return;
}

QCoro::Task<void> playlistScreensNoAddPage(QObject *)
{
    co_return;
}

} // namespace

const Provider<PlaylistEditDialog> playlistEditDialogProvider =
    Provider<PlaylistEditDialog>([](Ref &) { return PlaylistEditDialog(&playlistScreensNoEditDialog); })
        .named("playlistEditDialogProvider");

const Provider<AddPlaylistPage> addPlaylistPageProvider =
    Provider<AddPlaylistPage>([](Ref &) { return AddPlaylistPage(&playlistScreensNoAddPage); }).named("addPlaylistPageProvider");

QCoro::Task<void> showPlaylistEditDialog(QObject *context, ProviderContainer &container, Playlist playlist)
{
    const PlaylistEditDialog show = container.read(playlistEditDialogProvider);
    auto showing = show(context, container, std::move(playlist));
    co_await std::move(showing);
}

QCoro::Task<void> openAddPlaylistPage(QObject *context, ProviderContainer &container)
{
    const AddPlaylistPage open = container.read(addPlaylistPageProvider);
    auto opening = open(context);
    co_await std::move(opening);
}

} // namespace zv
