#pragma once

#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QString>

#include <optional>

namespace zv {

// The lines of the sync passes ("XSYNC").
Q_DECLARE_LOGGING_CATEGORY(lcSync)

// The fields of one row of the pull answer, read the way the merge needs them. A number field
// holding anything other than a number spoils the row: the merge leaves it out and goes on, so
// one bad row from another device cannot fail every later pass.
class PulledRow
{
public:
    explicit PulledRow(const QJsonObject &row) : m_row(row) {}

    // A text as sent; a whole number as its digits; anything else the empty text.
    QString text(const QString &key) const;
    // None when absent or null, else as text().
    std::optional<QString> optionalText(const QString &key) const;
    // True only for JSON true.
    bool flag(const QString &key) const { return m_row.value(key).isBool() && m_row.value(key).toBool(); }
    // None when absent or null; a fraction is cut. Anything else spoils the row.
    std::optional<qint64> number(const QString &key);

    bool spoiled() const { return !m_badField.isEmpty(); }
    // The first number field that held something else.
    const QString &badField() const { return m_badField; }

private:
    const QJsonObject &m_row;
    QString m_badField;
};

// Counts the rows left out for a bad number field, by list and field, and logs each pair once
// per pull: the list and the field only, never a value (rows hold the user's titles).
class SpoiledRows
{
public:
    void note(const QString &list, const PulledRow &row) { ++m_counts[{list, row.badField()}]; }
    void log() const;

private:
    QMap<std::pair<QString, QString>, int> m_counts;
};

} // namespace zv
