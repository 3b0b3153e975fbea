#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QTimer>

#include <optional>

class QKeyEvent;
class QQuickWindow;

namespace zv {

// Wraps every route and repairs the focus when it lands on a bare FocusScope (after a push or
// pop, or when the focused control went away: destroyed, or hidden or disabled while Qt leaves
// the focus on it), where the D-pad would do nothing visible. While
// the window's focused item is a scope it tries every 200 ms, from the second tick on, to seat
// the focus on the top-left visible control inside that scope, and gives up after 75 attempts
// (about 15 s) until the focus moves again. After a failed attempt OK closes the current route
// (the nearest popup, or the nearest stack with more than one page), so a screen without any
// control can still be left. The guard itself never takes the focus. UI thread only.
class FocusSeatGuard : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool unseated READ unseated NOTIFY stateChanged FINAL)
    // Ticks counted since the focus fell on the scope; -1 while the guard stands down.
    Q_PROPERTY(int tickCount READ tickCount NOTIFY stateChanged FINAL)
    // 200 ms; tests shorten it.
    Q_PROPERTY(int tickInterval READ tickInterval WRITE setTickInterval NOTIFY tickIntervalChanged FINAL)

public:
    static constexpr int kTickMs = 200;
    // The last tick that still makes an attempt; attempts run at ticks 2 to 76.
    static constexpr int kLastAttempt = 76;

    explicit FocusSeatGuard(QQuickItem *parent = nullptr);
    ~FocusSeatGuard() override;

    bool unseated() const { return m_unseated; }
    int tickCount() const { return m_counter.value_or(-1); }
    int tickInterval() const { return m_timer.interval(); }
    void setTickInterval(int ms);

    // One attempt to seat the focus on the top-left visible control inside `scope`; true when
    // it focused one. Text fields are chosen only when nothing else is visible.
    static bool seatFocusWithin(QQuickItem *scope);
    // The item's rectangle in the window when it has a size and overlaps the window, else none.
    static std::optional<QRectF> rectOf(const QQuickItem *item);
    static bool isTextField(const QQuickItem *item);

Q_SIGNALS:
    void stateChanged();
    void tickIntervalChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);
    void watchFocusedItem();
    void onFocusChanged();
    void tick();
    void standDown();
    QQuickItem *bareScope() const;
    // Closes the route around `scope`; false when there is nothing to close.
    static bool popRouteAround(QQuickItem *scope);

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusConnection;
    // The focused item's visibility and enablement: Qt keeps the focus on a hidden item.
    QPointer<QQuickItem> m_focusedItem;
    QMetaObject::Connection m_visibleConnection;
    QMetaObject::Connection m_enabledConnection;
    QTimer m_timer;
    std::optional<int> m_counter;
    bool m_unseated = false;
};

} // namespace zv
