#pragma once

namespace zv {

class Navigator;
class NavRoute;

// What other features open of My List.

// Pushes the My List page on `navigator` (the root navigator when null); null when there is
// none to push on. The shell's My List action calls it.
NavRoute *openWatchlistScreen(Navigator *navigator = nullptr);

} // namespace zv
