#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The series page's episode rows as a list model keyed by episode id, so the page keeps its
// cards (and the focus on one) when the rows change: the same episodes in the same order only
// update the rows whose texts or progress changed, the same episodes in another order move
// rows, and another set of episodes (a new season) starts the list afresh. One role, `episode`,
// holds a row's map (EpisodeRowView::toMap). UI thread only.
class EpisodeRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the series page's controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(const QVariantList &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};

} // namespace zv
