#pragma once

#include "widgets/window_event_filter_seat.h"

#include <QEvent>
#include <QObject>
#include <QQmlEngine>

namespace zv {

// Whether focus decorations (the zoom of a poster, the caption of a folded action) show: they
// do while the window's last input came from keys (traditional), not while it came from a
// mouse or a touch screen (pointer). Traditional before any input. One per process; it
// watches the window that has the focus.
//
//     scale: card.activeFocus && FocusHighlight.traditional ? 1.04 : 1
class FocusHighlight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool traditional READ traditional NOTIFY traditionalChanged FINAL)

public:
    static FocusHighlight *instance();
    static FocusHighlight *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    bool traditional() const { return m_traditional; }

    // Traditional for a key press, pointer for a mouse press or a touch; other events change
    // nothing.
    void noteInput(QEvent::Type type);
    // Back to the state before any input (tests).
    void reset();

Q_SIGNALS:
    void traditionalChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusHighlight(QObject *parent);
    void followFocusWindow();
    void setTraditional(bool traditional);

    bool m_traditional = true;
    WindowEventFilterSeat m_seat{this};
};

} // namespace zv
