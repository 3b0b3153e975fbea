#pragma once

#include <QPointer>
#include <QQuickWindow>

namespace zv {

// Where one object's event filter sits: on the window it watches, and on no other. Moving to
// another window takes the filter off the old one; a window that goes leaves the seat empty.
// The filter object must outlive the seat (make the seat its member). UI thread only.
class WindowEventFilterSeat
{
public:
    explicit WindowEventFilterSeat(QObject *filter) : m_filter(filter) {}
    ~WindowEventFilterSeat() { watch(nullptr); }
    WindowEventFilterSeat(const WindowEventFilterSeat &) = delete;
    WindowEventFilterSeat &operator=(const WindowEventFilterSeat &) = delete;

    void watch(QQuickWindow *window)
    {
        if (m_window == window)
            return;
        if (m_window)
            m_window->removeEventFilter(m_filter);
        m_window = window;
        if (m_window)
            m_window->installEventFilter(m_filter);
    }

    QQuickWindow *window() const { return m_window; }

private:
    QObject *m_filter;
    QPointer<QQuickWindow> m_window;
};

} // namespace zv
