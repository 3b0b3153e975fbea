#pragma once

#include <QUrl>

namespace zv {

// The cross-device sync as the other features reach it.

// The "Link another device" page (LinkedDevicesScreen), pushed with no properties.
QUrl linkedDevicesScreenUrl();

} // namespace zv
