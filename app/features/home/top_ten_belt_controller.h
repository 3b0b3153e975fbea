#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/home/trending_top_ten.h"

#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class TrendingEntries;
class ViewRef;

// What the top-ten belt shows of `top10Provider`: the skeleton while the first list loads, the
// first 15 entries once there are at least three, nothing on a failure or a shorter list. A
// reload keeps the list on screen. UI thread only.
class TopTenBeltController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY stateChanged FINAL)
    // The shown entries (TrendingEntries::cellOf maps).
    Q_PROPERTY(QVariantList cells READ cells NOTIFY stateChanged FINAL)
    // More entries than the belt shows: the view-all tile opens them all.
    Q_PROPERTY(bool hasViewAll READ hasViewAll NOTIFY stateChanged FINAL)

public:
    explicit TopTenBeltController(QObject *parent = nullptr);
    ~TopTenBeltController() override;

    bool loading() const { return m_loading; }
    bool hasContent() const { return !m_cells.isEmpty(); }
    QVariantList cells() const { return m_cells; }
    bool hasViewAll() const { return m_items.size() > kTrendingShown; }
    const QList<TrendingItem> &items() const { return m_items; }

    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void openViewAll();

Q_SIGNALS:
    void stateChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void show(bool loading, QList<TrendingItem> items);

    std::unique_ptr<ViewRef> m_ref;
    bool m_loading = true;
    QList<TrendingItem> m_items;
    QVariantList m_cells;
    QPointer<TrendingEntries> m_entries;
};

} // namespace zv
