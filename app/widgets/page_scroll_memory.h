#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

class NavRoute;

// Remembers how far a flickable is scrolled under a key in its page's memory, and restores it
// when the flickable is made again, so a page rebuilt on its route (a tab shown again) shows
// its lists where they were left:
//
//     ListView { id: list; PageScrollMemory { target: list; key: "belt-" + title } }
//
// The memory belongs to the route of the root navigator that holds the target and goes with
// it; a flickable outside any route remembers nothing. The offset is counted from the list's
// start along `orientation`. UI thread only.
class PageScrollMemory : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged FINAL)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged FINAL)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged FINAL)

public:
    explicit PageScrollMemory(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void targetChanged();
    void keyChanged();
    void orientationChanged();

private Q_SLOTS:
    void save();

private:
    void restore();
    NavRoute *routeNow();

    QPointer<QQuickItem> m_target;
    QPointer<NavRoute> m_route;
    QString m_key;
    Qt::Orientation m_orientation = Qt::Horizontal;
    QMetaObject::Connection m_saving;
    bool m_restored = false;
};

} // namespace zv
