#include "features/hub/hub_collection_controller.h"

#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "features/hub/hub_cards.h"
#include "features/hub/hub_state.h"
#include "widgets/vertical_openers.h"

namespace zv {

HubCollectionController::HubCollectionController(QObject *parent) : ContainerBoundController(parent) {}

HubCollectionController::~HubCollectionController() = default;

void HubCollectionController::setCollectionId(qint64 id)
{
    if (m_idSet && m_id == id)
        return;
    m_id = id;
    m_idSet = true;
    Q_EMIT collectionIdChanged();
    bind();
}

void HubCollectionController::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    Q_EMIT pageChanged();
}

QString hubCollectionCountText(qsizetype loaded, int count)
{
    if (count != 0 && loaded < count)
        return QStringLiteral("%1 of %2").arg(loaded).arg(count);
    return QString::number(loaded);
}

QString hubCollectionTrailing(const HubCollectionPage &page)
{
    if (page.reachedEnd)
        return {};
    return page.failed ? QStringLiteral("retry") : QStringLiteral("progress");
}

QString HubCollectionController::countText() const
{
    return hubCollectionCountText(m_page.items.size(), m_count);
}

QString HubCollectionController::trailing() const
{
    return hubCollectionTrailing(m_page);
}

void HubCollectionController::onAttached(ProviderContainer &)
{
    bind();
}

void HubCollectionController::bind()
{
    ProviderContainer *owner = container();
    if (!owner || !m_idSet)
        return;
    m_ref = std::make_unique<ViewRef>(*owner);
    m_ref->bind([this] {
        const HubCollectionPage page = m_ref->watch(hubCollectionProvider(m_id));
        const bool itemsChanged = page.items != m_page.items;
        m_page = page;
        if (itemsChanged)
            m_cards = hubVideoCards(m_page.items);
        Q_EMIT pageChanged();
    });
}

void HubCollectionController::loadMore()
{
    if (!m_ref)
        return;
    // The pager runs one load at a time and answers at once while one runs or after the end.
    detail::detachTask(m_ref->read(hubCollectionProvider(m_id).notifier()).loadMore(), "hub collection page");
}

void HubCollectionController::scrolled(double distanceToEnd)
{
    if (distanceToEnd < kLoadAhead)
        loadMore();
}

void HubCollectionController::shown()
{
    if (m_page.failed)
        loadMore();
}

void HubCollectionController::play(int index)
{
    ProviderContainer *owner = container();
    if (!owner || index < 0 || index >= m_page.items.size())
        return;
    const HubItem &picked = m_page.items.at(index);
    openArchivePlayer(*owner, archiveClipOf(picked.id, picked.title), hubItemClips(m_page.items, &picked.id));
}

} // namespace zv
