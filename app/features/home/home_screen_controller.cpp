/*
 * Feeds the home list and its belt sizes to the view. Once attached to a container, the controller
 * binds one function that watches the UI scale and the row list. The scale becomes belt sizes,
 * announced only when they differ. The rows go to the model's setRows, which turns the difference
 * between the old and new lists into removals, insertions, moves and in-place changes. The view
 * reads the result through string roles.
 */
#include "features/home/home_screen_controller.h"

#include "core/reactive/view_ref.h"
#include "core/shell/ui_scale_notifier.h"

namespace zv {
namespace {

QString kindName(HomeRowKind kind)
{
    switch (kind) {
    case HomeRowKind::hero:
        return QStringLiteral("hero");
    case HomeRowKind::discover:
        return QStringLiteral("discover");
    case HomeRowKind::hubRail:
        return QStringLiteral("hubRail");
    case HomeRowKind::belt:
        return QStringLiteral("belt");
    case HomeRowKind::empty:
        return QStringLiteral("empty");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn about a new kind that lacks a name here.
    return {};
}

qsizetype indexOfKey(const QList<HomeRow> &rows, const QString &key, qsizetype from)
{
    for (qsizetype i = from; i < rows.size(); ++i) {
        if (rows[i].key == key)
            return i;
    }
    return -1;
}

} // namespace

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const HomeRow &row = m_rows[index.row()];
    switch (role) {
    case RowKeyRole:
        return row.key;
    case KindRole:
        return kindName(row.kind);
    case BeltRole:
        return row.belt ? homeBeltStorageKey(*row.belt) : QString();
    case RailSlugRole:
        return row.rail ? row.rail->slug : QString();
    case RailTitleRole:
        return row.rail ? row.rail->title : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeRowsModel::roleNames() const
{
    return {{RowKeyRole, "rowKey"}, {KindRole, "kind"}, {BeltRole, "belt"}, {RailSlugRole, "railSlug"}, {RailTitleRole, "railTitle"}};
}

// Going from a, b, c to c, a: b is removed, c is found at 1 and moved to 0, and a then already
// stands at 1.
void HomeRowsModel::setRows(const QList<HomeRow> &rows)
{
    // Rows that go, last first, so the indices before them hold.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (indexOfKey(rows, m_rows[i].key, 0) < 0) {
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const HomeRow &wanted = rows[at];
        // The search starts at this position because the rows before it are already settled. A hit
        // is therefore at or after it, and moves only go upwards.
        const qsizetype found = indexOfKey(m_rows, wanted.key, at);
        if (found < 0) {
            beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
            m_rows.insert(at, wanted);
            endInsertRows();
            continue;
        }
        if (found != at) {
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, static_cast<int>(at));
            m_rows.move(found, at);
            endMoveRows();
        }
        if (!(m_rows[at] == wanted)) {
            m_rows[at] = wanted;
            const QModelIndex changed = index(static_cast<int>(at));
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

HomeScreenController::HomeScreenController(QObject *parent) : ContainerBoundController(parent) { }

HomeScreenController::~HomeScreenController() = default;

void HomeScreenController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        // Sizes go out before the rows, so delegates made by setRows already find the new ones.
        const HomeBeltSizes sizes = homeBeltSizesFor(m_ref->watch(uiScaleProvider));
        if (!(sizes == m_sizes)) {
            m_sizes = sizes;
            Q_EMIT sizesChanged();
        }
        m_rows.setRows(m_ref->watch(homeRowsProvider));
    });
}

} // namespace zv
