#pragma once

#include "core/prefs/preferences_store.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"
#include "core/theme/zelvo_palette.h"

#include <memory>

namespace zv {

// Preference holding the id of the chosen palette.
inline const QString kThemeIdPreference = QStringLiteral("zelvo_theme_id");

// Run once at start-up, before the first view builds: makes the stored choice the active
// palette and returns it. An absent, unknown or damaged id selects the first palette.
ZelvoPalette loadThemeChoice(const PreferencesStore &prefs);

// The user's palette choice. The state starts as the palette active when the holder is
// created, so after start-up it is the loaded choice.
class ThemeChoiceNotifier : public Notifier<ZelvoPalette>
{
public:
    explicit ThemeChoiceNotifier(PreferencesStore &prefs);

    // Makes `palette` active for the whole process, announces it and remembers its id. Choosing
    // the palette that is already chosen does nothing at all.
    void set(const ZelvoPalette &palette);

private:
    PreferencesStore &m_prefs;
};

inline const auto themeChoiceProvider = NotifierProvider<ThemeChoiceNotifier>([](Ref &) {
                                            return std::make_unique<ThemeChoiceNotifier>(PreferencesStore::instance());
                                        }).named("themeChoiceProvider");

} // namespace zv
