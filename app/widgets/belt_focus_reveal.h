#pragma once

#include "core/navigation/navigator.h"
#include "widgets/focus_reveal.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QKeyEvent;

namespace zv {

class Clock;
class ClockTimer;

// The root of Belt.qml: the focus region around one rail, holding its header part and its row
// part. Neither it nor its parts take the focus; they watch it and hear the keys the focused
// item inside left alone.
//
// Entering the rail from outside lands on the row's leading item, the one nearest its start on
// screen (the leftmost, or the rightmost in a row laid out right to left): one turn later (if
// the focus is still inside) the row's scroll view jumps back to its start, unless a page above
// this one was popped less than 700 ms ago (coming back from an item's detail page keeps the
// row where it was, for that one entry); a turn after that the leading row item takes the
// focus, the rail scrolls in with its top edge kept visible and the focused item with its end
// edge. Down from the header goes to the leading row item, Up from the row to the header's
// first item; where there is none the key travels on. A rail that keepsFocusOnReturn leaves the
// focus, on that one entry after a pop, on the row item the focus came back to (the one that
// opened the page), as long as it is still there to take it.
//
// It also carries the rail's optional view-all action: a handler of viewAll (onViewAll in QML)
// adds the tile. UI thread only.
class BeltFocusReveal : public QQuickItem, private RouteAware
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *header READ header WRITE setHeader NOTIFY partsChanged FINAL)
    Q_PROPERTY(QQuickItem *row READ row WRITE setRow NOTIFY partsChanged FINAL)
    // Set by a pop above this rail's page, cleared 700 ms later or by the next entry.
    Q_PROPERTY(bool cameBackFromRoute READ cameBackFromRoute NOTIFY cameBackFromRouteChanged FINAL)
    Q_PROPERTY(bool hasViewAll READ hasViewAll NOTIFY hasViewAllChanged FINAL)
    Q_PROPERTY(bool keepsFocusOnReturn READ keepsFocusOnReturn WRITE setKeepsFocusOnReturn NOTIFY keepsFocusOnReturnChanged FINAL)
    // A QObject that is a zv::Clock, for tests; the system clock when unset.
    Q_PROPERTY(QObject *clock READ clockObject WRITE setClockObject NOTIFY clockChanged FINAL)

public:
    static constexpr int kCameBackMs = 700;
    static constexpr int kRevealMs = 180;

    explicit BeltFocusReveal(QQuickItem *parent = nullptr);
    ~BeltFocusReveal() override;

    QQuickItem *header() const { return m_header; }
    void setHeader(QQuickItem *header);
    QQuickItem *row() const { return m_row; }
    void setRow(QQuickItem *row);
    bool cameBackFromRoute() const { return m_cameBack; }
    bool hasViewAll() const { return m_hasViewAll; }
    bool keepsFocusOnReturn() const { return m_keepsFocusOnReturn; }
    void setKeepsFocusOnReturn(bool keeps);
    // The page route this rail heard pops for, once found.
    NavRoute *route() const { return m_route; }

    // Tests move time by hand; the system clock otherwise.
    void setClock(Clock &clock);
    QObject *clockObject() const { return m_clockObject; }
    void setClockObject(QObject *clock);

    // Of rectangles in focus order, the one nearest the start of a row laid out in `direction`:
    // the smallest left edge, or the greatest right edge right to left; the first on a tie.
    // Empty rectangles and those without finite edges do not count. -1 when none does.
    static int leadingIndex(const QList<std::optional<QRectF>> &rects, Qt::LayoutDirection direction);
    // The focus target below `part` whose on-screen rectangle leads in `direction`, else its
    // first focus target, else null.
    static QQuickItem *leadingFocusable(QQuickItem *part, Qt::LayoutDirection direction);
    static QQuickItem *firstFocusable(QQuickItem *part);

Q_SIGNALS:
    void viewAll();
    void partsChanged();
    void cameBackFromRouteChanged();
    void hasViewAllChanged();
    void keepsFocusOnReturnChanged();
    void clockChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void didPopNext() override;
    void resolveRoute();
    void setCameBack(bool cameBack);
    void updateHasViewAll();
    void onEntered();
    void rewindRow();
    void settle(bool cameBack);
    // The direction the row's view lays its cells out in.
    Qt::LayoutDirection rowDirection() const;

    QPointer<QQuickItem> m_header;
    QPointer<QQuickItem> m_row;
    QPointer<NavRoute> m_route;
    QPointer<QObject> m_clockObject;
    FocusEntryWatch m_watch;
    std::unique_ptr<ClockTimer> m_cameBackTimer;
    bool m_cameBack = false;
    bool m_hasViewAll = false;
    bool m_keepsFocusOnReturn = false;
};

} // namespace zv
