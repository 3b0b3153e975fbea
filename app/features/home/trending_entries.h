#pragma once

#include "features/home/trending_top_ten.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

// A top-ten list as the belt and the grid show it, and what choosing an entry opens. Its list
// never changes: a screen shows the list it was given. UI thread only.
class TrendingEntries : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the top-ten belt")
    // One map per entry: rank (from 1), image, fallbackIcon, title, uid, isSeries.
    Q_PROPERTY(QVariantList cells READ cells CONSTANT FINAL)
    Q_PROPERTY(int count READ count CONSTANT FINAL)

public:
    explicit TrendingEntries(QList<TrendingItem> items, QObject *parent = nullptr);

    const QList<TrendingItem> &items() const { return m_items; }
    QVariantList cells() const { return m_cells; }
    int count() const { return int(m_items.size()); }

    // The film's or the series' detail page.
    Q_INVOKABLE void open(int index);

    static QVariantMap cellOf(const TrendingItem &item, int rank);

private:
    QList<TrendingItem> m_items;
    QVariantList m_cells;
};

// Pushes TrendingViewAllScreen with every entry on the root navigator; completes when it is
// closed (at once without a root navigator).
QCoro::Task<void> openTrendingViewAll(QList<TrendingItem> items);

} // namespace zv
