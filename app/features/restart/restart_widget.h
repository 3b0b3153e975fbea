#pragma once

#include "core/async/life_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace zv {

class RestartWidget;

// What `RestartWidget.restart(item)` reaches from any QML file.
class RestartWidgetAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit RestartWidgetAttached(QObject *attachee) : QObject(attachee) {}

    // Restarts the RestartWidget above `from` (the attachee when null); false when there is none.
    Q_INVOKABLE bool restart(QObject *from = nullptr) const;
};

// The outermost element of the root view. It builds its `content` and can throw the whole
// built subtree away together with the state container, and build both anew without ending
// the process: a soft restart. Process-wide values (palette, device tier, crash journal, quit
// sequence, window state) live outside it and are not touched.
//
// A restart pops `navigator` to its first route at once (dialogs and pages close), then, on
// the next event-loop turn: destroys the old subtree, disposes the old container and attaches
// a new one with the same overrides (restartAppContainer), and builds `content` again under a
// new `key`, so the root gate's start-up work runs once more.
class RestartWidget : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(RestartWidgetAttached)
    Q_PROPERTY(QQmlComponent *content READ content WRITE setContent NOTIFY contentChanged FINAL)
    Q_PROPERTY(QObject *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged FINAL)
    Q_PROPERTY(QQuickItem *contentItem READ contentItem NOTIFY contentItemChanged FINAL)
    Q_PROPERTY(int key READ key NOTIFY keyChanged FINAL)
    Q_PROPERTY(bool restarting READ restarting NOTIFY restartingChanged FINAL)

public:
    explicit RestartWidget(QQuickItem *parent = nullptr);
    ~RestartWidget() override;

    static RestartWidgetAttached *qmlAttachedProperties(QObject *attachee);

    // The nearest RestartWidget holding `from` (visually, else through object parents, so a
    // popup's content finds the widget of the item that declared it); null when none does.
    static RestartWidget *findAbove(QObject *from);
    // Restarts the widget above `from`; nothing (and false) when there is none.
    static bool restart(QObject *from);

    QQmlComponent *content() const { return m_content; }
    void setContent(QQmlComponent *content);
    QObject *navigator() const { return m_navigator; }
    void setNavigator(QObject *navigator);
    QQuickItem *contentItem() const { return m_contentItem; }
    int key() const { return m_key; }
    bool restarting() const { return m_restarting; }

    // A restart asked for while one runs joins it.
    Q_INVOKABLE void restartNow();

Q_SIGNALS:
    void contentChanged();
    void navigatorChanged();
    void contentItemChanged();
    void keyChanged();
    void restartingChanged();
    // The new subtree stands, over the new container.
    void restarted();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QCoro::Task<void> rebuild();
    void build();
    void destroyContent();

    QPointer<QQmlComponent> m_content;
    QPointer<QObject> m_navigator;
    QPointer<QQuickItem> m_contentItem;
    int m_key = 0;
    bool m_restarting = false;
    LifeGuard m_life;
};

} // namespace zv
