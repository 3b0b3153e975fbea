#include "core/i18n/string_tables.h"

namespace zv {

StringTables::StringTables(Table english, QHash<QString, Table> languages, Table desktopWording)
    : m_english(std::move(english))
    , m_languages(std::move(languages))
    , m_desktopWording(std::move(desktopWording))
{
}

const StringTables::Table *StringTables::table(const QString &languageCode) const
{
    const auto it = m_languages.constFind(languageCode);
    return it == m_languages.cend() ? nullptr : &it.value();
}

QString StringTables::translate(const QString &languageCode, const QString &key) const
{
    if (const Table *own = table(languageCode)) {
        const auto it = own->constFind(key);
        if (it != own->cend())
            return it.value();
    }
    const auto it = m_english.constFind(key);
    return it != m_english.cend() ? it.value() : key;
}

QString StringTables::deviceWordingKey(const QString &languageCode, const QString &key) const
{
    const auto variant = m_desktopWording.constFind(key);
    if (variant == m_desktopWording.cend())
        return key;
    if (!m_english.contains(variant.value()))
        return key;
    if (const Table *own = table(languageCode); own && own->contains(key) && !own->contains(variant.value()))
        return key;
    return variant.value();
}

} // namespace zv
