#pragma once

#include "core/reactive/family.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"

#include <chrono>
#include <memory>

namespace zv {

class ContentRepository;
class PreferencesStore;

// How long catalogue lists stay fresh; stored by index under "catalog_refresh_interval".
enum class CatalogRefresh { automatic = 0, daily = 1, every2Days = 2, weekly = 3 };

std::chrono::seconds listTtlFor(CatalogRefresh refresh);

// Starts at daily and takes the stored choice when it has been read.
class CatalogRefreshNotifier : public Notifier<CatalogRefresh>
{
public:
    static inline const QString key = QStringLiteral("catalog_refresh_interval");

    explicit CatalogRefreshNotifier(PreferencesStore &prefs);
    // Stores the choice when it differs from the current one.
    void set(CatalogRefresh refresh);

private:
    PreferencesStore &m_prefs;
};

// The preferences store the state layer reads and writes; tests point it at their own file.
extern const Provider<PreferencesStore *> preferencesStoreProvider;
extern const NotifierProvider<CatalogRefreshNotifier> catalogRefreshProvider;
// Set once the user chose to try the demo catalogue; nothing sets it back.
extern const SettableProvider<bool> demoModeProvider;
// The catalogue of the active playlist: a panel's repository (its client disposed with it), a
// plain M3U playlist's, the demo catalogue in demo mode, or none.
extern const AsyncProvider<std::shared_ptr<ContentRepository>> contentRepoForActivePlaylistProvider;
// The catalogue of any playlist by its id, built like the active one's; none for an unknown id.
extern const Family<QString, AsyncProvider<std::shared_ptr<ContentRepository>>> contentRepoForPlaylistProvider;
// Warms the three category lists of the current repository; never fails.
extern const AsyncProvider<bool> contentPrefetchProvider;

} // namespace zv
