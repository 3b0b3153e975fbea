/*
 * Holds the rows as maps and shows each field under its own role. setRows() compares the new list
 * with the held one by key and picks the smallest change that fits: updates in place, one move, or
 * a full reset. A role number comes from the field's position, so data() and roleNames() must use
 * the same offset.
 */
#include "features/settings/settings_rows_model.h"

namespace zv {

SettingsRowsModel::SettingsRowsModel(QList<QByteArray> fields, QByteArray key, QObject *parent)
    : QAbstractListModel(parent)
    , m_fields(std::move(fields))
    , m_key(QString::fromLatin1(key))
{ }

void SettingsRowsModel::setRows(QList<QVariantMap> rows)
{
    const qsizetype n = rows.size();
    if (n == m_rows.size() && n > 0) {
        // Where the keys differ: none (an update in place) or two neighbours (a
        // move).
        QList<qsizetype> differing;
        // Stops at the third difference, which already rules out a swap and means a reset.
        for (qsizetype i = 0; i < n && differing.size() < 3; ++i) {
            if (keyOf(rows[i]) != keyOf(m_rows[i]))
                differing.append(i);
        }
        const bool swapped = differing.size() == 2 && differing[1] == differing[0] + 1
            && keyOf(rows[differing[0]]) == keyOf(m_rows[differing[1]])
            && keyOf(rows[differing[1]]) == keyOf(m_rows[differing[0]]);
        if (swapped) {
            const int at = int(differing[0]);
            // With keys A, B, C becoming A, C, B, `at` is 1 and row 2 moves to row 1. The moved
            // rows still hold their old fields; the loop below refreshes them now that the keys
            // line up.
            beginMoveRows({}, at + 1, at + 1, {}, at);
            m_rows.move(at + 1, at);
            endMoveRows();
        }
        if (differing.isEmpty() || swapped) {
            for (qsizetype i = 0; i < n; ++i) {
                if (rows[i] == m_rows[i])
                    continue;
                m_rows[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            return;
        }
    }
    const bool counted = n != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (counted)
        Q_EMIT countChanged();
}

int SettingsRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsRowsModel::data(const QModelIndex &index, int role) const
{
    // The first field has role Qt::UserRole + 1, giving 0 here; built-in roles such as
    // Qt::DisplayRole come out negative and get an empty value.
    const int field = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(m_fields[field]));
}

QHash<int, QByteArray> SettingsRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_fields.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_fields[i]);
    return names;
}

} // namespace zv
