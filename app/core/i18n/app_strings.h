#pragma once

#include "core/i18n/string_tables.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace zv {

// One interface language.
struct AppLanguage
{
    QString code; // two letters
    QString nativeName;
    QString englishName;
    bool rightToLeft = false;
};

// Every text the program shows is looked up here by key. The tables are built into the
// program as resources (":/i18n/strings/<code>.json") and read once, on first use; a file
// that cannot be read counts as an empty table, so a lookup never fails: it ends in the key.
//
// Thread-safe: the tables are built once and never change.
class AppStrings
{
public:
    // The 26 interface languages, English first, in the order the language setting lists them.
    static const QList<AppLanguage> &languages();
    // One locale per language, in the same order, for the UI engine.
    static QList<QLocale> supportedLocales();

    static QString translate(const QString &languageCode, const QString &key);
    static QString deviceWordingKey(const QString &languageCode, const QString &key);
    // translate() of the key's desktop wording.
    static QString translateDevice(const QString &languageCode, const QString &key);

    // The interface language for a requested code: its language part in the UI engine's
    // canonical form ("iw" is "he", "in" is "id", country parts are ignored) when that is one
    // of the 26, else "en".
    static QString resolveLanguage(const QString &requested);
    static bool isRightToLeft(const QString &languageCode);

    static const StringTables &tables();
    // Where the table of `languageCode` lives among the resources.
    static QString tableResource(const QString &languageCode);
};

} // namespace zv
