/*
 * Stores one link per QML engine in a dynamic property of that engine, so C++ code and QML objects
 * reach the same container pointer and change signal.
 */
#include "core/reactive/qml_container_link.h"

#include "core/reactive/provider_container.h"

#include <QQmlEngine>

namespace zv {

namespace {
constexpr char kLinkProperty[] = "_zv_container_link";
}

QmlContainerLink::QmlContainerLink(QQmlEngine *engine) : QObject(engine) {}

QmlContainerLink &QmlContainerLink::of(QQmlEngine &engine)
{
    // An unset property gives an invalid QVariant, so the cast yields null and the first call
    // creates the link.
    auto *link = qobject_cast<QmlContainerLink *>(engine.property(kLinkProperty).value<QObject *>());
    if (!link) {
        link = new QmlContainerLink(&engine);
        engine.setProperty(kLinkProperty, QVariant::fromValue<QObject *>(link));
    }
    return *link;
}

void QmlContainerLink::attach(QQmlEngine &engine, ProviderContainer *container)
{
    auto &link = of(engine);
    // Attaching the same container again stays silent, so watchers do not resubscribe for nothing.
    if (link.m_container == container)
        return;
    link.m_container = container;
    Q_EMIT link.containerChanged();
}

ProviderContainer *QmlContainerLink::containerOf(const QObject *qmlObject)
{
    QQmlEngine *engine = qmlEngine(qmlObject);
    return engine ? of(*engine).container() : nullptr;
}

} // namespace zv
