#pragma once

#include <QHash>
#include <QString>

namespace zv {

// One set of translation tables: the English base table, one table per further language and
// the map from a key to its desktop wording. The program's own set is AppStrings::tables();
// tests build sets of their own to show the lookup rules on tables the program does not ship.
//
// Immutable once built, so it may be read from any thread.
class StringTables
{
public:
    using Table = QHash<QString, QString>;

    StringTables() = default;
    StringTables(Table english, QHash<QString, Table> languages, Table desktopWording);

    // The text of `key` in `languageCode`, else in English, else the key itself. English has no
    // entry among the language tables, and a code without a table reads as English.
    QString translate(const QString &languageCode, const QString &key) const;

    // The key to look up instead of `key` on this desktop: its desktop variant, unless English
    // lacks the variant or the language translates the base text but not the variant (a
    // translated base text reads better than an English variant).
    QString deviceWordingKey(const QString &languageCode, const QString &key) const;

    const Table &english() const { return m_english; }
    // The table of `languageCode`, or nullptr for English and for codes without a table.
    const Table *table(const QString &languageCode) const;
    const QHash<QString, Table> &languages() const { return m_languages; }
    const Table &desktopWording() const { return m_desktopWording; }

private:
    Table m_english;
    QHash<QString, Table> m_languages;
    Table m_desktopWording;
};

} // namespace zv
