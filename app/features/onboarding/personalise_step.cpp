/*
 * Picks one profile from the watched list and publishes its id for the step's view. Attaching
 * binds rebuild to the container; a rebuild derives the loading flag and the id, and signals only
 * when one of them differs.
 */
#include "features/onboarding/personalise_step.h"

#include "core/reactive/view_ref.h"
#include "state/state_spine.h"

#include <QTimer>

namespace zv {

PersonaliseStepController::PersonaliseStepController(QObject *parent) : ContainerBoundController(parent) {}

PersonaliseStepController::~PersonaliseStepController() = default;

std::optional<QString> PersonaliseStepController::chooseProfile(const QList<Profile> &profiles)
{
    for (const Profile &p : profiles)
        if (p.id == kMainProfileId)
            return p.id;
    if (profiles.isEmpty())
        return std::nullopt;
    return profiles.first().id;
}

void PersonaliseStepController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void PersonaliseStepController::rebuild()
{
    const auto profiles = m_ref->watch(profilesProvider);
    // A list that cannot be read has nothing to offer either.
    const bool loading = profiles.isLoading() && !profiles.hasValue() && !profiles.hasError();
    // Stays empty after an error, even when an older list is still at hand.
    QString chosen;
    if (profiles.hasValue() && !profiles.hasError())
        chosen = chooseProfile(*profiles.valueOrNull()).value_or(QString());
    if (loading != m_loading || chosen != m_profileId) {
        m_loading = loading;
        m_profileId = chosen;
        Q_EMIT changed();
    }
    if (!m_loading && m_profileId.isEmpty() && !m_doneScheduled) {
        m_doneScheduled = true;
        // With `this` as the timer's context the call is dropped if the controller is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { Q_EMIT done(); });
    }
}

} // namespace zv
