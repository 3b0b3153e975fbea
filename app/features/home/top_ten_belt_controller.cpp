/*
 * Follows the trending list once the belt is attached and turns each of its states into one of
 * three looks: a skeleton, a row of entries or nothing. The bound watch leads every change through
 * show(), which keeps the full list for the view-all grid but builds cells to draw from its first
 * part only.
 */
#include "features/home/top_ten_belt_controller.h"

#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "features/home/trending_entries.h"

namespace zv {

TopTenBeltController::TopTenBeltController(QObject *parent) : ContainerBoundController(parent) {}

TopTenBeltController::~TopTenBeltController() = default;

void TopTenBeltController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const AsyncValue<QList<TrendingItem>> top = m_ref->watch(top10Provider);
        if (top.hasError())
            show(false, {});
        else if (const QList<TrendingItem> *items = top.valueOrNull())
            show(false, *items);
        else
            show(true, {});
    });
}

void TopTenBeltController::show(bool loading, QList<TrendingItem> items)
{
    if (items.size() < kTrendingFewest)
        items.clear();
    // Loading is true from the start, so the first loading pass changes nothing and emits no
    // signal.
    if (loading == m_loading && items == m_items)
        return;
    m_loading = loading;
    m_items = std::move(items);
    delete m_entries;
    m_entries = new TrendingEntries(m_items.mid(0, kTrendingShown), this);
    m_cells = m_entries->cells();
    Q_EMIT stateChanged();
}

void TopTenBeltController::open(int index)
{
    if (m_entries)
        m_entries->open(index);
}

void TopTenBeltController::openViewAll()
{
    if (hasViewAll())
        detail::detachTask(openTrendingViewAll(m_items), "trending grid");
}

} // namespace zv
