/*
 * Drives the page that links this device with others: own code, claim, unlink and a sync on
 * demand. Each action is a coroutine that takes a LifeCheck first, reads what it needs from the
 * container, and after waiting checks that the page is still there before touching the controller
 * again. The user's actions also hold the busy flag, which turns away a second one meanwhile.
 * load() fills the code and device list and is run again by claim and unlink. rebuildLines()
 * derives the watching lines and must follow any change to the devices, the history, the adult
 * setting or the language.
 */
#include "features/sync/linked_devices_controller.h"

#include "core/http/http_error.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/text/title_match.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/zelvonet_api.h"
#include "data/sync_signal.h"
#include "state/maker_service.h"
#include "state/cross_device_sync.h"
#include "state/memory_services.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QVariantMap>

#include <cmath>
#include <exception>

namespace zv {

Q_LOGGING_CATEGORY(lcLinkedDevices, "zv.sync.linked")

namespace {

// Together these make the waiting limit in syncNowPass(): 60 polls of 500 ms are 30 s, so changing
// either one moves the limit.
constexpr int kSyncRunningPolls = 60;
constexpr int kSyncRunningPollMs = 500;

QString linkText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

QString linkTextFilled(const QString &key, const QString &placeholder, const QString &value)
{
    return fillPlaceholder(linkText(key), placeholder, value, Occurrences::First);
}

// An error as a log line may carry it: its kind and status, never what was sent or answered.
QString linkFailureText(std::exception_ptr failure)
{
    // Rethrowing is how the type behind an exception_ptr is reached. A type not listed gives a
    // fixed text, so its own message stays out of the log.
    try {
        std::rethrow_exception(failure);
    } catch (const LinkFailure &e) {
        return e.text();
    } catch (const HttpError &e) {
        return QStringLiteral("%1 (status %2)").arg(QString::fromLatin1(httpErrorKindName(e.kind()))).arg(e.status());
    } catch (...) {
    }
    return QStringLiteral("unexpected error");
}

QString linkNoticeKeyOf(LinkError error)
{
    switch (error) {
    case LinkError::invalidCode:
        return QStringLiteral("link_bad_code");
    case LinkError::tooManyAttempts:
        return QStringLiteral("link_too_many");
    case LinkError::sameDevice:
        return QStringLiteral("link_same_device");
    case LinkError::tooManyLinks:
        return QStringLiteral("link_too_many_devices");
    // Leaves the switch for the return below, which also covers a value that is not listed, so
    // there is always a key to show.
    case LinkError::network:
        break;
    }
    return QStringLiteral("link_no_connection");
}

// This device's code as the service answered (none when it gave no whole pair), or failed: the
// failure is logged by its kind alone.
struct AskedLinkCode
{
    // Empty without `failed` means that the service answered but gave no code; callers then
    // replace the shown code, whereas after a failure they keep it.
    std::optional<LinkCode> code;
    bool failed = false;
};

// Service errors are turned into the `failed` flag, so load() and renewNow() need no handler of
// their own around it.
QCoro::Task<AskedLinkCode> askLinkCode(std::shared_ptr<ZelvonetRepository> repo, bool rotate)
{
    AskedLinkCode out;
    std::exception_ptr failure;
    try {
        auto asking = repo->deviceLinkCode(rotate);
        out.code = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        out.failed = true;
        qCInfo(lcLinkedDevices).noquote() << (rotate ? QStringLiteral("LINK new code failed: ") : QStringLiteral("LINK code load failed: "))
                                                 + linkFailureText(failure);
    }
    co_return out;
}

} // namespace

const Provider<Clock *> linkedDevicesClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("linkedDevicesClockProvider");

// " ab-12 c" becomes "AB12C", and input made up of punctuation alone becomes empty, which
// claimNow() treats as not entered. The explicit ranges keep out letters and digits of other
// scripts, which QChar's own letter test would accept.
QString normalisedLinkCode(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            out.append(c.toUpper());
    }
    return out;
}

std::optional<QString> watchingTitleShown(const LinkedDevice &device, bool adultHidden, const QList<RemoteHistoryRow> &history)
{
    if (!device.nowWatching || device.nowWatching->isEmpty())
        return std::nullopt;
    const QString &title = *device.nowWatching;
    // Tested before the history lookup, so that a channel title, which is otherwise returned
    // unchanged, is held back too.
    if (adultHidden && isAdultTitleStrict(title))
        return std::nullopt;
    // Trimmed for the comparison alone; a match returns the title with its spaces.
    const QString trimmed = title.trimmed();
    for (const RemoteHistoryRow &row : history) {
        if (row.contentType == QLatin1String("channel") && row.title.trimmed() == trimmed)
            return title;
    }
    return displayTitle(title);
}

LinkedDevicesController::LinkedDevicesController(QObject *parent) : ContainerBoundController(parent)
{
    // The watching lines are stored already translated, so a change of language has to build them
    // again.
    m_languageConnection =
        connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &LinkedDevicesController::rebuildLines);
}

LinkedDevicesController::~LinkedDevicesController()
{
    // Cut while the members still exist; QObject's own destructor would do it only after they were
    // destroyed.
    disconnect(m_languageConnection);
}

// Both listeners fire at once with the current value, so the adult setting and any history at hand
// are in place before load() brings the first devices.
void LinkedDevicesController::onAttached(ProviderContainer &container)
{
    m_adultSub = container.listen(
        adultVisibilityProvider,
        [this](const AdultVisibility *, const AdultVisibility &next) {
            // Until this first runs, m_adultHidden is true, so a title is held back rather than
            // shown too early.
            m_adultHidden = next == AdultVisibility::hidden;
            rebuildLines();
        },
        Fire::Immediately);
    m_historySub = container.listen(
        crossDeviceHistoryProvider,
        [this](const AsyncValue<QList<RemoteHistoryRow>> *, const AsyncValue<QList<RemoteHistoryRow>> &next) {
            // A state without a value, such as a first fetch still loading, leaves the rows from
            // before in use.
            if (const QList<RemoteHistoryRow> *rows = next.valueOrNull()) {
                m_history = *rows;
                rebuildLines();
            }
        },
        Fire::Immediately);
    detach(load());
}

// A QCoro coroutine starts when it is called and runs on after its Task is dropped, so nothing
// waits for it here. The LifeCheck inside each action is what stops it from acting on a page that
// has gone.
void LinkedDevicesController::detach(QCoro::Task<void> task)
{
    Q_UNUSED(task);
}

QVariantList LinkedDevicesController::devices() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_devices.size(); ++i) {
        const LinkedDevice &device = m_devices.at(i);
        // value() gives an empty line where at() would fail, should the lines ever be fewer than
        // the devices.
        out.append(QVariantMap{{QStringLiteral("deviceId"), device.deviceId},
                               {QStringLiteral("name"), device.name},
                               {QStringLiteral("watchingLine"), m_watchingLines.value(i)},
                               {QStringLiteral("direct"), device.direct},
                               {QStringLiteral("live"), device.live}});
    }
    return out;
}

// Adds an entry for each device, empty when there is nothing to show, because devices() pairs
// lines and devices by index. Skipping a device would shift the lines after it.
void LinkedDevicesController::rebuildLines()
{
    QStringList lines;
    for (const LinkedDevice &device : std::as_const(m_devices)) {
        const std::optional<QString> title = watchingTitleShown(device, m_adultHidden, m_history);
        lines.append(title ? linkTextFilled(QStringLiteral("link_now_watching"), QStringLiteral("{title}"), *title) : QString());
    }
    m_watchingLines = lines;
    Q_EMIT devicesChanged();
}

void LinkedDevicesController::setCodeInput(const QString &text)
{
    // Unchanged text sends no signal, so a two-way binding that writes back what it read comes to
    // rest.
    if (text == m_codeInput)
        return;
    m_codeInput = text;
    Q_EMIT inputsChanged();
}

void LinkedDevicesController::setPinInput(const QString &text)
{
    if (text == m_pinInput)
        return;
    m_pinInput = text;
    Q_EMIT inputsChanged();
}

// With no text given, the notice shows the translation of its key; callers pass a text when a
// placeholder has to be filled.
void LinkedDevicesController::say(const QString &key, const QString &text)
{
    Q_EMIT notice(key, text.isEmpty() ? linkText(key) : text);
}

void LinkedDevicesController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

// Ends the checks handed out so far: a running coroutine returns at its next look at `alive`,
// before it changes state or shows a notice.
void LinkedDevicesController::leave()
{
    m_life.reset();
}

QString LinkedDevicesController::unlinkWarning(const QString &name) const
{
    return linkTextFilled(QStringLiteral("link_remove_warn"), QStringLiteral("{name}"), name);
}

// With a screen of 1000, a step is 400. For content of 1500 in a view of 900 the end is 600, so
// Down from 300 stops at 600 instead of 700, and Down from 600 gives -1.
double LinkedDevicesController::scrollTarget(double offset, double contentHeight, double viewHeight, double screenHeight,
                                             bool down)
{
    // Content shorter than the view would make the end negative, and std::clamp is undefined when
    // its upper bound lies below the lower.
    const double end = std::max(0.0, contentHeight - viewHeight);
    const double step = screenHeight * kScrollStepOfScreen;
    const double target = std::clamp(offset + (down ? step : -step), 0.0, end);
    return std::abs(target - offset) >= 1.0 ? target : -1.0;
}

void LinkedDevicesController::copyCode()
{
    if (m_busy || !m_ownCode)
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_ownCode->code + QStringLiteral("  ") + m_ownCode->pin);
    say(QStringLiteral("code_copied"));
}

// Leaves the busy flag alone, because claimNow() and unlinkNow() await it while they hold the flag
// themselves. One check after both requests is enough, since no member is touched between them.
QCoro::Task<void> LinkedDevicesController::load()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    const std::shared_ptr<ZelvonetRepository> repo = scope->read(zelvonetRepositoryProvider);
    auto asking = askLinkCode(repo, false);
    const AskedLinkCode asked = co_await std::move(asking);
    auto listing = repo->deviceLinkList();
    QList<LinkedDevice> devices = co_await std::move(listing);
    if (!alive)
        co_return;
    // A failed code load leaves the code that was shown.
    if (!asked.failed)
        m_ownCode = asked.code;
    m_devices = std::move(devices);
    m_loading = false;
    // Has to follow the new device list directly, as the old lines belong to the old order.
    rebuildLines();
    Q_EMIT changed();
}

QCoro::Task<void> LinkedDevicesController::renewNow()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (m_busy || !scope)
        co_return;
    const std::shared_ptr<ZelvonetRepository> repo = scope->read(zelvonetRepositoryProvider);
    // Set with no wait since the test of m_busy, so a second tap can't slip in between.
    setBusy(true);
    auto renewing = askLinkCode(repo, true);
    const AskedLinkCode asked = co_await std::move(renewing);
    if (!alive)
        co_return;
    if (asked.failed) {
        say(QStringLiteral("link_no_connection"));
    } else {
        m_ownCode = asked.code;
        Q_EMIT changed();
    }
    setBusy(false);
}

QCoro::Task<void> LinkedDevicesController::claimNow()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (m_busy || !scope)
        co_return;
    // Cleaned before the test for empty, so an entry such as "--" asks for both fields instead of
    // being sent.
    const QString code = normalisedLinkCode(m_codeInput);
    const QString pin = normalisedLinkCode(m_pinInput);
    if (code.isEmpty() || pin.isEmpty()) {
        say(QStringLiteral("link_enter_both"));
        co_return;
    }
    const std::shared_ptr<ZelvonetRepository> repo = scope->read(zelvonetRepositoryProvider);
    setBusy(true);
    // The handlers just record the outcome; the notice is chosen after the check that the page is
    // still there.
    std::optional<QString> name;
    QString failureKey;
    try {
        auto claiming = repo->deviceLinkClaim(code, pin);
        name = co_await std::move(claiming);
    } catch (const LinkFailure &e) {
        failureKey = linkNoticeKeyOf(e.error());
    } catch (...) {
        qCInfo(lcLinkedDevices).noquote() << QStringLiteral("LINK claim failed: ") + linkFailureText(std::current_exception());
        failureKey = QStringLiteral("link_no_connection");
    }
    if (!alive)
        co_return;
    if (name) {
        // Cleared on success alone, so that after a failure the typed code can be corrected.
        m_codeInput.clear();
        m_pinInput.clear();
        Q_EMIT inputsChanged();
        // The new device's history is fetched, and the engine runs a pass soon.
        scope->invalidate(crossDeviceHistoryProvider);
        scope->read(syncSignalProvider)->markUser();
        // Awaited before the notice, so the list has been reloaded by the time the page says that
        // the device was added.
        auto reloading = load();
        co_await std::move(reloading);
        if (!alive)
            co_return;
        say(QStringLiteral("link_added"), linkTextFilled(QStringLiteral("link_added"), QStringLiteral("{name}"), *name));
    } else {
        say(failureKey);
    }
    setBusy(false);
}

// The id is taken by value because unlink() only has a reference, which may not last beyond the
// first wait.
QCoro::Task<void> LinkedDevicesController::unlinkNow(QString deviceId)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (m_busy || !scope)
        co_return;
    const std::shared_ptr<ZelvonetRepository> repo = scope->read(zelvonetRepositoryProvider);
    setBusy(true);
    // Its answer is not shown: the reload shows the list as the service has it now.
    auto unlinking = repo->deviceUnlink(std::move(deviceId));
    co_await std::move(unlinking);
    if (!alive)
        co_return;
    scope->invalidate(crossDeviceHistoryProvider);
    auto reloading = load();
    co_await std::move(reloading);
    if (!alive)
        co_return;
    setBusy(false);
}

QCoro::Task<void> LinkedDevicesController::syncNowPass()
{
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (m_busy || !scope)
        co_return;
    // All four are read before the first wait, so the container isn't needed once the page may
    // have gone.
    Clock *clock = scope->read(linkedDevicesClockProvider);
    const std::shared_ptr<AppDatabase> db = scope->read(appDatabaseProvider);
    const std::shared_ptr<ZelvonetRepository> repo = scope->read(zelvonetRepositoryProvider);
    const std::shared_ptr<CrossDeviceSync> engine = scope->read(crossDeviceSyncProvider);
    setBusy(true);
    // An automatic pass still running is waited for, at most 30 s.
    for (int i = 0; i < kSyncRunningPolls && engine->running(); ++i) {
        auto waiting = clock->sleepMs(kSyncRunningPollMs);
        co_await std::move(waiting);
        if (!alive)
            co_return;
    }
    if (!alive)
        co_return;
    SyncOutcome outcome;
    try {
        auto running = engine->run(db, repo, false);
        outcome = co_await std::move(running);
    } catch (...) {
        // An exception leaves a default outcome, so the code below needs no separate failure path.
        outcome = SyncOutcome{};
    }
    if (!alive)
        co_return;
    setBusy(false);
    if (!outcome.pulled) {
        say(QStringLiteral("link_no_connection"));
        co_return;
    }
    // The three kinds are reported as one number: 2 favourites, 1 group and 3 members show as 6.
    // Added playlists and skipped items get a sentence of their own when there are any.
    QStringList parts{linkTextFilled(QStringLiteral("sync_done"), QStringLiteral("{n}"),
                             QString::number(outcome.favouritesAdded + outcome.groupsAdded + outcome.membersAdded))};
    if (!outcome.playlistsAdded.isEmpty())
        parts.append(linkTextFilled(QStringLiteral("sync_playlists_added"), QStringLiteral("{names}"),
                            outcome.playlistsAdded.join(QStringLiteral(", "))));
    if (outcome.skipped > 0)
        parts.append(linkTextFilled(QStringLiteral("sync_skipped"), QStringLiteral("{n}"), QString::number(outcome.skipped)));
    // The key stays the same however many parts the text has.
    say(QStringLiteral("sync_done"), parts.join(QStringLiteral("  ")));
}

} // namespace zv
