/*
 * Holds the episode rows and turns each new list into the smallest fitting model change. setRows
 * compares the ids of the old and new rows, then either resets the model or moves and updates
 * single rows.
 */
#include "features/detail/episode_rows_model.h"

#include <QSet>

namespace zv {

namespace {

constexpr int kEpisodeRowRole = Qt::UserRole + 1;

QString episodeRowKey(const QVariantMap &row)
{
    return row.value(QStringLiteral("id")).toString();
}

} // namespace

void EpisodeRowsModel::setRows(const QVariantList &rows)
{
    if (rows.isEmpty() && m_rows.isEmpty())
        return;
    QList<QVariantMap> next;
    next.reserve(rows.size());
    QSet<QString> nextKeys;
    for (const QVariant &row : rows) {
        next.append(row.toMap());
        nextKeys.insert(episodeRowKey(next.last()));
    }
    QSet<QString> keys;
    for (const QVariantMap &row : std::as_const(m_rows))
        keys.insert(episodeRowKey(row));

    // Equal sizes and equal id sets, with no id repeated in the new list, also rule out repeats in
    // the old one. The search below relies on this: every id it looks for exists exactly once.
    const bool sameEpisodes = !m_rows.isEmpty() && next.size() == m_rows.size() && nextKeys.size() == next.size() && keys == nextKeys;
    if (!sameEpisodes) {
        const bool counted = next.size() != m_rows.size();
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        if (counted)
            Q_EMIT countChanged();
        return;
    }
    // Each row that stands elsewhere moves to its place, so its delegate stays.
    for (int i = 0; i < next.size(); ++i) {
        const QString key = episodeRowKey(next[i]);
        int from = i;
        // Rows before i are already in place, so the wanted one stands at i or later. Going from
        // A, B, C to C, A, B takes one move, row 2 to 0.
        while (episodeRowKey(m_rows[from]) != key)
            ++from;
        if (from != i) {
            // The source is always below the target here, so the destination is simply i, and the
            // move in the list must sit between the begin and end calls.
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        }
        if (m_rows[i] != next[i]) {
            m_rows[i] = next[i];
            Q_EMIT dataChanged(index(i), index(i), {kEpisodeRowRole});
        }
    }
}

int EpisodeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EpisodeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != kEpisodeRowRole)
        return {};
    return m_rows[index.row()];
}

QHash<int, QByteArray> EpisodeRowsModel::roleNames() const
{
    return {{kEpisodeRowRole, "episode"}};
}

} // namespace zv
