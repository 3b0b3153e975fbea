#pragma once

namespace zv {

// Start-up: the item actions' adult hooks answer with the real adult rules.
void installParentalContentActionHooks();
// Start-up: the parental holders that views watch by name.
void registerParentalQmlHolders();

} // namespace zv
