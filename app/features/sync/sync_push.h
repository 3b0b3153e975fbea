#pragma once

#include "data/models/remote_sync_state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class PendingDeletions;
class PreferencesStore;
class ZelvonetRepository;

// The steps of a sync pass that send this device's state and deletions to the account, and
// apply the deletions made on the other devices. UI thread only.
class SyncPush
{
public:
    SyncPush() = delete;

    // The service's cursor after the last deletions applied here.
    static inline const QString kDeleteCursorKey = QStringLiteral("xdev_delete_cursor_v1");
    // The style map the service last saved, as JSON text; it is sent again only once it differs.
    static inline const QString kSavedStylesKey = QStringLiteral("xdev_saved_styles_v1");

    // This device's synced state for the current profile, as one push carries it.
    static QCoro::Task<SyncPushState> collect(AppDatabase &database, PreferencesStore &prefs);
    // Prunes rows of playlists this device no longer has, then pushes the state. True when no
    // retry is owed: pushed, or too large for the service ever to take. A failing read throws.
    static QCoro::Task<bool> push(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                  PreferencesStore &prefs);
    // The style map of this device's playlists and of every other styled id. Never fails.
    static QCoro::Task<PlaylistStyleList> styleMap(AppDatabase &database, PreferencesStore &prefs);
    // Publishes the style map when it differs from the one the service last saved. Never fails.
    static QCoro::Task<void> pushPlaylistStyles(std::shared_ptr<AppDatabase> database,
                                                std::shared_ptr<ZelvonetRepository> repository, PreferencesStore &prefs);
    // Delivers the queued tombstones. True when every one was delivered.
    static QCoro::Task<bool> flushPendingDeletions(std::shared_ptr<ZelvonetRepository> repository, PendingDeletions &pending);
    // Applies the deletions other devices logged since the stored cursor, with the change
    // signal's applying flag set by the caller. The rows removed; none when the deletions could
    // not be fetched or applied, so the pass knows its state may still hold rows gone elsewhere.
    static QCoro::Task<std::optional<int>> applyDeletions(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                           PreferencesStore &prefs);
};

} // namespace zv
