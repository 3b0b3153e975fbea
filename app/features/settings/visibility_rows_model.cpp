/*
 * Holds the rows of a visibility list as items in order plus a set of hidden ids, and tells views
 * about changes in the smallest steps it can. New items first go through reorderTo, which moves
 * rows in place; a full reset follows only when the ids themselves differ. Whether a row is shown
 * is derived from the hidden set, not stored in the item.
 */
#include "features/settings/visibility_rows_model.h"

namespace zv {

VisibilityRowsModel::VisibilityRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QStringList VisibilityRowsModel::ids() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const Item &item : m_items)
        out.append(item.id);
    return out;
}

bool VisibilityRowsModel::isShown(int row) const
{
    return row >= 0 && row < m_items.size() && !m_hidden.contains(m_items.at(row).id);
}

// Returns false before changing anything unless both lists hold the same ids, each once. The set
// finds duplicates in the current rows by its size, and duplicates or strangers in the new ones by
// a failed remove.
bool VisibilityRowsModel::reorderTo(const QList<Item> &items)
{
    if (items.size() != m_items.size())
        return false;
    QSet<QString> now;
    now.reserve(m_items.size());
    for (const Item &item : std::as_const(m_items))
        now.insert(item.id);
    if (now.size() != m_items.size())
        return false;
    for (const Item &item : items)
        if (!now.remove(item.id))
            return false;
    for (int i = 0; i < items.size(); ++i) {
        if (m_items.at(i).id == items.at(i).id)
            continue;
        // Rows before i are already settled and the ids match, so the search always ends, and from
        // is greater than i as the move needs. A B C to C A B takes one move, from 2 to 0.
        int from = i + 1;
        while (m_items.at(from).id != items.at(i).id)
            ++from;
        beginMoveRows({}, from, from, {}, i);
        m_items.move(from, i);
        endMoveRows();
    }
    for (int i = 0; i < items.size(); ++i) {
        if (m_items.at(i).name != items.at(i).name) {
            m_items[i].name = items.at(i).name;
            Q_EMIT dataChanged(index(i), index(i), {NameRole});
        }
    }
    return true;
}

void VisibilityRowsModel::setItems(QList<Item> items, QSet<QString> hidden)
{
    // The same ids in another order move their rows, so the views keep their delegates (and
    // the focus) instead of building every row again.
    if (reorderTo(items)) {
        setHidden(std::move(hidden));
        return;
    }
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    m_hidden = std::move(hidden);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

void VisibilityRowsModel::setHidden(QSet<QString> hidden)
{
    if (hidden == m_hidden)
        return;
    QList<int> flipped;
    for (int row = 0; row < m_items.size(); ++row) {
        const QString &id = m_items.at(row).id;
        if (m_hidden.contains(id) != hidden.contains(id))
            flipped.append(row);
    }
    // Stored before the signals go out, since views read the new state in answer to them.
    m_hidden = std::move(hidden);
    // Neighbouring rows go out as one range.
    for (qsizetype i = 0; i < flipped.size();) {
        // Flipped rows 1, 2, 3 and 7 give two signals, one for 1 to 3 and one for 7.
        qsizetype j = i;
        while (j + 1 < flipped.size() && flipped.at(j + 1) == flipped.at(j) + 1)
            ++j;
        Q_EMIT dataChanged(index(flipped.at(i)), index(flipped.at(j)), {ShownRole});
        i = j + 1;
    }
}

int VisibilityRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant VisibilityRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item &item = m_items.at(index.row());
    switch (role) {
    case ItemIdRole:
        return item.id;
    case NameRole:
    case Qt::DisplayRole:
        return item.name;
    case ShownRole:
        return !m_hidden.contains(item.id);
    }
    return {};
}

QHash<int, QByteArray> VisibilityRowsModel::roleNames() const
{
    return {{ItemIdRole, "itemId"}, {NameRole, "name"}, {ShownRole, "shown"}};
}

} // namespace zv
