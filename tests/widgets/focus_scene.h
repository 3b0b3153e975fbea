/*
 * Opens a window, waits until it is active and builds plain items in it for tests that move the
 * focus. Items belong to their parent, or to the window's root item if none is given, so the raw
 * pointers handed out end with that parent or with the scene.
 */
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace zv::test {

// A shown 800 × 600 window whose items are placed by hand, for the focus searches.
class FocusScene
{
public:
    FocusScene()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        m_window->show();
        m_window->requestActivate();
        // The wait can time out, and a constructor cannot use a fatal assertion, so callers have
        // to check isActive() first.
        m_active = QTest::qWaitForWindowActive(m_window.get());
    }

    bool isActive() const { return m_active; }
    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *root() const { return m_window->contentItem(); }

    // A keyboard-focusable item at `rect` (relative to its parent).
    QQuickItem *target(const QRectF &rect, QQuickItem *parent = nullptr) { return item(rect, parent, true, false); }
    QQuickItem *scope(const QRectF &rect, QQuickItem *parent = nullptr) { return item(rect, parent, false, true); }

    QQuickItem *item(const QRectF &rect, QQuickItem *parent, bool focusable, bool isScope)
    {
        auto *it = new QQuickItem(parent ? parent : root());
        it->setPosition(rect.topLeft());
        it->setSize(rect.size());
        // What makes an item a candidate for the focus searches; scopes and plain holders leave it
        // off.
        it->setActiveFocusOnTab(focusable);
        it->setFlag(QQuickItem::ItemIsFocusScope, isScope);
        return it;
    }

    QQuickItem *focused() const { return m_window->activeFocusItem(); }

private:
    std::unique_ptr<QQuickWindow> m_window;
    bool m_active = false;
};

} // namespace zv::test
