/*
 * Runs a rebuild function as a container effect and keeps the Ref of its latest run, through which
 * watches are recorded.
 */
#include "core/reactive/view_ref.h"

#include <stdexcept>

namespace zv {

ViewRef::ViewRef(ProviderContainer &container) : m_container(&container) {}

ViewRef::~ViewRef()
{
    m_subscriptions.clear();
    // The effect captures this, so it must not outlive the ViewRef.
    if (m_container && !m_container->isDisposed())
        m_container->engine().disposeEffect(m_effect);
}

void ViewRef::bind(std::function<void()> rebuild)
{
    auto &engine = container().engine();
    engine.disposeEffect(m_effect);
    // Until the new effect first runs, watch() throws logic_error instead of using the superseded
    // Ref.
    m_ref.reset();
    m_rebuild = std::move(rebuild);
    m_effect = engine.createEffect([this](Ref &ref) {
        // Stored before the rebuild, whose watch() calls go through m_ref.
        m_ref = ref;
        if (m_rebuild)
            m_rebuild();
    });
}

ProviderContainer &ViewRef::container() const
{
    if (!m_container || m_container->isDisposed())
        throw HolderDisposedError("container disposed");
    return *m_container;
}

const Ref &ViewRef::current() const
{
    if (!m_ref)
        throw std::logic_error("ViewRef::watch before bind()");
    return *m_ref;
}

} // namespace zv
