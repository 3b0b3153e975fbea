#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// Keeps what `keep` watches alive for as long as it lives, so a provider that works on its own
// (a sweep, a watchdog) runs for the whole process; the root view holds one of each.
class ProviderKeeper : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    ~ProviderKeeper() override;

protected:
    using Keep = void (*)(ViewRef &ref);
    ProviderKeeper(Keep keep, QObject *parent);

private:
    void onAttached(ProviderContainer &container) override;

    Keep m_keep;
    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
