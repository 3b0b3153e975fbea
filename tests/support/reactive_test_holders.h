#pragma once

class QQmlEngine;

namespace zv::test {

// Gives a QML test engine a provider container with a few holders to watch, and the QML
// singleton ReactiveProbe (module ZelvoViewTest) to drive and observe them.
void installReactiveTestHolders(QQmlEngine &engine);

} // namespace zv::test
