#include "features/root/root_heartbeat_host.h"

#include "core/shell/desktop_exit.h"
#include "state/parental/adult_filter.h"

namespace zv {

RootHeartbeatHost::RootHeartbeatHost(QObject *parent) : HeartbeatHost(parent), m_exit([] { exitApp(); })
{
    setCloseApp([this](ProviderContainer &container) {
        lockAdult(container);
        m_exit();
    });
}

void RootHeartbeatHost::setExitAction(std::function<void()> exit)
{
    m_exit = std::move(exit);
}

} // namespace zv
