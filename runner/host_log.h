#pragma once

#include <QLoggingCategory>

namespace zv::host {

// The host program's log lines; journald keeps them with the program's standard error.
Q_DECLARE_LOGGING_CATEGORY(zvHost)

} // namespace zv::host
