#pragma once

#include "state/heartbeat.h"

#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zv {

// The root chain's heartbeat host. A close order from the maker's service ends this run's adult
// unlock first, then asks for the cancellable quit, so the recordings question still comes.
class RootHeartbeatHost : public zv::HeartbeatHost
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HeartbeatHostState)

public:
    explicit RootHeartbeatHost(QObject *parent = nullptr);

    // What asks for the quit; exitApp() unless replaced.
    void setExitAction(std::function<void()> exit);

private:
    std::function<void()> m_exit;
};

} // namespace zv
