#pragma once

#include <QQuickItem>

class QKeyEvent;

namespace zv {

// The behaviour under ZelvoFocusable: one item that remote, keyboard and mouse select and
// activate alike. Enter, numeric-keypad Enter and Space emit tap; the context-menu key and
// Shift+F10 emit more, but only when something handles more (hasMore), so a wrapper without a
// more action lets those keys pass on. Gaining the focus tells focusChange first, then turns
// `focused` on, then scrolls the item into view with an 18 px margin. The drawing (ring, hover
// fill, glow, zoom) lives in the QML file. UI thread only.
class FocusableItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool focused READ focused NOTIFY focusedChanged FINAL)
    Q_PROPERTY(bool autofocus READ autofocus WRITE setAutofocus NOTIFY autofocusChanged FINAL)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged FINAL)

public:
    static constexpr double kRevealMargin = 18;
    static constexpr int kRevealMs = 200;

    explicit FocusableItem(QQuickItem *parent = nullptr);

    bool focused() const { return m_focused; }
    bool autofocus() const { return m_autofocus; }
    void setAutofocus(bool autofocus);
    bool hasMore() const { return m_hasMore; }

    // For pointer input from the QML side: a primary click or tap, a long press or secondary
    // click. Neither moves the focus.
    Q_INVOKABLE void activate();
    Q_INVOKABLE void requestMore();
    // Scrolls it into view as gaining the focus does, for an item that got the focus before its
    // place was final (a positioner places its items only when it is next polished).
    Q_INVOKABLE void reveal();

Q_SIGNALS:
    void tap();
    void more();
    void focusChange(bool focused);
    void focusedChanged();
    void autofocusChanged();
    void hasMoreChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void updateHasMore();
    void tryAutofocus();
    void setHighlight(bool on);

    bool m_focused = false;
    bool m_autofocus = false;
    bool m_autofocusTried = false;
    bool m_hasMore = false;
};

} // namespace zv
