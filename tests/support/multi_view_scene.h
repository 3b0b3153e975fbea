#pragma once

namespace zv::test {

// Registers the QML singleton MultiViewScene (module ZelvoViewTest): each setUp gives the engine
// a container whose player engines are fake ones on a fake clock and whose second-channel
// picker answers what the test queued; the screens made after it use it.
void registerMultiViewScene();

} // namespace zv::test
