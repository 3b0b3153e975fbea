#pragma once

#include "widgets/dpad_focus.h"

#include <QJSValue>
#include <QQuickItem>

#include <optional>

class QKeyEvent;

namespace zv {

// Wraps a screen (or a dialog) and answers the arrow keys that nothing inside it handled, so
// that a D-pad press either moves the focus somewhere sensible, is consumed by the screen's
// own rule, or hands over to the screen's lost-focus handler:
//
//     DpadRescue {
//         onLost: tabs.focusCurrent()
//         downMove: () => true          // the bottom of the hub is a dead end
//         HubPage { anchors.fill: parent }
//     }
//
// The order for one press: no focused item, or one outside the window, calls lost; a text
// editor keeps the focus; the plain move inside the focused item's scope; the screen's move for
// that direction (a function returning true when it handled the press); the geometric search
// across the whole window; the focus staying where it is; lost. A failure on the way (a move
// function that throws) falls back to the plain move once. Every arrow press that reaches the
// rescue is consumed; an inner rescue answers before an outer one. UI thread only.
class DpadRescue : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue upMove READ upMove WRITE setUpMove NOTIFY movesChanged FINAL)
    Q_PROPERTY(QJSValue rightMove READ rightMove WRITE setRightMove NOTIFY movesChanged FINAL)
    Q_PROPERTY(QJSValue downMove READ downMove WRITE setDownMove NOTIFY movesChanged FINAL)
    Q_PROPERTY(QJSValue leftMove READ leftMove WRITE setLeftMove NOTIFY movesChanged FINAL)

public:
    explicit DpadRescue(QQuickItem *parent = nullptr);

    QJSValue upMove() const { return m_up; }
    void setUpMove(const QJSValue &move);
    QJSValue rightMove() const { return m_right; }
    void setRightMove(const QJSValue &move);
    QJSValue downMove() const { return m_down; }
    void setDownMove(const QJSValue &move);
    QJSValue leftMove() const { return m_left; }
    void setLeftMove(const QJSValue &move);

    // Runs the rescue order for one press in `direction`, as an arrow key does.
    Q_INVOKABLE void rescue(zv::DpadFocus::Direction direction);

    // The direction of an unmodified arrow key, else none.
    static std::optional<DpadFocus::Direction> directionOf(const QKeyEvent &event);

Q_SIGNALS:
    void lost();
    void movesChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void runOrder(DpadFocus::Direction direction);
    const QJSValue &moveFor(DpadFocus::Direction direction) const;

    QJSValue m_up;
    QJSValue m_right;
    QJSValue m_down;
    QJSValue m_left;
};

} // namespace zv
