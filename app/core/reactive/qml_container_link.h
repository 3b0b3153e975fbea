#pragma once

#include <QObject>
#include <QPointer>

class QQmlEngine;

namespace zv {

class ProviderContainer;

// Which container the QML side of one engine uses: Watch elements and QML-created controllers
// find it here. Lives as a child of the engine. After a soft restart, attach the new container
// and every Watch subscribes again.
class QmlContainerLink : public QObject
{
    Q_OBJECT
public:
    static void attach(QQmlEngine &engine, ProviderContainer *container);
    static QmlContainerLink &of(QQmlEngine &engine);
    // The container of the engine that created `qmlObject`, or nullptr.
    static ProviderContainer *containerOf(const QObject *qmlObject);

    ProviderContainer *container() const { return m_container; }

Q_SIGNALS:
    void containerChanged();

private:
    explicit QmlContainerLink(QQmlEngine *engine);

    QPointer<ProviderContainer> m_container;
};

} // namespace zv
