#pragma once

#include <QString>

#include <chrono>

namespace zv {

// A programme position as the skip overlay shows it: "MM:SS" under an hour, "H:MM:SS" from
// an hour on (hours unpadded). Below zero reads as zero.
QString catchupClockText(std::chrono::microseconds position);

} // namespace zv
