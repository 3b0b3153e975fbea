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

bool SearchRowsModel::apply(QList<SearchRow> rows)
{
    const qsizetype kept = std::min(m_rows.size(), rows.size());
    bool changed = false;
    // The lines both sets have: one dataChanged per changed line, naming only the roles that changed.
    for (qsizetype i = 0; i < kept; ++i) {
        const SearchRow &was = m_rows.at(i);
        const SearchRow &now = rows.at(i);
        if (was == now)
            continue;
        QList<int> roles;
        if (was.header != now.header)
            roles.append(HeaderRole);
        if (was.title != now.title)
            roles.append(TitleRole);
        if (was.count != now.count)
            roles.append(CountRole);
        if (was.kind != now.kind)
            roles.append(KindRole);
        if (was.hitIndex != now.hitIndex)
            roles.append(HitIndexRole);
        if (was.subtitle != now.subtitle)
            roles.append(SubtitleRole);
        if (was.image != now.image)
            roles.append(ImageRole);
        if (was.first != now.first)
            roles.append(FirstRole);
        m_rows[i] = now;
        const QModelIndex at = index(static_cast<int>(i));
        Q_EMIT dataChanged(at, at, roles);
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
