#pragma once

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider.h"

namespace zv {

// The interface text scale ("ui_scale"), always within 0.8..1.2.
class UiScaleNotifier : public Notifier<double>
{
public:
    static constexpr double kDefault = 0.9;
    static constexpr double kMin = 0.8;
    static constexpr double kMax = 1.2;

    explicit UiScaleNotifier(PreferencesStore &prefs);

    // Clamped; written only when the clamped value differs from the state.
    void set(double scale);

private:
    PreferencesStore &m_prefs;
};

inline const auto uiScaleProvider = NotifierProvider<UiScaleNotifier>(
    [](Ref &) { return std::make_unique<UiScaleNotifier>(PreferencesStore::instance()); });

} // namespace zv
