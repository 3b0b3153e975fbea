#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The rows of a visibility page: each item's id, name and whether it is shown. A new list
// resets the model; a new hidden set only touches the rows whose visibility flipped, so a
// long list redraws one row for one switch. UI thread only.
class VisibilityRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { ItemIdRole = Qt::UserRole + 1, NameRole, ShownRole };

    struct Item
    {
        QString id;
        QString name;
    };

    explicit VisibilityRowsModel(QObject *parent = nullptr);

    int count() const { return int(m_items.size()); }
    const QList<Item> &items() const { return m_items; }
    QStringList ids() const;
    bool isShown(int row) const;

    void setItems(QList<Item> items, QSet<QString> hidden);
    void setHidden(QSet<QString> hidden);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    // Moves rows until the model holds `items`; false (and nothing changed) when they are not
    // the same ids.
    bool reorderTo(const QList<Item> &items);

    QList<Item> m_items;
    QSet<QString> m_hidden;
};

} // namespace zv
