#pragma once

#include <QObject>
#include <QString>

namespace zv {

class PreferencesStore;

// The interface language the user chose, kept in the preference "app_locale" (a language
// code). With no choice, or a code outside the 26 languages, the interface is English,
// whatever the system's language is. UI thread only.
class LocaleController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("app_locale");

    // The app-wide controller over PreferencesStore::instance().
    static LocaleController &instance();

    // Loads the choice from `prefs` at once; a missing or empty value means no choice.
    explicit LocaleController(PreferencesStore &prefs, QObject *parent = nullptr);

    // The code as chosen, empty when none is.
    QString chosenLanguage() const { return m_chosen; }
    // The language the interface shows: one of the 26 codes (AppStrings::resolveLanguage).
    QString language() const { return m_language; }
    bool isRightToLeft() const;

    // An empty code clears the choice and removes the preference; any other code becomes the
    // choice and is written. The choice changes before the write, and a failed write leaves
    // it in force for this run.
    void setLanguage(const QString &code);

Q_SIGNALS:
    // The shown language changed (not merely the chosen code).
    void languageChanged();

private:
    PreferencesStore &m_prefs;
    QString m_chosen;
    QString m_language;
};

// The text of `key` in the interface's language, else English, else the key.
QString uiText(const QString &key);

} // namespace zv
