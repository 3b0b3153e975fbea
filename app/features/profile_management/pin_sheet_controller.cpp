/*
 * Takes a typed PIN through one check at a time and follows the profile's lock-out. verify()
 * filters out attempts that cannot run and starts check(), which asks the repository and records
 * the result with the shared PinLockoutNotifier. refreshLock() turns that record into m_locked,
 * the countdown and its message; it runs on record changes, on each tick and before a check.
 * close() ends it all and emits finished().
 */
#include "features/profile_management/pin_sheet_controller.h"

#include "core/async/clock_timer.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/profile_repository.h"
#include "state/state_spine.h"

#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPinSheet, "zv.parental.pin")

using namespace std::chrono_literals;

QString appText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// Only ASCII digits pass, so digits of other scripts are dropped too, and whatever follows the
// fourth is cut: "12a345" becomes "1234".
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar ch : text)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9') && digits.size() < PinSheetController::kPinLength)
            digits.append(ch);
    return digits;
}

// One key per grammatical number, as the other counted texts of the table.
QString attemptsLeftText(int left)
{
    if (left == 1)
        return appText("attempts_left_one");
    return fillPlaceholder(appText("attempts_left_many"), QStringLiteral("{n}"), QString::number(left));
}

} // namespace

PinSheetController::PinSheetController(QObject *parent) : ContainerBoundController(parent) {}

PinSheetController::~PinSheetController() = default;

void PinSheetController::setProfileId(const QString &profileId)
{
    if (m_profileId == profileId)
        return;
    m_profileId = profileId;
    Q_EMIT profileIdChanged();
    // Without m_ref the controller is not attached yet and there is no record to read. The message
    // is cleared first because it spoke of the former profile.
    if (m_ref) {
        setMessage(QString());
        refreshLock();
    }
}

void PinSheetController::setPin(const QString &pin)
{
    const QString digits = digitsOf(pin);
    if (m_pin == digits)
        return;
    m_pin = digits;
    Q_EMIT pinChanged();
}

void PinSheetController::onAttached(ProviderContainer &container)
{
    // Made before the watch is bound, since refreshLock() uses the countdown without a null check.
    m_countdown = std::make_unique<ClockTimer>(*container.read(parentalClockProvider));
    m_ref = std::make_unique<ViewRef>(container);
    // Every sheet of the profile shares one record: a lock taken in another follows here.
    m_ref->bind([this] {
        (void)m_ref->watch(pinLockoutProvider);
        refreshLock();
    });
}

PinLockoutNotifier *PinSheetController::lockout() const
{
    ProviderContainer *c = container();
    return c ? &c->read(pinLockoutProvider.notifier()) : nullptr;
}

void PinSheetController::refreshLock()
{
    PinLockoutNotifier *records = lockout();
    if (!records || m_closed)
        return;
    const bool wasLocked = m_locked;
    setLocked(records->stateFor(m_profileId).isLocked(records->clock().nowMs()));
    // The countdown's own tick also comes through here, so it is started only when it is not
    // running yet. The first message is set directly because the first tick comes a second later.
    if (m_locked && !m_countdown->isActive()) {
        showLockMessage();
        m_countdown->startPeriodic(1s, [this] {
            showLockMessage();
            refreshLock();
        });
    } else if (!m_locked && m_countdown->isActive()) {
        m_countdown->cancel();
    }
    // Only the step from locked to unlocked clears the message. A refresh while the profile was
    // not locked leaves texts such as the wrong-PIN one in place.
    if (wasLocked && !m_locked)
        setMessage(QString());
}

void PinSheetController::showLockMessage()
{
    PinLockoutNotifier *records = lockout();
    if (!records)
        return;
    const int seconds = records->stateFor(m_profileId).secondsRemaining(records->clock().nowMs());
    // The last second is not shown as "0s": the message goes and the field follows the lock.
    setMessage(seconds > 0 ? appText("too_many_attempts_try_again_in") + QLatin1Char(' ') + QString::number(seconds) + QStringLiteral("s.")
                           : QString());
}

void PinSheetController::verify()
{
    if (m_closed || !m_ref)
        return;
    // The lock is read afresh, as it can have run out or begun since the last tick. It is tested
    // before the length, so a short PIN does not replace the countdown text.
    refreshLock();
    if (m_locked || m_busy)
        return;
    if (m_pin.size() != kPinLength) {
        setMessage(appText("enter_4_digits"));
        return;
    }
    // Set before the task starts, so a second Enter during the check returns at the m_busy test
    // above.
    setBusy(true);
    setMessage(QString());
    detail::detachTask(check(m_pin), "PIN check");
}

// The PIN is taken by value because m_pin can change while the repository is working.
QCoro::Task<void> PinSheetController::check(QString pin)
{
    const LifeCheck alive = m_life.check();
    const std::shared_ptr<ProfileRepository> profiles = container()->read(profileRepositoryProvider);
    // Stays empty when the check itself failed, which is kept apart from a wrong PIN: it is
    // reported but not recorded as a failed attempt.
    std::optional<bool> verified;
    try {
        auto asking = profiles->verifyPin(m_profileId, pin);
        verified = co_await std::move(asking);
    } catch (const std::exception &error) {
        qCWarning(lcPinSheet) << "PIN check failed:" << error.what();
    } catch (...) {
        qCWarning(lcPinSheet) << "PIN check failed";
    }
    // The life check must come first: if the controller was destroyed during the wait, reading
    // m_closed or calling lockout() would touch freed memory.
    if (!alive || m_closed || !lockout())
        co_return;
    if (!verified) {
        setBusy(false);
        setMessage(appText("verification_failed"));
        co_return;
    }
    if (*verified) {
        lockout()->recordSuccess(m_profileId);
        close(true);
        co_return;
    }
    // The failure is recorded before the attempts left are worked out below, so this attempt is
    // counted. When it brings the lock, refreshLock() supplies the message instead.
    const bool lockedNow = lockout()->recordFailure(m_profileId);
    setPin(QString());
    setBusy(false);
    if (lockedNow) {
        refreshLock();
        co_return;
    }
    const int left = PinLockoutNotifier::kAttempts - lockout()->stateFor(m_profileId).failures;
    setMessage(appText("incorrect_pin") + QLatin1Char(' ') + attemptsLeftText(left));
}

void PinSheetController::cancel()
{
    close(false);
}

void PinSheetController::close(bool verified)
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls cancel() or verify() in response finds the sheet
    // closed and finished() is not emitted twice.
    m_closed = true;
    if (m_countdown)
        m_countdown->cancel();
    Q_EMIT finished(verified);
}

void PinSheetController::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void PinSheetController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
    // inputEnabled is derived from both m_busy and m_locked, so each of the two setters announces
    // it, even if the other flag keeps its value unchanged.
    Q_EMIT inputEnabledChanged();
}

void PinSheetController::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    Q_EMIT lockedChanged();
    Q_EMIT inputEnabledChanged();
}

} // namespace zv
