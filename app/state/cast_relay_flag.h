#pragma once

#include "core/reactive/provider.h"
#include "state/preference_switches.h"

namespace zv {

// Live TV re-served as HLS to a Chromecast ("cast_relay_enabled", off when absent).
using CastRelayFlagNotifier = BoolPrefNotifier;
extern const NotifierProvider<CastRelayFlagNotifier> castRelayEnabledProvider;

} // namespace zv
