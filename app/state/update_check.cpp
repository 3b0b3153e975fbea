/*
 * Answers each update check with the same value: nothing available, and only the size filled in.
 */
#include "state/update_check.h"

namespace zv {

UpdateInfo noUpdateAvailable()
{
    UpdateInfo info;
    info.sizeBytes = 125'829'120;
    return info;
}

const AsyncProvider<UpdateInfo> updateCheckProvider =
    AsyncProvider<UpdateInfo>([](Ref) -> QCoro::Task<UpdateInfo> { co_return noUpdateAvailable(); }).named("updateCheckProvider");

} // namespace zv
