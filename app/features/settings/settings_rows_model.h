#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The rows of a settings page as a list model, one role per field name. A new
// list that keeps the rows (by their key field) only updates the rows whose
// fields changed, and one that swaps two neighbours moves that row, so the
// views keep their delegates and the focus on them. UI thread only.
class SettingsRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    // `fields` are the role names; `key` is the field that identifies a row.
    SettingsRowsModel(QList<QByteArray> fields, QByteArray key, QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void setRows(QList<QVariantMap> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QVariant keyOf(const QVariantMap &row) const { return row.value(m_key); }

    QList<QByteArray> m_fields;
    QString m_key;
    QList<QVariantMap> m_rows;
};

} // namespace zv
