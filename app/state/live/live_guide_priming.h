#pragma once

#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QList>

#include <chrono>

namespace zv {

class ProviderContainer;

// Before a guide shows channels: asks the active playlist's XMLTV import to refresh (not
// waited for, failures ignored) and fills the channels' guides from the maker's pooled guide,
// asked in list order. Answers how many channels were filled; 0 for an empty list, without a
// content repository, when the device registration does not come within
// guidePrimingLinkWait, and on any failure. Never throws. UI thread only.
QCoro::Task<int> primeGuide(ProviderContainer &reader, QList<LiveChannel> channels);

inline constexpr std::chrono::seconds guidePrimingLinkWait{10};

// The rows of [start, end) from the focused row outward: focus, focus + 1, focus - 1, … so
// that a capped fill covers the rows on screen first.
QList<int> livePrimingOrder(int focus, int start, int end);

} // namespace zv
