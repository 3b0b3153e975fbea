/*
 * Defines the zvHost logging category, which leaves debug messages off by default.
 */
#include "runner/host_log.h"

namespace zv::host {

Q_LOGGING_CATEGORY(zvHost, "zv.host", QtInfoMsg)

} // namespace zv::host
