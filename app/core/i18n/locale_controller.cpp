#include "core/i18n/locale_controller.h"

#include "core/i18n/app_strings.h"
#include "core/prefs/preferences_store.h"

namespace zv {

LocaleController &LocaleController::instance()
{
    static LocaleController *controller = new LocaleController(PreferencesStore::instance());
    return *controller;
}

LocaleController::LocaleController(PreferencesStore &prefs, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
{
    m_chosen = m_prefs.getString(kPreferenceKey).value_or(QString());
    m_language = AppStrings::resolveLanguage(m_chosen);
}

bool LocaleController::isRightToLeft() const
{
    return AppStrings::isRightToLeft(m_language);
}

void LocaleController::setLanguage(const QString &code)
{
    const QString resolved = AppStrings::resolveLanguage(code);
    m_chosen = code;
    const bool changed = resolved != m_language;
    m_language = resolved;
    if (code.isEmpty())
        m_prefs.remove(kPreferenceKey);
    else
        m_prefs.setString(kPreferenceKey, code);
    if (changed)
        Q_EMIT languageChanged();
}

QString uiText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

} // namespace zv
