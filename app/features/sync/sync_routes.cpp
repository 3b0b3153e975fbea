#include "features/sync/sync_routes.h"

namespace zv {

QUrl linkedDevicesScreenUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/LinkedDevicesScreen.qml"));
}

} // namespace zv
