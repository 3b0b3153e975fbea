#pragma once

#include <QCoroTask>

namespace zv {

// Free bytes of the internal storage, or -1 when unknown. On this platform the recording
// scheduler does not measure it, so the answer is always -1.
QCoro::Task<qint64> internalFreeBytes();

} // namespace zv
