#pragma once

namespace zv::test {

// Registers the QML singleton CastNavProbe (module ZelvoViewTest): the top bar's cast state
// over a container of its own, whose Cast service the test announces a receiver on.
void registerCastNavProbe();

} // namespace zv::test
