/*
 * Answers each update check with a default UpdateInfo: not available, no version.
 */
#include "state/update_check_placeholder.h"

namespace zv {

const AsyncProvider<UpdateInfo> updateCheckProvider =
    AsyncProvider<UpdateInfo>([](Ref) -> QCoro::Task<UpdateInfo> { co_return UpdateInfo(); }).named("updateCheckProvider");

} // namespace zv
