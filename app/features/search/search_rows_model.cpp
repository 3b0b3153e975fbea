#include "features/search/search_rows_model.h"

#include <algorithm>

namespace zv {

SearchRowsModel::SearchRowsModel(QObject *parent) : QAbstractListModel(parent) {}

int SearchRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SearchRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const SearchRow &row = m_rows.at(index.row());
    switch (role) {
    case HeaderRole: return row.header;
    case TitleRole: return row.title;
    case CountRole: return row.count;
    case KindRole: return row.kind;
    case HitIndexRole: return row.hitIndex;
    case SubtitleRole: return row.subtitle;
    case ImageRole: return row.image;
    case FirstRole: return row.first;
    default: break;
    }
    return {};
}

QHash<int, QByteArray> SearchRowsModel::roleNames() const
{
    // "index" is the delegate's own place in the list, so the hit's index goes by another name.
    return {{HeaderRole, "header"},     {TitleRole, "title"},       {CountRole, "count"}, {KindRole, "kind"},
            {HitIndexRole, "hitIndex"}, {SubtitleRole, "subtitle"}, {ImageRole, "image"}, {FirstRole, "first"}};
}

QVariantMap SearchRowsModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const SearchRow &r = m_rows.at(row);
    if (r.header)
        return {{QStringLiteral("header"), true}, {QStringLiteral("title"), r.title}, {QStringLiteral("count"), r.count}};
    return {{QStringLiteral("header"), false},     {QStringLiteral("kind"), r.kind},   {QStringLiteral("index"), r.hitIndex},
            {QStringLiteral("title"), r.title},     {QStringLiteral("subtitle"), r.subtitle},
            {QStringLiteral("image"), r.image},     {QStringLiteral("first"), r.first}};
}

namespace {

QList<int> changedRoles(const SearchRow &was, const SearchRow &now)
{
    QList<int> roles;
    if (was.header != now.header)
        roles.append(SearchRowsModel::HeaderRole);
    if (was.title != now.title)
        roles.append(SearchRowsModel::TitleRole);
    if (was.count != now.count)
        roles.append(SearchRowsModel::CountRole);
    if (was.kind != now.kind)
        roles.append(SearchRowsModel::KindRole);
    if (was.hitIndex != now.hitIndex)
        roles.append(SearchRowsModel::HitIndexRole);
    if (was.subtitle != now.subtitle)
        roles.append(SearchRowsModel::SubtitleRole);
    if (was.image != now.image)
        roles.append(SearchRowsModel::ImageRole);
    if (was.first != now.first)
        roles.append(SearchRowsModel::FirstRole);
    return roles;
}

} // namespace

bool SearchRowsModel::apply(QList<SearchRow> rows)
{
    const int kept = static_cast<int>(std::min(m_rows.size(), rows.size()));
    bool changed = false;
    // The lines both sets have: one dataChanged per run of changed lines, naming the roles
    // that changed in it; lines that stay as they were are not named.
    for (int i = 0; i < kept;) {
        if (m_rows.at(i) == rows.at(i)) {
            ++i;
            continue;
        }
        const int from = i;
        QList<int> roles;
        for (; i < kept && m_rows.at(i) != rows.at(i); ++i) {
            for (int role : changedRoles(m_rows.at(i), rows.at(i)))
                if (!roles.contains(role))
                    roles.append(role);
            m_rows[i] = std::move(rows[i]);
        }
        Q_EMIT dataChanged(index(from), index(i - 1), roles);
        changed = true;
    }
    if (rows.size() < m_rows.size()) {
        beginRemoveRows(QModelIndex(), static_cast<int>(rows.size()), static_cast<int>(m_rows.size() - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
        changed = true;
    } else if (rows.size() > m_rows.size()) {
        const int from = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), from, static_cast<int>(rows.size() - 1));
        m_rows.append(rows.mid(from));
        endInsertRows();
        changed = true;
    }
    return changed;
}

} // namespace zv
