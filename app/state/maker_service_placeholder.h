#pragma once

#include <QCoroTask>

#include <chrono>

namespace zv {

class Clock;
class ProviderContainer;

// Pulls the other devices' history afresh and waits for it at most `limit`; a time-out or a
// failure is not reported.
QCoro::Task<void> refreshCrossDeviceHistoryNow(ProviderContainer &ref, Clock &clock,
                                               std::chrono::milliseconds limit = std::chrono::seconds(2));

} // namespace zv
