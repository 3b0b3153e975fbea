#pragma once

namespace zv::test {

// Registers the QML singleton SecondChannelProbe (module ZelvoViewTest): it makes the channel
// sheet's controller over channels and categories given as "id|name|category" and "id|name".
void registerSecondChannelProbe();

} // namespace zv::test
