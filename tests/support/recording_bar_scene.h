#pragma once

namespace zv::test {

// Registers the QML singleton RecordingBarScene (module ZelvoViewTest): each setUp gives the
// engine a world of its own over the real recorder on a temporary folder, the real relay and
// paced stand-in channels on loopback, on a fake clock held near the wall time; the bars made
// after it use it.
void registerRecordingBarScene();

} // namespace zv::test
