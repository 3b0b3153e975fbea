/*
 * Watches the input events of one window at a time and keeps a single flag telling keys from
 * pointer input. followFocusWindow chooses the window, the event filter hands each event type to
 * noteInput, and setTraditional notifies QML when the flag flips.
 */
#include "widgets/focus_highlight.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

namespace zv {

FocusHighlight::FocusHighlight(QObject *parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusHighlight::followFocusWindow);
    followFocusWindow();
}

FocusHighlight *FocusHighlight::instance()
{
    // Built on first use and parented to the application object, which must exist by then because
    // the constructor connects to it.
    static FocusHighlight *one = new FocusHighlight(QCoreApplication::instance());
    return one;
}

FocusHighlight *FocusHighlight::create(QQmlEngine *, QJSEngine *)
{
    FocusHighlight *one = instance();
    // Keeps the QML engine from deleting an object that C++ callers share.
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

void FocusHighlight::followFocusWindow()
{
    // A window losing the focus keeps the seat, so the last input of the last window counts.
    if (auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()))
        m_seat.watch(window);
    else if (!m_seat.window())
        for (QWindow *top : QGuiApplication::topLevelWindows())
            if (auto *quick = qobject_cast<QQuickWindow *>(top)) {
                // With no focused window and none watched yet, the first Quick window at top level
                // is taken, so input is noticed before any window gains the focus.
                m_seat.watch(quick);
                break;
            }
}

void FocusHighlight::noteInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    // A key consumed by a shortcut produces no KeyPress, so its override event counts too.
    case QEvent::ShortcutOverride:
        setTraditional(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::Wheel:
        setTraditional(false);
        break;
    default:
        break;
    }
}

void FocusHighlight::reset()
{
    setTraditional(true);
}

bool FocusHighlight::eventFilter(QObject *watched, QEvent *event)
{
    noteInput(event->type());
    // The base filter returns false, so events are observed and still delivered.
    return QObject::eventFilter(watched, event);
}

void FocusHighlight::setTraditional(bool traditional)
{
    if (m_traditional == traditional)
        return;
    m_traditional = traditional;
    Q_EMIT traditionalChanged();
}

} // namespace zv
