/*
 * Defines the shell's two request holders: the tab request starts empty, the focus counter at 0.
 */
#include "features/shell/shell_routes.h"

namespace zv {

const SettableProvider<std::optional<int>> requestShellTabProvider =
    SettableProvider<std::optional<int>>(std::optional<int>()).named("requestShellTabProvider");
const SettableProvider<int> requestNavFocusProvider = SettableProvider<int>(0).named("requestNavFocusProvider");

} // namespace zv
