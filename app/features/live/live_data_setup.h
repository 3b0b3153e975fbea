#pragma once

namespace zv {

// Start-up wiring of the Live tab's data; each is called once, on the UI thread.

// Points the item actions' per-playlist catalogue at the real per-playlist repositories, and
// opens the add-to-group sheet for the films and series of the detail pages.
void installLiveContentActionHooks();
// Makes the holders the Live views watch known to QML by name: the playlist marks, the media
// groups and their counts, the schedules, and the Live tab's signals.
void registerLiveDataQmlHolders();

} // namespace zv
