#pragma once

#include "core/navigation/navigator.h"

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>
#include <QVariant>

namespace zv {

// The detail screens' layout rules for QML: the breakpoint, the inset, the rating text, the
// widths and folding of the action bar, the row-end hold and the Trailer test.
//
//     anchors.leftMargin: DetailMetrics.inset(page.width)
class DetailMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The label font of a normal action button, the one actionWidth and foldFor measure.
    Q_PROPERTY(QFont actionLabelFont READ actionLabelFont CONSTANT FINAL)

public:
    explicit DetailMetrics(QObject *parent = nullptr);

    QFont actionLabelFont() const;

    Q_INVOKABLE bool isWide(qreal width) const;
    Q_INVOKABLE qreal inset(qreal width) const;
    // null, undefined, 0 or anything not a positive number give "".
    Q_INVOKABLE QString ratingFact(const QVariant &rating) const;
    Q_INVOKABLE QString displayTitle(const QString &title) const;
    // minWidth <= 0: none.
    Q_INVOKABLE qreal actionWidth(const QString &label, bool iconOnly, qreal minWidth, const QFont &font) const;
    // `actions`: maps with id (an action name), label and foldPriority. The ids shown
    // icon-only, in the order they fold.
    Q_INVOKABLE QStringList foldFor(const QVariantList &actions, qreal maxWidth, qreal screenWidth) const;
    // Right on the focused item inside `row`: true when it should stay (see holdRowEnd).
    // Nothing focused inside the row, or no window, gives false.
    Q_INVOKABLE bool holdsRowEnd(QQuickItem *row, qreal screenWidth) const;
    // After the frame, gives `item` the focus back when it is still shown, on the current page
    // (onCurrentPage) and does not hold the focus already.
    Q_INVOKABLE void restoreFocusSoon(QQuickItem *item) const;
    // Whether the page holding `item` is the root navigator's current route; true where there
    // is no root navigator or `item` lies outside its view. A page popped while it still loads
    // lives on for a while, and what it gives the focus to then is taken from the page below.
    Q_INVOKABLE bool onCurrentPage(QQuickItem *item) const;
    Q_INVOKABLE zv::Navigator *rootNavigator() const;
    // The provider's trailer field gives a Trailer action.
    Q_INVOKABLE bool hasTrailer(const QVariant &field) const;
};

} // namespace zv
