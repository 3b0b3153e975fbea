#pragma once

#include "core/reactive/provider.h"
#include "data/database/db_rows.h"

#include <QCoroTask>

#include <functional>

class QObject;

namespace zv {

class ProviderContainer;

// The screens the playlist selector opens that belong to features above the kit. Each hook
// answers at once, doing nothing, until the feature that owns the screen fills it (start-up
// puts the filled ones among the container's overrides; tests put their own).

// The dialog that renames a playlist and chooses its colour and icon.
using PlaylistEditDialog = std::function<QCoro::Task<void>(QObject *context, ProviderContainer &container, Playlist playlist)>;
extern const Provider<PlaylistEditDialog> playlistEditDialogProvider;

QCoro::Task<void> showPlaylistEditDialog(QObject *context, ProviderContainer &container, Playlist playlist);

// Pushes the add-playlist form as a page over the screen of `context` (in its from-shell
// form, closed by its own done and back) and completes once that page has gone.
using AddPlaylistPage = std::function<QCoro::Task<void>(QObject *context)>;
extern const Provider<AddPlaylistPage> addPlaylistPageProvider;

QCoro::Task<void> openAddPlaylistPage(QObject *context, ProviderContainer &container);

} // namespace zv
