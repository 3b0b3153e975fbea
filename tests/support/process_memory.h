#pragma once

#include <QtGlobal>

namespace zv::test {

// This process's resident set and its peak so far, in bytes, from /proc/self/status; 0 when
// it cannot be read.
qint64 residentBytes();
qint64 peakResidentBytes();

} // namespace zv::test
