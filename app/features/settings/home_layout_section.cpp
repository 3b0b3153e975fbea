/*
 * Turns the belt order and the set of hidden belts into display rows, and sends moves, switches
 * and the reset back to those two providers. No action edits the rows itself: it writes through a
 * notifier, and the lambda bound in onAttached rebuilds the rows from the watched values. Belts
 * come in as plain ints and are range-checked before use, and without a container an action does
 * nothing.
 */
#include "features/settings/home_layout_section.h"

#include "core/reactive/view_ref.h"
#include "state/hidden_content_sets.h"

#include <QVariantMap>

namespace zv {
namespace {

// The writes are not awaited: the holders already show the new state.
QCoro::Task<void> writeLayout(QCoro::Task<void> write)
{
    // No caller awaits the outer task, so a failed write has to end here.
    try {
        co_await std::move(write);
    } catch (...) { }
}

std::optional<HomeBelt> beltOf(int value)
{
    // The cast relies on the belts being numbered from 0 without gaps: with five belts in the
    // default order, 0 to 4 pass, while -1 and 5 give nullopt.
    if (value < 0 || value >= defaultHomeBeltOrder().size())
        return std::nullopt;
    return static_cast<HomeBelt>(value);
}

} // namespace

QList<HomeLayoutLine> homeLayoutLines(const QList<HomeBelt> &order, const QSet<QString> &hidden)
{
    QList<HomeLayoutLine> lines;
    const qsizetype n = order.size();
    for (qsizetype i = 0; i < n; ++i) {
        const HomeBelt belt = order[i];
        // Of three belts, the first can only move down, the last only up and the middle one both
        // ways; a lone belt can do neither.
        lines.append({belt, homeBeltLabelKey(belt), !hidden.contains(homeBeltStorageKey(belt)), i > 0, i < n - 1, i == 0});
    }
    return lines;
}

BeltArrow arrowAfterMove(const QList<HomeBelt> &orderAfter, HomeBelt belt, BeltArrow moved)
{
    // Moving B up in A, B, C gives B, A, C: B is now at 0, its up arrow is disabled, and the
    // result is down.
    const qsizetype at = orderAfter.indexOf(belt);
    const bool upEnabled = at > 0;
    const bool downEnabled = at >= 0 && at + 1 < orderAfter.size();
    if (moved == BeltArrow::up)
        return upEnabled ? BeltArrow::up : BeltArrow::down;
    return downEnabled ? BeltArrow::down : BeltArrow::up;
}

// These role names must match the keys of the maps built in onAttached.
HomeLayoutSectionState::HomeLayoutSectionState(QObject *parent)
    : ContainerBoundController(parent)
    , m_rows({"belt", "labelKey", "shown", "canMoveUp", "canMoveDown", "first"}, "belt")
{ }

HomeLayoutSectionState::~HomeLayoutSectionState() = default;

void HomeLayoutSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const QList<HomeBelt> order = m_ref->watch(homeBeltOrderProvider);
        const HiddenIds hidden = m_ref->watch(hiddenHomeBeltsProvider);
        m_lines = homeLayoutLines(order, hidden.toSet());
        QList<QVariantMap> rows;
        for (const HomeLayoutLine &line : std::as_const(m_lines)) {
            rows.append(QVariantMap{
                {QStringLiteral("belt"), static_cast<int>(line.belt)},
                {QStringLiteral("labelKey"), line.labelKey},
                {QStringLiteral("shown"), line.visible},
                {QStringLiteral("canMoveUp"), line.canMoveUp},
                {QStringLiteral("canMoveDown"), line.canMoveDown},
                {QStringLiteral("first"), line.first},
            });
        }
        m_rows.setRows(std::move(rows));
    });
}

void HomeLayoutSectionState::moveUp(int belt)
{
    move(belt, BeltArrow::up);
}

void HomeLayoutSectionState::moveDown(int belt)
{
    move(belt, BeltArrow::down);
}

void HomeLayoutSectionState::move(int value, BeltArrow direction)
{
    ProviderContainer *scope = container();
    const std::optional<HomeBelt> belt = beltOf(value);
    if (!scope || !belt)
        return;
    auto &order = scope->read(homeBeltOrderProvider.notifier());
    if (direction == BeltArrow::up)
        order.moveUp(*belt);
    else
        order.moveDown(*belt);
    // Read after the move, because the choice depends on the belt's new position.
    const BeltArrow arrow = arrowAfterMove(order.state(), *belt, direction);
    Q_EMIT focusArrow(value, arrow == BeltArrow::up ? QStringLiteral("up") : QStringLiteral("down"));
}

void HomeLayoutSectionState::setVisible(int value, bool visible)
{
    ProviderContainer *scope = container();
    const std::optional<HomeBelt> belt = beltOf(value);
    if (!scope || !belt)
        return;
    // The switch says shown but the set holds what is hidden, hence the negation.
    auto writing = writeLayout(scope->read(hiddenHomeBeltsProvider.notifier()).setHidden(homeBeltStorageKey(*belt), !visible));
    Q_UNUSED(writing);
}

void HomeLayoutSectionState::reset()
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    auto resetting = writeLayout(scope->read(homeBeltOrderProvider.notifier()).reset());
    Q_UNUSED(resetting);
    // Stored as an empty set, so the two belts a first run hides show as well.
    auto clearing = writeLayout(scope->read(hiddenHomeBeltsProvider.notifier()).clear());
    Q_UNUSED(clearing);
}

} // namespace zv
