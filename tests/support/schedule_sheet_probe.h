#pragma once

namespace zv::test {

// Registers the QML singleton ScheduleSheetProbe (module ZelvoViewTest): it makes schedule
// sheet controllers over an in-memory recorder on a fake clock for Qt Quick tests, can hold
// the recorder's bookings until released, and keeps the snack texts shown.
void registerScheduleSheetProbe();

} // namespace zv::test
