#pragma once

#include "core/prefs/preferences_store.h"

#include <QCoroTask>
#include <QString>

namespace zv {

// Removes the hidden sets a playlist keeps under its own scoped keys, with their sync stamps.
// Neither bumps the hidden revision nor marks a sync change: the playlist is going away.
// Never fails.
QCoro::Task<void> clearHiddenSetsForPlaylist(QString playlistId, PreferencesStore &prefs = PreferencesStore::instance());

} // namespace zv
