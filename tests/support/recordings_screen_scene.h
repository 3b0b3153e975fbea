#pragma once

namespace zv::test {

// Registers the QML singleton RecordingsScene (module ZelvoViewTest): a recordings world for
// the recordings screen's Qt Quick tests. Each setUp gives the engine a container of its own
// over a real recorder and library on a temporary folder, a fake clock, the disk's free bytes
// as the test sets them, and the in-memory recorder for bookings and record-nows.
void registerRecordingsScreenScene();

} // namespace zv::test
