/*
 * Gives QML the layout rules by converting its variants, maps and items into the plain types that
 * the layout functions take, then converting the results back. The focus methods work on the live
 * item tree instead: they find the row's target around the window's focus item, or hand focus back
 * once the event loop has run. Whether an item may take focus then depends on the root navigator's
 * current route.
 */
#include "features/detail/detail_metrics.h"

#include "core/navigation/navigator.h"
#include "core/text/title_match.h"
#include "features/detail/detail_layout.h"
#include "features/detail/trailer.h"
#include "widgets/dpad_focus.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>

namespace zv {
namespace {

bool onCurrentRoute(QQuickItem *item)
{
    Navigator *root = Navigator::rootNavigator();
    if (!root)
        return true;
    if (NavRoute *route = root->routeOf(item))
        return route == root->currentRoute();
    // A page that the navigator no longer holds but its view still does was popped; what lies
    // outside the view (a popup in the window's overlay) has no route to ask.
    const auto *view = qobject_cast<QQuickItem *>(root->parent());
    return !(view && view->isAncestorOf(item));
}

} // namespace

DetailMetrics::DetailMetrics(QObject *parent) : QObject(parent) {}

QFont DetailMetrics::actionLabelFont() const
{
    return DetailAction::labelFont();
}

bool DetailMetrics::isWide(qreal width) const
{
    return detailIsWide(width);
}

qreal DetailMetrics::inset(qreal width) const
{
    return detailInset(width);
}

QString DetailMetrics::ratingFact(const QVariant &rating) const
{
    if (!rating.isValid() || rating.isNull())
        return {};
    // Text that reads as a number is accepted too; ok turns false for anything that does not
    // convert, which gives an empty text.
    bool ok = false;
    const double value = rating.toDouble(&ok);
    return ok ? zv::ratingFact(value) : QString();
}

QString DetailMetrics::displayTitle(const QString &title) const
{
    return zv::displayTitle(title);
}

qreal DetailMetrics::actionWidth(const QString &label, bool iconOnly, qreal minWidth, const QFont &font) const
{
    const QFontMetricsF metrics(font);
    // Measures with the caller's font, whereas foldFor uses labelFont at scale 1. The two agree
    // only when the caller passes actionLabelFont.
    return DetailAction::widthFor(metrics, label, iconOnly, minWidth > 0 ? std::optional<qreal>(minWidth) : std::nullopt);
}

QStringList DetailMetrics::foldFor(const QVariantList &actions, qreal maxWidth, qreal screenWidth) const
{
    QList<DetailActionSpec> specs;
    for (const QVariant &entry : actions) {
        const QVariantMap map = entry.toMap();
        const std::optional<DetailActionId> id = detailActionIdNamed(map.value(QStringLiteral("id")).toString());
        // An entry with an unknown id is dropped, so its width does not count towards the row.
        if (!id)
            continue;
        specs.append({*id, map.value(QStringLiteral("label")).toString(), map.value(QStringLiteral("foldPriority")).toInt()});
    }
    const QFontMetricsF metrics(DetailAction::labelFont());
    QStringList out;
    for (DetailActionId id : DetailActionBar::foldFor(metrics, specs, maxWidth, screenWidth))
        out.append(detailActionName(id));
    return out;
}

bool DetailMetrics::holdsRowEnd(QQuickItem *row, qreal screenWidth) const
{
    if (!row || !row->window())
        return false;
    QQuickItem *focused = row->window()->activeFocusItem();
    if (!focused || !row->isAncestorOf(focused))
        return false;
    // The focus may sit on an item inside a button; the button is the row's target.
    QQuickItem *target = focused;
    const QList<QQuickItem *> targets = focusTargetsBelow(row);
    // Climbs from the focused item to the nearest focus target, stopping at the row itself.
    while (target && target != row && !targets.contains(target))
        target = target->parentItem();
    // No target encloses the focused item, so its own rectangle is used.
    if (!target || target == row)
        target = focused;
    const std::optional<QRectF> own = focusRect(target);
    if (!own)
        return false;
    QList<QRectF> others;
    for (QQuickItem *item : targets) {
        // The target must not be compared with itself, as holdRowEnd expects the others alone.
        if (item == target)
            continue;
        if (const std::optional<QRectF> rect = focusRect(item))
            others.append(*rect);
    }
    return holdRowEnd(*own, others, screenWidth);
}

void DetailMetrics::restoreFocusSoon(QQuickItem *item) const
{
    QPointer<QQuickItem> target(item);
    // The item is also the timer's context, so destroying it first cancels the call. The
    // conditions are tested when the timer fires because the item may have been hidden, focused or
    // popped since the request.
    QTimer::singleShot(0, target, [target] {
        if (!target || !target->isVisible() || target->hasActiveFocus() || !onCurrentRoute(target))
            return;
        moveFocus(target);
    });
}

bool DetailMetrics::onCurrentPage(QQuickItem *item) const
{
    return onCurrentRoute(item);
}

Navigator *DetailMetrics::rootNavigator() const
{
    return Navigator::rootNavigator();
}

bool DetailMetrics::hasTrailer(const QVariant &field) const
{
    if (!field.isValid() || field.isNull())
        return false;
    return trailerAvailable(field.toString());
}

} // namespace zv
