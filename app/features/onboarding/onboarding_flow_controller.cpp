/*
 * Moves the first run from the playlist step to the personalise step and keeps the gate flag in
 * line with it. A save raises the flag; personaliseDone or the check queued by saveEnded lowers
 * it.
 */
#include "features/onboarding/onboarding_flow_controller.h"

#include <QTimer>

namespace zv {

OnboardingFlowController::OnboardingFlowController(QObject *parent) : QObject(parent) {}

OnboardingFlowController::~OnboardingFlowController() = default;

void OnboardingFlowController::saveStarted()
{
    m_saving = true;
    setHoldsGate(true);
}

void OnboardingFlowController::saveEnded()
{
    // Must fall before the queued check runs, as that check keeps the gate held while it is true.
    m_saving = false;
    // The form may tell that its run ended before it tells that the step is done.
    QTimer::singleShot(0, this, [this] {
        if (!m_saving && m_step != Step::Personalise)
            setHoldsGate(false);
    });
}

void OnboardingFlowController::playlistAdded()
{
    if (m_step == Step::Personalise)
        return;
    m_step = Step::Personalise;
    Q_EMIT stepChanged();
}

void OnboardingFlowController::personaliseDone()
{
    setHoldsGate(false);
}

void OnboardingFlowController::setHoldsGate(bool holds)
{
    if (m_holdsGate == holds)
        return;
    m_holdsGate = holds;
    Q_EMIT holdsGateChanged();
}

} // namespace zv
