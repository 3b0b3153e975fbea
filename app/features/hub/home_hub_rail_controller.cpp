/*
 * Feeds a QML rail from the hub category its slug names. Setting the slug and attaching to a
 * container may come in either order; bind starts watching once both are there, and rebuild then
 * turns the watched rail and category list into cards and a view-all category. play and viewAll
 * act on what the last rebuild stored.
 */
#include "features/hub/home_hub_rail_controller.h"

#include "core/reactive/view_ref.h"
#include "features/hub/hub_cards.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_rails.h"
#include "features/hub/hub_state.h"
#include "widgets/vertical_openers.h"

namespace zv {

HomeHubRailController::HomeHubRailController(QObject *parent) : ContainerBoundController(parent) {}

HomeHubRailController::~HomeHubRailController() = default;

void HomeHubRailController::setSlug(const QString &slug)
{
    if (m_slug == slug)
        return;
    m_slug = slug;
    Q_EMIT slugChanged();
    bind();
}

void HomeHubRailController::onAttached(ProviderContainer &)
{
    bind();
}

void HomeHubRailController::bind()
{
    ProviderContainer *owner = container();
    if (!owner || m_slug.isEmpty())
        return;
    m_ref = std::make_unique<ViewRef>(*owner);
    m_ref->bind([this] { rebuild(); });
}

void HomeHubRailController::rebuild()
{
    const AsyncValue<QList<HubItem>> rail = m_ref->watch(homeHubRailProvider(m_slug));
    // A failed category shows no rail, whatever an earlier value held.
    const QList<HubItem> items = rail.hasValue() && !rail.hasError() ? rail.requireValue() : QList<HubItem>{};

    std::optional<HubCat> category;
    const AsyncValue<QList<HubCat>> categories = m_ref->watch(hubCategoriesProvider);
    if (const QList<HubCat> *listed = categories.valueOrNull()) {
        for (const HubCat &cat : *listed) {
            if (cat.slug == m_slug) {
                category = cat;
                break;
            }
        }
    }
    // A listed category wins; the built-in one fills in while the list has no value or lacks the
    // slug.
    if (!category)
        if (const std::optional<HubCategory> builtIn = hubBuiltInOfSlug(m_slug))
            category = HubCat::of(*builtIn);

    if (items == m_items && category == m_category)
        return;
    // Compared before m_items is overwritten below, so a change of category alone keeps the cards
    // already made.
    if (items != m_items)
        m_cards = hubVideoCards(items);
    m_items = items;
    m_category = std::move(category);
    Q_EMIT railChanged();
}

void HomeHubRailController::play(int index)
{
    ProviderContainer *owner = container();
    if (!owner || index < 0 || index >= m_items.size())
        return;
    // The picked clip is passed by itself and its id is left out of the queue: with items a, b, c,
    // play(1) opens b with a and c queued.
    const HubItem &picked = m_items.at(index);
    openArchivePlayer(*owner, archiveClipOf(picked.id, picked.title), hubItemClips(m_items, &picked.id));
}

void HomeHubRailController::viewAll()
{
    ProviderContainer *owner = container();
    if (owner && m_category)
        pushHubCategoryScreen(*owner, *m_category);
}

} // namespace zv
