/*
 * Feeds a grid of video cards from a collection's pager and asks that pager for more pages.
 * Nothing is watched until both a container is attached and an id is set, in either order, since
 * both paths end in bind(). The callback there compares the new page with the one held, makes the
 * missing card maps, hands them to the tile model and then signals pageChanged. loadMore(),
 * scrolled() and shown() only send requests to the pager; their results come back through that
 * same callback.
 */
#include "features/hub/hub_collection_controller.h"

#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "features/hub/hub_cards.h"
#include "features/hub/hub_state.h"
#include "widgets/vertical_openers.h"

#include <algorithm>

namespace zv {

int HubTileModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children. With 40 cards this gives 41 rows while
    // a trailing text is set and 40 after the end.
    return parent.isValid() ? 0 : int(m_cards.size()) + (m_trailing.isEmpty() ? 0 : 1);
}

QVariant HubTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // rowCount() has bounded the row, so one at or past the card count can only be the trailing
    // cell. Testing this first keeps m_cards.at() in range.
    const bool trailingRow = index.row() >= m_cards.size();
    switch (role) {
    case CardRole:
        return trailingRow ? QVariant(QVariantMap()) : m_cards.at(index.row());
    case TrailingRole:
        return trailingRow ? m_trailing : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> HubTileModel::roleNames() const
{
    return {{CardRole, "card"}, {TrailingRole, "trailing"}};
}

void HubTileModel::update(const QVariantList &cards, bool appended, const QString &trailing)
{
    const qsizetype shown = m_cards.size();
    // Without a common beginning no row can be kept, so the whole model is reset. A shorter list
    // goes this way too, as the code below only inserts cards.
    if (!appended || cards.size() < shown) {
        beginResetModel();
        m_cards = cards;
        m_trailing = trailing;
        endResetModel();
        return;
    }
    // The trailing cell stays the last row: new tiles go in before it.
    if (cards.size() > shown) {
        // The last row is inclusive: going from 40 cards to 60 inserts rows 40 to 59 and moves the
        // trailing cell from row 40 to row 60. m_cards must change between the begin and end
        // calls, because rowCount() reads it.
        beginInsertRows({}, int(shown), int(cards.size()) - 1);
        m_cards = cards;
        endInsertRows();
    }
    // Taken after the insertion, so it is the trailing cell's row in the grown list.
    const int last = int(m_cards.size());
    if (trailing == m_trailing)
        return;
    if (m_trailing.isEmpty()) {
        beginInsertRows({}, last, last);
        m_trailing = trailing;
        endInsertRows();
    } else if (trailing.isEmpty()) {
        beginRemoveRows({}, last, last);
        m_trailing.clear();
        endRemoveRows();
    } else {
        m_trailing = trailing;
        Q_EMIT dataChanged(index(last), index(last));
    }
}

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
    // The count has no signal of its own; countText depends on it and listens to pageChanged.
    Q_EMIT pageChanged();
}

QString hubCollectionCountText(qsizetype loaded, int count)
{
    // 37 loaded with a count of 120 gives "37 of 120"; 120 of 120, or a count of 0, gives the
    // plain number.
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
    // On a change of id this replaces the ViewRef bound to the former collection. m_page still
    // holds the former page until the callback runs, so its comparison also decides whether old
    // cards may stay.
    m_ref = std::make_unique<ViewRef>(*owner);
    m_ref->bind([this] {
        const HubCollectionPage page = m_ref->watch(hubCollectionProvider(m_id));
        const bool itemsChanged = page.items != m_page.items;
        // The pager only adds pages: the cards shown stay and only the new ones are made.
        const bool appended = page.items.size() >= m_page.items.size()
            && std::equal(m_page.items.cbegin(), m_page.items.cend(), page.items.cbegin());
        // Must come after the comparisons, which need the old page, and before trailing(), which
        // reads m_page.
        m_page = page;
        if (itemsChanged) {
            if (!appended)
                m_cards.clear();
            // The loop starts at the number of cards already made: 0 after a clear, or 40 when a
            // page of 20 joins 40 shown cards, so just the new 20 are built.
            m_cards.reserve(m_page.items.size());
            for (qsizetype i = m_cards.size(); i < m_page.items.size(); ++i)
                m_cards.append(hubVideoCard(m_page.items.at(i)));
        }
        m_tiles.update(m_cards, appended, trailing());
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
    // The trailing cell's index equals the item count and is refused here, so it can't be played.
    if (!owner || index < 0 || index >= m_page.items.size())
        return;
    const HubItem &picked = m_page.items.at(index);
    openArchivePlayer(*owner, archiveClipOf(picked.id, picked.title), hubItemClips(m_page.items, &picked.id));
}

} // namespace zv
