#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

// What BeltTextAction.qml does when pressed: nothing while busy; otherwise it asks for the
// action (tap) and, one turn later, gives the focus back to its own node if that node is still
// in a window, since the rail may have been rebuilt under it. UI thread only.
class BeltTextActionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QQuickItem *node READ node WRITE setNode NOTIFY nodeChanged FINAL)

public:
    explicit BeltTextActionState(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    QQuickItem *node() const { return m_node; }
    void setNode(QQuickItem *node);

    Q_INVOKABLE void press();

Q_SIGNALS:
    void tap();
    void busyChanged();
    void nodeChanged();

private:
    bool m_busy = false;
    QPointer<QQuickItem> m_node;
};

} // namespace zv
