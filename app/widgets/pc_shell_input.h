#pragma once

#include "widgets/window_event_filter_seat.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;
class QMouseEvent;

namespace zv {

// Wraps a route (the root navigator) and gives the desktop the inputs a remote would provide:
//
//     PcShellInput {
//         navigator: stack            // depth > 1 means it can pop; maybePop() or pop() closes
//         StackView { id: stack; anchors.fill: parent }
//     }
//
// The fullscreen keys (F11, Ctrl+Super+F) are taken before any focused item sees them, so a
// text field never gets the F. Back (Escape, the Back key, the mouse back button) first leaves
// a text field of a page (in a sheet or dialog it closes that at once, through the navigator's
// dialogs), then on the only page leaves fullscreen, otherwise closes the top page. Back
// keys that nothing handled reach it too, also when no item inside holds the focus. The item
// itself never takes the focus. UI thread only.
class PcShellInput : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged FINAL)

public:
    // What a handler makes of one key event.
    enum class KeyAnswer { Ignore, Swallow, Act };
    Q_ENUM(KeyAnswer)

    explicit PcShellInput(QQuickItem *parent = nullptr);
    ~PcShellInput() override;

    QObject *navigator() const { return m_navigator; }
    void setNavigator(QObject *navigator);

    static bool isPcBackKey(int key);
    // F11, or F with both Control and Meta (Super) held; Alt and Shift do not matter.
    static bool isPcFullscreenKey(int key, bool alt, bool control, bool meta);
    static KeyAnswer fullscreenAnswer(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    static KeyAnswer backAnswer(QEvent::Type type, int key, bool autoRepeat);

    // The Back action for one source (a key's label, "mouse back").
    Q_INVOKABLE void back(const QString &source);

Q_SIGNALS:
    void navigatorChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool onBackKey(QKeyEvent *event);
    bool canPop() const;
    void pop();
    QCoro::Task<void> runBack(QString source);

    QPointer<QObject> m_navigator;
    WindowEventFilterSeat m_windowSeat{this};
};

} // namespace zv
