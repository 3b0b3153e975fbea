/*
 * Binds a controller to a state container, by a direct attach or on QML completion; both ways run
 * onAttached.
 */
#include "core/reactive/container_bound_controller.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"

namespace zv {

ContainerBoundController::ContainerBoundController(QObject *parent) : QObject(parent) {}

ContainerBoundController::~ContainerBoundController() = default;

void ContainerBoundController::attach(ProviderContainer &container)
{
    m_container = &container;
    onAttached(container);
}

ProviderContainer *ContainerBoundController::container() const
{
    return m_container;
}

void ContainerBoundController::componentComplete()
{
    // Keeps an earlier attachment, so onAttached does not run twice; if no container is found, the
    // controller stays unattached.
    if (m_container)
        return;
    if (ProviderContainer *found = QmlContainerLink::containerOf(this))
        attach(*found);
}

} // namespace zv
