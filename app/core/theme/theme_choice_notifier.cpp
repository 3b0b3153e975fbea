#include "core/theme/theme_choice_notifier.h"

#include "core/theme/zelvo_colors.h"

namespace zv {

ZelvoPalette loadThemeChoice(const PreferencesStore &prefs)
{
    const ZelvoPalette &chosen = ZelvoColors::byId(prefs.getString(kThemeIdPreference).value_or(QString()));
    ZelvoColors::setActive(chosen);
    return chosen;
}

ThemeChoiceNotifier::ThemeChoiceNotifier(PreferencesStore &prefs) : Notifier(ZelvoColors::active()), m_prefs(prefs) {}

void ThemeChoiceNotifier::set(const ZelvoPalette &palette)
{
    if (palette.id == state().id)
        return;
    ZelvoColors::setActive(palette);
    setState(palette);
    // The store keeps the value in memory even when its file cannot be written, so the choice
    // holds for this run either way.
    m_prefs.setString(kThemeIdPreference, palette.id);
}

} // namespace zv
