/*
 * Returns the build's version macros, which must expand to string literals.
 */
#include "core/app_info.h"

namespace zv {

QString AppInfo::version() { return QStringLiteral(ZV_VERSION); }
QString AppInfo::buildNumber() { return QStringLiteral(ZV_BUILD_NUMBER); }

} // namespace zv
