#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickWindow;

namespace zv {

class Clock;
class ClockTimer;

// Follows the window's focused item for one subtree and tells when the focus moves into it
// from somewhere outside (entered) and away to another item outside (left). A window that
// loses and regains activation moves nothing. UI thread only.
class FocusEntryWatch : public QObject
{
    Q_OBJECT
public:
    explicit FocusEntryWatch(QQuickItem *subtree);

    bool holdsFocus() const { return m_inside; }

Q_SIGNALS:
    void entered();
    void left();

private:
    void follow(QQuickWindow *window);
    void update();

    QQuickItem *m_subtree;
    QMetaObject::Connection m_connection;
    bool m_inside = false;
};

// Under KeepFocusedInView.qml: whenever the focus enters its child, the child is scrolled into
// view in its enclosing flickables after the current frame and once more 200 ms later, for
// content that settles late. Each time the end rule runs first, then the start rule, so
// whichever edge is out of view comes in. Neither focusable nor a stop for keys.
class FocusedChildReveal : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int kSecondRevealMs = 200;
    static constexpr int kRevealMs = 140;

    explicit FocusedChildReveal(QQuickItem *parent = nullptr);
    ~FocusedChildReveal() override;

    // Tests move time by hand; the system clock otherwise.
    void setClock(Clock &clock);

private:
    void revealChild();

    FocusEntryWatch m_watch;
    std::unique_ptr<ClockTimer> m_second;
};

} // namespace zv
