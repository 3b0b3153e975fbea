/*
 * Keeps the mode and lock state of a settings page in step with the current profile and runs its
 * two PIN flows as coroutines. rebuild writes the shared state (mode, unlocked, profile id) and
 * both flows read it, so they do nothing before the page is attached or for a profile that is not
 * a grown-up. The activate calls go through start, which lets a flow run on its own and catches
 * what it throws. After each wait a flow checks that the page is still there before it goes on.
 */
#include "features/settings/parental_section_controller.h"

#include "core/async/ready_latch.h"
#include "core/error_reporting/capture_silent.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/profile_repository.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "widgets/pin_prompt.h"

namespace zv {

// One round of the new-PIN dialog, owned jointly by the controller and the waiting coroutine, so
// it stays valid whichever lets go first. pin stays none when the dialog is cancelled or the page
// goes away.
struct PendingPin
{
    ReadyLatch answered;
    std::optional<QString> pin;
};

namespace {

QString parentalText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

bool fourDigits(const QString &pin)
{
    // Only ASCII digits count, so digits of other scripts are refused. The length test is needed
    // as well: all_of is true for an empty string.
    return pin.size() == 4 && std::all_of(pin.cbegin(), pin.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString newPinProblem(const QString &first, const QString &second)
{
    if (!fourDigits(first))
        return parentalText("enter_4_digits");
    // The second entry needs no digit test of its own, since it must equal a first one that
    // passed. "12a4" is reported as not four digits whatever follows it, "1234" with "1243" as not
    // matching.
    if (first != second)
        return parentalText("pins_do_not_match");
    return {};
}

ParentalSectionController::ParentalSectionController(QObject *parent)
    : ContainerBoundController(parent), m_defaultPin(ProfileRepository::defaultPin())
{
    m_newPinDialog = [this] { return askNewPinInView(); };
}

ParentalSectionController::~ParentalSectionController()
{
    // A dialog still open answers nothing to a page that is gone.
    if (m_pendingPin)
        m_pendingPin->answered.open();
}

QString ParentalSectionController::description() const
{
    QString out = parentalText("parental_adult_description");
    if (m_defaultPin && !m_defaultPin->isEmpty())
        out += QLatin1Char(' ') + fillPlaceholder(parentalText("parental_default_pin_note"), QStringLiteral("{pin}"), *m_defaultPin);
    return out;
}

QString ParentalSectionController::changePinSubtitle() const
{
    QString out = parentalText("change_pin_subtitle");
    if (m_defaultPin && !m_defaultPin->isEmpty())
        out += QLatin1Char(' ') + fillPlaceholder(parentalText("change_pin_default_note"), QStringLiteral("{pin}"), *m_defaultPin);
    return out;
}

void ParentalSectionController::onAttached(ProviderContainer &container)
{
    // Must exist before bind, because rebuild reads both providers through it.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void ParentalSectionController::rebuild()
{
    const auto profile = m_ref->watch(currentProfileProvider);
    const AdultVisibility visibility = m_ref->watch(adultVisibilityProvider);
    const auto *current = profile.valueOrNull();
    Mode mode = Mode::NoProfile;
    QString id;
    // The pointer is null while there is no value, the optional empty when there is no profile;
    // both leave NoProfile and an empty id.
    if (current && *current) {
        id = (*current)->id;
        mode = (*current)->isKid ? Mode::Kid : Mode::GrownUp;
    }
    const bool unlocked = mode == Mode::GrownUp && visibility == AdultVisibility::visible;
    // The id counts too: a switch between two grown-up profiles with the same lock state still
    // emits changed.
    if (mode == m_mode && unlocked == m_unlocked && id == m_profileId)
        return;
    m_mode = mode;
    m_unlocked = unlocked;
    m_profileId = id;
    Q_EMIT changed();
}

QCoro::Task<void> ParentalSectionController::toggleUnlock()
{
    const auto alive = m_life.check();
    ProviderContainer *ref = container();
    if (!ref || m_mode != Mode::GrownUp)
        co_return;
    // Locking again asks for no PIN; only the way to unlocked does.
    if (m_unlocked) {
        lockAdult(*ref);
        Q_EMIT notice(parentalText("adult_relocked"));
        co_return;
    }
    auto asking = showPinPrompt(this, *ref, m_profileId, parentalText("enter_pin_unlock_adult"));
    const bool passed = co_await std::move(asking);
    // The order matters: ref is a plain pointer and is read only after alive has held.
    if (!passed || !alive || ref->isDisposed())
        co_return;
    // m_unlocked is not set here; rebuild derives it from adultVisibilityProvider.
    markAdultUnlocked(*ref);
    Q_EMIT notice(parentalText("adult_unlocked_session"));
}

QCoro::Task<void> ParentalSectionController::changePin()
{
    const auto alive = m_life.check();
    ProviderContainer *ref = container();
    if (!ref || m_mode != Mode::GrownUp)
        co_return;
    // Copied because rebuild may replace m_profileId while the dialogs are open; the new PIN must
    // go to the profile whose current PIN was entered.
    const QString profileId = m_profileId;
    auto asking = showPinPrompt(this, *ref, profileId, parentalText("enter_current_pin"));
    const bool passed = co_await std::move(asking);
    if (!passed || !alive || ref->isDisposed())
        co_return;
    auto dialog = m_newPinDialog();
    const std::optional<QString> pin = co_await std::move(dialog);
    // The dialog checks the two entries; a bad one never reaches the store.
    if (!pin || !fourDigits(*pin) || !alive || ref->isDisposed())
        co_return;
    auto storing = ref->read(profileRepositoryProvider)->setPin(profileId, *pin);
    co_await std::move(storing);
    if (alive)
        Q_EMIT notice(parentalText("pin_changed"));
}

QCoro::Task<std::optional<QString>> ParentalSectionController::askNewPinInView()
{
    auto pending = std::make_shared<PendingPin>();
    // Stored before the signal, since a directly connected view may answer while it is still being
    // emitted.
    m_pendingPin = pending;
    Q_EMIT newPinRequested();
    co_await pending->answered.wait();
    co_return pending->pin;
}

void ParentalSectionController::answerNewPin(const QString &pin)
{
    // Taking the record out leaves the member null, so a second answer to the same dialog does
    // nothing.
    const std::shared_ptr<PendingPin> pending = std::move(m_pendingPin);
    if (!pending)
        return;
    if (!pin.isEmpty())
        pending->pin = pin;
    // Opened last: the waiting coroutine reads pin as soon as it resumes.
    pending->answered.open();
}

void ParentalSectionController::activateUnlock()
{
    start(toggleUnlock());
}

void ParentalSectionController::activateChangePin()
{
    start(changePin());
}

void ParentalSectionController::start(QCoro::Task<void> task)
{
    // The lambda captures nothing and takes the task as a parameter, which lives in the coroutine
    // frame; a capture would be gone once start returns.
    [](QCoro::Task<void> work) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            // A failed PIN store keeps the old PIN valid; the page says nothing.
            captureSilent(std::current_exception(), {}, QStringLiteral("parental controls"));
        }
    }(std::move(task));
}

} // namespace zv
