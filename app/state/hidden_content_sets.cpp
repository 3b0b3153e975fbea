#include "state/hidden_content_sets.h"

namespace zv {

QCoro::Task<void> clearHiddenSetsForPlaylist(QString playlistId, PreferencesStore &store)
{
    if (playlistId.isEmpty())
        co_return;
    static const char *const bases[] = {"hidden_live_categories", "hidden_vod_categories", "hidden_series_categories",
                                        "hidden_channels", "hidden_discover", "hidden_home_belts"};
    try {
        for (const char *base : bases) {
            const QString key = QLatin1String(base) + QStringLiteral("::") + playlistId;
            store.remove(key);
            // The sync stamps of the set would otherwise outlive it and be published.
            store.remove(QStringLiteral("hidden_at::") + key);
        }
    } catch (...) {
    }
    co_return;
}

} // namespace zv
