#pragma once

#include "core/reactive/provider.h"

#include <QString>

#include <optional>

namespace zv {

// What other features open of the shell: a tab and the top bar's focus. UI thread only.

// Any screen asks the navigation shell for a tab (0 Home, 1 Live, 2 Movies, 3 Series, 4 Radio,
// 5 Hub, 6 Search) by setting it; the shell empties it at once and switches after the next
// frame, unless the tab is shut.
extern const SettableProvider<std::optional<int>> requestShellTabProvider;
// Any change puts the focus on the top bar's current tab after the next frame; writers add one.
extern const SettableProvider<int> requestNavFocusProvider;

} // namespace zv
