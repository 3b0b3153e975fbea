/*
 * Backs a grid of posters in three ways: it is the list model of the cells, it computes the tile
 * geometry, and it owns the poster items that cells borrow. A cell takes a poster, which is then
 * recorded under its index, and later puts it away as a spare for another cell or drops it. Key
 * handling relies on that record to find the focused poster, works out the target index from the
 * column count, and asks for a reveal when the target has no item yet.
 */
#include "widgets/poster_grid.h"

#include "widgets/dpad_focus.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

Q_LOGGING_CATEGORY(lcPosterGrid, "zv.widgets.postergrid")

constexpr double kPosterTileMin = 120;
constexpr double kPosterTileMax = 200;

} // namespace

// The width follows the height between two bounds: a height of 300 gives (300 - 40) * 0.554, about
// 144, while heights below about 257 give 120 and those above about 401 give 200. An unknown
// height (zero, negative or not finite) gets the widest tile.
double catalogTileWidth(double availableHeight)
{
    if (!std::isfinite(availableHeight) || availableHeight <= 0)
        return kPosterTileMax;
    return std::clamp((availableHeight - 40) * 0.554, kPosterTileMin, kPosterTileMax);
}

// The target tile width only picks the column count; the posters then share the row exactly. With
// width 1000, height 0, padding 20 and spacing 10, the target is 200 and the inner width 960, so
// 960 / 210 = 4.57 rounds up to 5 columns of (960 - 40) / 5 = 184.
PosterGridLayout PosterGridLayout::compute(double width, double height, double padding, double spacing)
{
    PosterGridLayout layout;
    layout.tileWidth = catalogTileWidth(height);
    const double inner = width - 2 * padding;
    const double fit = inner / (layout.tileWidth + spacing);
    // Not a number, unbounded or under one tile: one column, never a cast of garbage.
    layout.columns = std::isfinite(fit) && fit > 1 ? static_cast<int>(std::ceil(fit)) : 1;
    const double column = (inner - spacing * (layout.columns - 1)) / layout.columns;
    // Padding wider than the grid makes the column negative, which becomes a width of zero.
    layout.posterWidth = std::isfinite(column) ? std::max(0.0, column) : 0.0;
    layout.posterHeight = layout.posterWidth / kPosterAspect;
    return layout;
}

PosterGridState::PosterGridState(QObject *parent)
    : QAbstractListModel(parent)
{
    relayout();
}

PosterGridState::~PosterGridState() = default;

int PosterGridState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_nodes.size());
}

QVariant PosterGridState::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != NodeNameRole)
        return {};
    return nodeName(index.row());
}

QHash<int, QByteArray> PosterGridState::roleNames() const
{
    return {{NodeNameRole, "nodeName"}};
}

void PosterGridState::setItemCount(int count)
{
    count = std::max(0, count);
    if (count == m_itemCount)
        return;
    // Set before the sync, which reads it as the row count to reach.
    m_itemCount = count;
    syncNodes();
    Q_EMIT itemCountChanged();
}

// Rows change only at the end, so the remaining ones keep their ids: going from 3 to 5 inserts
// rows 3 and 4, and going back removes the same two. Rows that grow again take fresh ids from the
// counter.
void PosterGridState::syncNodes()
{
    const int old = static_cast<int>(m_nodes.size());
    if (old == m_itemCount)
        return;
    if (m_itemCount > old) {
        beginInsertRows({}, old, m_itemCount - 1);
        m_nodes.reserve(m_itemCount);
        for (int i = old; i < m_itemCount; ++i)
            m_nodes.push_back(m_nextNodeId++);
        endInsertRows();
        return;
    }
    beginRemoveRows({}, m_itemCount, old - 1);
    m_nodes.resize(m_itemCount);
    // Posters of removed rows are forgotten here, though not deleted; a later detach for such an
    // index finds nothing and does no harm.
    m_attached.erase(m_attached.lowerBound(m_itemCount), m_attached.end());
    endRemoveRows();
}

void PosterGridState::setAvailableWidth(double width)
{
    setLayoutInput(m_width, width);
}

void PosterGridState::setAvailableHeight(double height)
{
    setLayoutInput(m_height, height);
}

void PosterGridState::setPadding(double padding)
{
    setLayoutInput(m_padding, padding);
}

void PosterGridState::setGridSpacing(double spacing)
{
    setLayoutInput(m_spacing, spacing);
}

// Shared by the four geometry setters. An equal value stops here, so a binding that writes the
// same number again causes no new layout.
void PosterGridState::setLayoutInput(double &field, double value)
{
    if (value == field)
        return;
    field = value;
    relayout();
}

void PosterGridState::relayout()
{
    m_layout = PosterGridLayout::compute(m_width, m_height, m_padding, m_spacing);
    Q_EMIT geometryChanged();
}

void PosterGridState::setUpHandler(const QJSValue &handler)
{
    if (handler.strictlyEquals(m_upHandler))
        return;
    m_upHandler = handler;
    Q_EMIT upHandlerChanged();
}

QString PosterGridState::nodeName(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    return QStringLiteral("poster") + QString::number(index);
}

std::uint64_t PosterGridState::nodeId(int index) const
{
    if (index < 0 || index >= rowCount())
        return 0;
    return m_nodes[static_cast<std::size_t>(index)];
}

void PosterGridState::attach(int index, QQuickItem *item)
{
    if (!item || index < 0 || index >= rowCount())
        return;
    m_attached.insert(index, item);
}

// Removes the entry only if it still holds this item or a dead one. When another poster has
// already been attached at the index, a late detach of the old one must not erase it.
void PosterGridState::detach(int index, QQuickItem *item)
{
    const auto it = m_attached.find(index);
    if (it != m_attached.end() && (it.value() == item || !it.value()))
        m_attached.erase(it);
}

QQuickItem *PosterGridState::attachedItem(int index) const
{
    return m_attached.value(index);
}

void PosterGridState::setItemBuilder(QQmlComponent *builder)
{
    if (m_builder == builder)
        return;
    m_builder = builder;
    // The waiting spares were built by the previous component, so they are discarded.
    trimSpares(0);
    Q_EMIT itemBuilderChanged();
}

void PosterGridState::setSpareLimit(int limit)
{
    limit = std::max(0, limit);
    if (m_spareLimit == limit)
        return;
    m_spareLimit = limit;
    trimSpares(limit);
    Q_EMIT spareLimitChanged();
}

void PosterGridState::setSpareHolder(QQuickItem *holder)
{
    if (m_spareHolder == holder)
        return;
    m_spareHolder = holder;
    for (const QPointer<QQuickItem> &spare : std::as_const(m_spares)) {
        if (spare)
            spare->setParentItem(holder);
    }
    Q_EMIT spareHolderChanged();
}

// Reuses the most recently stored spare that is still alive, skipping entries whose item has died,
// and makes a new poster only when none is left. Null means there is no cell or the poster could
// not be made.
QQuickItem *PosterGridState::takePoster(QQuickItem *cell, int index)
{
    if (!cell)
        return nullptr;
    QQuickItem *poster = nullptr;
    while (!poster && !m_spares.isEmpty())
        poster = m_spares.takeLast();
    if (poster) {
        poster->setProperty("index", index);
        poster->setParentItem(cell);
    } else {
        poster = makePoster(cell, index);
        if (!poster)
            return nullptr;
    }
    // Written after the poster has its new parent, since an item can anchor only to its parent or
    // a sibling.
    QQmlProperty(poster, QStringLiteral("anchors.fill")).write(QVariant::fromValue(cell));
    attach(index, poster);
    return poster;
}

QQuickItem *PosterGridState::makePoster(QQuickItem *cell, int index)
{
    if (!m_builder)
        return nullptr;
    QQmlContext *context = m_builder->creationContext();
    if (!context)
        context = qmlContext(this);
    // Made in its cell like any delegate's child, then owned here so it outlives the cell.
    QObject *object = m_builder->beginCreate(context);
    if (!object) {
        qCWarning(lcPosterGrid) << "poster" << index << "not made:" << m_builder->errorString();
        return nullptr;
    }
    // Between beginCreate and completeCreate, so the poster's bindings and completion handlers
    // already see its index.
    m_builder->setInitialProperties(object, {{QStringLiteral("index"), index}});
    auto *poster = qobject_cast<QQuickItem *>(object);
    if (poster)
        poster->setParentItem(cell);
    object->setParent(this);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    // Creation is completed even for an object that is not an item, which is deleted only
    // afterwards.
    m_builder->completeCreate();
    if (!poster) {
        qCWarning(lcPosterGrid) << "poster" << index << "is not an item";
        delete object;
    }
    return poster;
}

// The poster's own index property tells which entry to release. Focus and anchors are cleared
// before it moves, so a spare neither keeps the focus nor stays tied to its old cell. Without a
// holder, or with the spares at their limit, it is deleted instead.
void PosterGridState::putAway(QQuickItem *poster)
{
    if (!poster)
        return;
    detach(poster->property("index").toInt(), poster);
    poster->setFocus(false);
    QQmlProperty(poster, QStringLiteral("anchors.fill")).reset();
    if (m_spares.size() < m_spareLimit && m_spareHolder) {
        // Kept in the window, so that its scene graph nodes stay for the next cell.
        poster->setParentItem(m_spareHolder);
        m_spares.append(poster);
    } else {
        poster->setParentItem(nullptr);
        poster->deleteLater();
    }
}

void PosterGridState::dropPoster(QQuickItem *poster)
{
    if (!poster)
        return;
    detach(poster->property("index").toInt(), poster);
    poster->deleteLater();
}

void PosterGridState::trimSpares(int keep)
{
    while (m_spares.size() > keep) {
        if (QQuickItem *spare = m_spares.takeLast()) {
            spare->setParentItem(nullptr);
            spare->deleteLater();
        }
    }
}

// A poster that is a focus scope also counts when the focus is on something inside it.
int PosterGridState::focusedIndex() const
{
    for (auto it = m_attached.cbegin(); it != m_attached.cend(); ++it) {
        if (it.value() && it.value()->hasActiveFocus())
            return it.key();
    }
    return -1;
}

bool PosterGridState::focusFirst()
{
    QList<QQuickItem *> built;
    built.reserve(m_attached.size());
    for (const QPointer<QQuickItem> &item : std::as_const(m_attached))
        built.append(item.data());
    return moveFocusFirst(built);
}

void PosterGridState::setLayoutDirection(Qt::LayoutDirection direction)
{
    if (m_layoutDirection == direction)
        return;
    m_layoutDirection = direction;
    Q_EMIT layoutDirectionChanged();
}

// True means the key is used up, even when nothing moved; false lets it travel on. With 5 columns
// and 12 items, Right on 4 or 11 stays put, Down from 8 aims at 13 and lands on 11, Down from 10
// leaves the grid, and Up from 3 goes to the up handler.
bool PosterGridState::handleKey(int key)
{
    const int i = focusedIndex();
    if (i < 0)
        return false;
    const int n = std::max(1, m_layout.columns);
    const int column = i % n;
    int target = -1;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (logicalStep(key, m_layoutDirection) > 0) {
            if (column == n - 1)
                return true;
            target = i + 1;
            if (target >= m_itemCount)
                return true;
        } else {
            if (column == 0)
                return true;
            target = i - 1;
        }
        break;
    case Qt::Key_Down:
        target = i + n;
        if (target >= m_itemCount) {
            // Already in the last row, so the focus search goes on below the grid.
            if (i / n == (m_itemCount - 1) / n) {
                const QQuickItem *focused = attachedItem(i);
                moveFocusDirectionally(focused ? focused->window() : nullptr, DpadFocus::Direction::Down);
                return true;
            }
            // The row below is a short last row.
            target = m_itemCount - 1;
        }
        break;
    case Qt::Key_Up:
        if (i - n < 0)
            return callUpHandler();
        target = i - n;
        break;
    default:
        return false;
    }
    return focusNode(target);
}

bool PosterGridState::focusNode(int index)
{
    if (!attachedItem(index))
        Q_EMIT revealRequested(index);
    // Looked up again, because a listener may have built the poster while the signal was being
    // emitted.
    return moveFocus(attachedItem(index));
}

bool PosterGridState::callUpHandler()
{
    if (!m_upHandler.isCallable())
        return false;
    const QJSValue answer = m_upHandler.call();
    if (answer.isError()) {
        // A broken handler must not break the keys: the key goes on as if nothing moved.
        qCWarning(lcPosterGrid) << "upHandler failed:" << answer.toString();
        return false;
    }
    // A handler that returns nothing counts as false, so the Up key goes on.
    return answer.toBool();
}

} // namespace zv
