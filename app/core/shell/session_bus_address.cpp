/*
 * Reads the bus address from the environment on each call, so a changed variable is seen by the
 * next call; nothing is cached.
 */
#include "core/shell/session_bus_address.h"

#include <QFileInfo>

namespace zv {

QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // The socket must exist: a runtime directory without it yields an empty result.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

} // namespace zv
