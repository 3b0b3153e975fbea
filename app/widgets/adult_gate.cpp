/*
 * Decides whether an adult item may open, asking for a PIN only when the item, the current
 * visibility and the profile leave it undecided. The unlock is recorded after the PIN is verified
 * and the same profile is found still current.
 */
#include "widgets/adult_gate.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "widgets/pin_prompt.h"

#include <QPointer>

namespace zv {

QCoro::Task<bool> passAdultGate(QObject *context, ProviderContainer &container, bool needed)
{
    if (!needed || container.read(adultVisibilityProvider) == AdultVisibility::visible)
        co_return true;
    const AsyncValue<std::optional<Profile>> current = container.read(currentProfileProvider);
    const auto *profile = current.valueOrNull();
    // Rules out two absences, no value at all and a value holding no profile, before the kid check
    // reads it.
    if (!profile || !*profile || (*profile)->isKid)
        co_return false;
    const QString profileId = (*profile)->id;
    // The container may be destroyed while the prompt is up; the guarded pointer then turns null,
    // so code after the await must use it and not the reference.
    QPointer<ProviderContainer> scope(&container);
    const QString title = AppStrings::translate(LocaleController::instance().language(), QStringLiteral("enter_pin_adult"));
    auto asking = showPinPrompt(context, container, profileId, title);
    const bool verified = co_await std::move(asking);
    // The unlock is the asking profile's: a switch while the sheet was up unlocks nothing.
    if (!verified || !scope || scope->isDisposed() || currentProfileIdOf(scope->read(currentProfileProvider)) != profileId)
        co_return false;
    markAdultUnlocked(*scope);
    co_return true;
}

} // namespace zv
