/*
 * Ties a stored boolean preference to a provider; because the store is watched and not merely
 * read, a replaced store leads to a fresh notifier.
 */
#include "state/cast_relay_flag.h"

#include "core/reactive/ref.h"
#include "state/state_spine.h"

namespace zv {

const NotifierProvider<CastRelayFlagNotifier> castRelayEnabledProvider =
    NotifierProvider<CastRelayFlagNotifier>([](Ref &ref) {
        return std::make_unique<CastRelayFlagNotifier>(*ref.watch(preferencesStoreProvider), QStringLiteral("cast_relay_enabled"),
                                                       false);
    }).named("castRelayEnabledProvider");

} // namespace zv
