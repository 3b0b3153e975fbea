/*
 * Holds the text scale as observable state and mirrors changes into the preferences, passing
 * stored and requested values through one clamp.
 */
#include "core/shell/ui_scale_notifier.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

const QString kScaleKey = QStringLiteral("ui_scale");

double clamped(double scale)
{
    // NaN passes through std::clamp and would leave the range.
    if (std::isnan(scale))
        return UiScaleNotifier::kDefault;
    return std::clamp(scale, UiScaleNotifier::kMin, UiScaleNotifier::kMax);
}

} // namespace

UiScaleNotifier::UiScaleNotifier(PreferencesStore &prefs)
    : Notifier(clamped(prefs.getDouble(kScaleKey).value_or(kDefault)))
    , m_prefs(prefs)
{
}

void UiScaleNotifier::set(double scale)
{
    const double next = clamped(scale);
    // Compared after clamping: at 1.2, a request for 1.5 becomes 1.2 and writes nothing.
    if (next == state())
        return;
    setState(next);
    m_prefs.setDouble(kScaleKey, next);
}

} // namespace zv
