/*
 * Runs the playlists settings page: it turns the playlist providers into rows for QML and carries
 * out what the user picks on a row. rebuild makes the rows, reloadOffHere makes the separate list
 * of account playlists switched off on this device. Actions run as coroutines behind start; all
 * but activate first pass a PIN gate, whose pace of wrong answers is shared by the whole process.
 * Dialogs are signals to the view: a Pending record waits until the matching answer call opens it.
 * Flows outlive button presses and perhaps the page, so they check the page and the container
 * again after waiting.
 */
#include "features/settings/playlists_section_controller.h"


#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/error_reporting/capture_silent.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/database/app_database.h"
#include "data/models/xtream_account.h"
#include "data/repositories/playlist_repository.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/settings/settings_confirm.h"
#include "state/active_content.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <array>

namespace zv {

// One open dialog, for either kind: text carries a typed PIN, confirmed a yes. The defaults mean
// refusal, so opening the latch without setting anything is a cancel. Controller and waiting
// coroutine share it, so it survives either one.
struct PlaylistsSectionController::Pending
{
    ReadyLatch answered;
    std::optional<QString> text;
    bool confirmed = false;
};

namespace {

QString playlistsText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}
QString playlistsText(const char *key)
{
    return playlistsText(QString::fromLatin1(key));
}

QString firstFilled(QString value, const char *placeholder, qint64 n)
{
    // Replaces the first occurrence only, so a text with two placeholders is filled by two nested
    // calls, one for each.
    return fillPlaceholder(value, QString::fromLatin1(placeholder), QString::number(n), Occurrences::First);
}

// Waits after wrong PINs: 30 s, 1 min, 5 min and 15 min, then an hour for each further one.
constexpr std::array<qint64, 4> kWaitsMs{30'000, 60'000, 300'000, 900'000};
constexpr qint64 kLongestWaitMs = 3'600'000;

} // namespace

// Lists what this device would lose, one line for each count above zero. The six counts have the
// same type and come in a different order from the lines, so the compiler cannot notice two
// swapped arguments.
QString removeFromDeviceWarning(const TextLookup &lookup, qint64 channels, qint64 history, qint64 favourites,
                                qint64 groupMembers, qint64 groups, qint64 watchlist)
{
    QStringList lines;
    if (favourites > 0)
        lines << firstFilled(lookup(QStringLiteral("remove_count_favourites")), "%n", favourites);
    if (watchlist > 0)
        lines << firstFilled(lookup(QStringLiteral("remove_count_watchlist")), "%n", watchlist);
    if (history > 0)
        lines << firstFilled(lookup(QStringLiteral("remove_count_continue")), "%n", history);
    if (channels > 0)
        lines << firstFilled(lookup(QStringLiteral("remove_count_channels")), "%n", channels);
    // Hangs on the members alone: groups without members add no line. With 5 members in 2 groups,
    // %n becomes 5 and %g becomes 2.
    if (groupMembers > 0)
        lines << firstFilled(firstFilled(lookup(QStringLiteral("remove_count_groups")), "%n", groupMembers), "%g", groups);
    if (lines.isEmpty())
        return lookup(QStringLiteral("remove_this_device_nothing"));
    return lookup(QStringLiteral("remove_this_device_warning")) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'))
           + QStringLiteral("\n\n") + lookup(QStringLiteral("remove_this_device_keeps"));
}

// Expired wins over any day count. 30 days left is still amber, 31 is secondary, and so is an
// expiry without a day count.
ExpiryTone expiryToneOf(const PlaylistExpiry &expiry)
{
    if (expiry.expired)
        return ExpiryTone::red;
    if (expiry.daysLeft && *expiry.daysLeft <= 30)
        return ExpiryTone::amber;
    return ExpiryTone::secondary;
}

// The strings are the action names runAction compares with, so a rename has to be made in both
// places. The active playlist gets no "activate".
QStringList playlistMenuActions(bool active)
{
    QStringList actions;
    if (!active)
        actions << QStringLiteral("activate");
    actions << QStringLiteral("edit") << QStringLiteral("remove_here") << QStringLiteral("delete");
    return actions;
}

// Drops everything but ASCII digits, so "12 3-4" becomes "1234". Input without digits gives an
// empty string, not a cancel.
QString pinDigits(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

// --- PIN pacing -------------------------------------------------------------------------------

PlaylistPinPacing &PlaylistPinPacing::forRun()
{
    // Lives as long as the process, so leaving the page and coming back does not shorten a wait.
    static PlaylistPinPacing pacing;
    return pacing;
}

qint64 PlaylistPinPacing::waitMs(const QString &playlistId, const Clock &clock) const
{
    // constFind does not insert, so asking about an unknown playlist leaves no record behind.
    const auto it = m_records.constFind(playlistId);
    if (it == m_records.cend())
        return 0;
    // An elapsed wait gives 0, but the record and its count stay: the next wrong PIN continues the
    // steps where they were.
    return std::max<qint64>(0, it->untilMs - clock.monotonicMicros() / 1000);
}

void PlaylistPinPacing::recordWrong(const QString &playlistId, const Clock &clock)
{
    Record &record = m_records[playlistId];
    ++record.wrong;
    // Negative during the free tries. The wrong answer that reaches kFreeTries gives 0 and so the
    // first wait of 30 s, the next gives 1 and 60 s; from 4 on the longest wait applies.
    const int over = record.wrong - kFreeTries;
    if (over < 0)
        return;
    const qint64 wait = over < int(kWaitsMs.size()) ? kWaitsMs[over] : kLongestWaitMs;
    record.untilMs = clock.monotonicMicros() / 1000 + wait;
}

void PlaylistPinPacing::recordRight(const QString &playlistId)
{
    // The whole record goes, so the free tries are available again after a right PIN.
    m_records.remove(playlistId);
}

// --- PIN gate ---------------------------------------------------------------------------------

QCoro::Task<PinGateResult> PlaylistPinGate::pass(QString playlistId, LifeCheck page, std::function<void(QString)> notice) const
{
    // Unset members fall back to the system clock, the pacing of the process and a check without a
    // container.
    Clock &clk = clock ? *clock : systemClock();
    PlaylistPinPacing &paced = pacing ? *pacing : PlaylistPinPacing::forRun();
    const Check ask = check ? check : Check([](QString id, std::optional<QString> pin) {
        return checkPlaylistPin(accountServiceIn(nullptr), std::move(id), std::move(pin));
    });
    const auto failed = [&]() -> PinGateResult {
        // page is tested before notice is called, because the callback reaches into the page.
        if (page && notice)
            notice(playlistsText("pin_verify_failed"));
        return {};
    };

    PlaylistPinAnswer answer = PlaylistPinAnswer::failed;
    try {
        // Asks without a PIN first. An ok here means that none is needed: no dialog opens and the
        // result carries no PIN. A failed check ends the gate, and only the remaining answer leads
        // to the dialog.
        auto checking = ask(playlistId, std::nullopt);
        answer = co_await std::move(checking);
    } catch (...) {
    }
    if (answer == PlaylistPinAnswer::ok)
        co_return PinGateResult{true, std::nullopt};
    if (answer == PlaylistPinAnswer::failed)
        co_return failed();

    QString error;
    for (;;) {
        // page comes first: the gate is a member of the page, so dialog may be read only while the
        // page exists.
        if (!page || !dialog)
            co_return PinGateResult{};
        const qint64 waitMs = paced.waitMs(playlistId, clk);
        // Rounds up to whole seconds: 1 ms left shows as 1, 30000 ms as 30, and 0 stays 0.
        auto showing = dialog(error, int((waitMs + 999) / 1000));
        const std::optional<QString> typed = co_await std::move(showing);
        if (!typed || !page)
            co_return PinGateResult{};
        // Three wrong answers in a row and the next one waits, however fast it was typed.
        if (const qint64 left = paced.waitMs(playlistId, clk); left > 0) {
            // Sleeps only for what is left, so time spent in the dialog counts. With a wait of 30
            // s and an answer after 12 s, 18 s remain.
            co_await clk.sleep(std::chrono::milliseconds(left));
            if (!page)
                co_return PinGateResult{};
        }
        const QString pin = pinDigits(*typed);
        // Reset on each round; otherwise a check that throws would be taken for the wrong answer
        // of the round before.
        answer = PlaylistPinAnswer::failed;
        try {
            auto checking = ask(playlistId, pin);
            answer = co_await std::move(checking);
        } catch (...) {
        }
        if (answer == PlaylistPinAnswer::ok) {
            paced.recordRight(playlistId);
            // The accepted PIN is handed back, since editing and deleting pass it on.
            co_return PinGateResult{true, pin};
        }
        if (answer == PlaylistPinAnswer::failed)
            co_return failed();
        // Recorded even if the page has gone in the meantime, so closing it does not save a try.
        paced.recordWrong(playlistId, clk);
        if (!page)
            co_return PinGateResult{};
        error = playlistsText("wrong_pin");
    }
}

// --- The page ---------------------------------------------------------------------------------

PlaylistsSectionController::PlaylistsSectionController(QObject *parent) : ContainerBoundController(parent)
{
    // The gate runs in this object's own flows, and its dialog goes to the view through
    // pinRequested.
    m_gate.dialog = [this](QString errorText, int waitSeconds) { return pinInView(std::move(errorText), waitSeconds); };
    m_confirm = [this](QString title, QString body) { return confirmSettings(this, std::move(body), std::move(title)); };
    // Each call reaches the service of the container the page is attached to at that moment.
    m_gate.check = [this](QString id, std::optional<QString> pin) {
        return checkPlaylistPin(accountServiceIn(container()), std::move(id), std::move(pin));
    };
    m_enableHere = [this](QString serverId, bool enabled) {
        return setPlaylistEnabledHere(accountServiceIn(container()), std::move(serverId), enabled);
    };
    m_forget = [this](QString id, std::optional<QString> pin) {
        return forgetPlaylist(accountServiceIn(container()), std::move(id), std::move(pin));
    };
    m_library = [this] { return accountLibrary(accountServiceIn(container())); };
    m_sync = [this] { return syncNow(accountServiceIn(container())); };
}

PlaylistsSectionController::~PlaylistsSectionController()
{
    // Both latches open with their defaults, so a flow still waiting sees a refusal or no PIN and
    // ends.
    for (const auto &pending : {m_pendingConfirm, m_pendingPin}) {
        if (pending)
            pending->answered.open();
    }
}

void PlaylistsSectionController::setClock(Clock *clock)
{
    // The page uses the clock for expiry, the gate for PIN waits; both must run on the same one.
    m_clock = clock;
    m_gate.clock = clock;
}

void PlaylistsSectionController::onAttached(ProviderContainer &container)
{
    // Created before bind, because rebuild reads through it. The list of playlists not used here
    // does not come from a provider, so it is loaded separately.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
    start(reloadOffHere());
}

void PlaylistsSectionController::rebuild()
{
    // All three providers are watched before any branch, so each run of rebuild depends on the
    // same set.
    const AsyncValue<QList<Playlist>> playlists = m_ref->watch(playlistsProvider);
    const QString activeId = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));
    const AsyncValue<std::optional<XtreamAccount>> account = m_ref->watch(activePlaylistAccountProvider);
    const Clock &clock = m_clock ? *m_clock : systemClock();

    QVariantList rows;
    QString error;
    const bool loading = !playlists.hasValue() && !playlists.hasError();
    // An error is shown only when there is no value. If a reload fails while a list is still held,
    // the rows stay and no error appears.
    if (playlists.hasError() && !playlists.hasValue())
        error = playlistsText("error") + QStringLiteral(": ") + playlists.errorText();
    if (const auto *list = playlists.valueOrNull()) {
        for (const Playlist &p : *list) {
            const bool active = p.id == activeId;
            QVariantMap row;
            row[QStringLiteral("id")] = p.id;
            row[QStringLiteral("name")] = p.name;
            row[QStringLiteral("active")] = active;
            row[QStringLiteral("subtitle")] = p.type.toUpper() + (active ? QStringLiteral(" · ") + playlistsText("active") : QString());
            QString expiry;
            int tone = 0;
            // The account read is that of the active playlist, so no other row can show an expiry.
            if (active) {
                if (const auto *read = account.valueOrNull(); read && *read) {
                    if (const auto described = playlistExpiry(&**read, clock)) {
                        expiry = described->label;
                        tone = int(expiryToneOf(*described));
                    }
                }
            }
            row[QStringLiteral("expiry")] = expiry;
            row[QStringLiteral("expiryTone")] = tone;
            row[QStringLiteral("actions")] = playlistMenuActions(active);
            rows.append(row);
        }
    }
    // Rows, loading and error are replaced together before the one signal, so the view does not
    // see a mix of old and new.
    m_rows = rows;
    m_loading = loading;
    m_error = error;
    Q_EMIT rowsChanged();
}

QString PlaylistsSectionController::offHereHeading() const
{
    return m_offHere.isEmpty() ? QString() : playlistsText("on_account_not_here");
}

QString PlaylistsSectionController::nameOf(const QString &playlistId) const
{
    for (const QVariant &row : m_rows) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("id")).toString() == playlistId)
            return map.value(QStringLiteral("name")).toString();
    }
    // Without a matching row the id stands in for the name, so a dialog title is not left with a
    // gap.
    return playlistId;
}

QCoro::Task<void> PlaylistsSectionController::reloadOffHere()
{
    const auto alive = m_life.check();
    // Numbers the reads so that only the latest one is shown. If read 2 starts while read 1 still
    // waits, the answer to 1 finds the counter at 2 and is dropped.
    const int reading = ++m_offHereReading;
    QList<ZelvonetLibraryEntry> entries;
    try {
        auto asking = m_library();
        entries = co_await std::move(asking);
    } catch (...) {
        // Nothing is shown after an error.
    }
    // alive is tested first, since the counter is a member of the page.
    if (!alive || reading != m_offHereReading)
        co_return;
    QVariantList off;
    for (const ZelvonetLibraryEntry &entry : entries) {
        // Enabled entries are already in use on this device and have no place in this list.
        if (entry.enabled)
            continue;
        off.append(QVariantMap{{QStringLiteral("id"), entry.id},
                               {QStringLiteral("name"), entry.name},
                               {QStringLiteral("subtitle"), entry.type.toUpper() + QStringLiteral(" · ") + playlistsText("use_on_this_device")}});
    }
    m_offHere = off;
    Q_EMIT offHereChanged();
}

QCoro::Task<void> PlaylistsSectionController::runAction(QString playlistId, QString action)
{
    const auto alive = m_life.check();
    // A restart or the end of the run may take the scope while an action still runs.
    const QPointer<ProviderContainer> ref = container();
    if (!ref)
        co_return;
    // The shared pointer keeps the repository usable through the waits below, even if the
    // container goes.
    const std::shared_ptr<PlaylistRepository> playlists = ref->read(playlistRepositoryProvider);
    const auto say = [this](QString message) { Q_EMIT notice(message); };

    // Handled ahead of the gate: switching to another playlist needs no PIN.
    if (action == QLatin1String("activate")) {
        auto activating = playlists->setActive(playlistId);
        co_await std::move(activating);
        if (alive)
            Q_EMIT restartRequested();
        co_return;
    }

    auto gating = m_gate.pass(playlistId, alive, say);
    const PinGateResult gate = co_await std::move(gating);
    // Ends on a cancel, a failed check, a closed page or a container that is gone. From here on
    // gate.pin is the accepted PIN, or none if none was asked for.
    if (!gate.ok || !alive || !ref)
        co_return;

    if (action == QLatin1String("edit")) {
        Q_EMIT editRequested(playlistId, gate.pin.value_or(QString()));
        co_return;
    }

    // Taken as a copy now, because the row may change or vanish while the dialog is open.
    const QString name = nameOf(playlistId);
    if (action == QLatin1String("remove_here")) {
        // Counted before the question, so that the dialog can say what would be lost.
        auto counting = ref->read(appDatabaseProvider)->playlistDataCounts(playlistId);
        const PlaylistDataCounts counts = co_await std::move(counting);
        if (!alive)
            co_return;
        const QString title = fillPlaceholder(playlistsText("remove_this_device_confirm"), QStringLiteral("%s"), name, Occurrences::First);
        const QString body = removeFromDeviceWarning([](const QString &key) { return playlistsText(key); }, counts.channels,
                                                     counts.history, counts.favourites, counts.groupMembers, counts.groups,
                                                     counts.watchlist);
        auto confirming = m_confirm(title, body);
        const bool confirmed = co_await std::move(confirming);
        if (!confirmed || !alive)
            co_return;
        // A playlist of this device only has no account to keep it: removing it here would
        // delete it outright.
        bool switched = false;
        if (const auto serverId = ZelvonetRepository::serverIdFor(playlistId)) {
            try {
                auto switching = m_enableHere(*serverId, false);
                switched = co_await std::move(switching);
            } catch (...) {
            }
        }
        if (!alive)
            co_return;
        // Local data goes only after the account has accepted the switch. A refusal, an exception
        // and a playlist without a server id all end here with nothing deleted.
        if (!switched) {
            Q_EMIT notice(playlistsText("remove_this_device_failed"));
            co_return;
        }
        auto deleting = playlists->deletePlaylist(playlistId);
        co_await std::move(deleting);
        // Works from ref and not from the page, so the content is read anew even if the page
        // closed during the deletion.
        if (ref && !ref->isDisposed())
            ref->invalidate(contentRepoForActivePlaylistProvider);
        co_return;
    }

    if (action == QLatin1String("delete")) {
        const QString title = playlistsText("delete_from_account") + QStringLiteral(" — ") + name + QLatin1Char('?');
        auto confirming = m_confirm(title, playlistsText("delete_playlist_message"));
        const bool confirmed = co_await std::move(confirming);
        if (!confirmed || !alive)
            co_return;
        try {
            // Hands on the PIN from the gate, so the user is not asked for it a second time.
            auto forgetting = m_forget(playlistId, gate.pin);
            co_await std::move(forgetting);
        } catch (...) {
        }
        auto deleting = playlists->deletePlaylist(playlistId);
        co_await std::move(deleting);
        if (ref && !ref->isDisposed())
            ref->invalidate(contentRepoForActivePlaylistProvider);
    }
}

// Switches a playlist of the account on for this device, syncs, then refreshes the content and the
// list it came from. The order matters: a sync before the switch would run with the playlist still
// off.
QCoro::Task<void> PlaylistsSectionController::useHere(QString serverId)
{
    const auto alive = m_life.check();
    const QPointer<ProviderContainer> ref = container();
    if (!ref)
        co_return;
    bool switched = false;
    try {
        auto switching = m_enableHere(serverId, true);
        switched = co_await std::move(switching);
    } catch (...) {
    }
    if (!switched) {
        if (alive)
            Q_EMIT notice(playlistsText("error"));
        co_return;
    }
    // An exception from the sync does not end the flow: the account has already taken the switch,
    // so the list has to be read again in any case.
    try {
        auto syncing = m_sync();
        co_await std::move(syncing);
    } catch (...) {
    }
    if (ref && !ref->isDisposed())
        ref->invalidate(contentRepoForActivePlaylistProvider);
    // reloadOffHere is a member, so it may be called only while the page exists.
    if (alive) {
        auto reloading = reloadOffHere();
        co_await std::move(reloading);
    }
}

void PlaylistsSectionController::act(const QString &playlistId, const QString &action)
{
    start(runAction(playlistId, action));
}

void PlaylistsSectionController::select(const QString &playlistId)
{
    for (const QVariant &row : m_rows) {
        const QVariantMap map = row.toMap();
        // Selecting the active playlist does nothing, which avoids a needless restart.
        if (map.value(QStringLiteral("id")).toString() == playlistId && !map.value(QStringLiteral("active")).toBool())
            start(runAction(playlistId, QStringLiteral("activate")));
    }
}

void PlaylistsSectionController::useOnThisDevice(const QString &serverId)
{
    start(useHere(serverId));
}

QCoro::Task<bool> PlaylistsSectionController::confirmInView(QString title, QString body)
{
    auto pending = std::make_shared<Pending>();
    // Stored before the signal, since the view may answer while it is still being emitted. The
    // local pointer keeps the record after the answer has emptied the member.
    m_pendingConfirm = pending;
    Q_EMIT confirmRequested(title, body);
    co_await pending->answered.wait();
    co_return pending->confirmed;
}

QCoro::Task<std::optional<QString>> PlaylistsSectionController::pinInView(QString errorText, int waitSeconds)
{
    auto pending = std::make_shared<Pending>();
    m_pendingPin = pending;
    Q_EMIT pinRequested(errorText, waitSeconds);
    co_await pending->answered.wait();
    co_return pending->text;
}

void PlaylistsSectionController::answerConfirm(bool confirmed)
{
    if (const auto pending = std::exchange(m_pendingConfirm, nullptr)) {
        pending->confirmed = confirmed;
        pending->answered.open();
    }
}

void PlaylistsSectionController::answerPin(const QString &typed)
{
    // The member is emptied before the latch opens: after a wrong PIN the gate asks again and
    // stores a new record, which must not be cleared by the old answer.
    if (const auto pending = std::exchange(m_pendingPin, nullptr)) {
        // An empty string is still an answer and goes to the check; only cancelPin leaves text
        // unset.
        pending->text = typed;
        pending->answered.open();
    }
}

QString PlaylistsSectionController::pinWaitText(int seconds) const
{
    return fillPlaceholder(playlistsText("playlist_pin_wait"), QStringLiteral("{n}"), QString::number(seconds),
                           Occurrences::First);
}

void PlaylistsSectionController::openForm(const QString &playlistId, const QString &accountPin)
{
    QVariantMap form;
    // An empty id opens the form with no entries, for a new playlist. For an existing one the PIN
    // from editRequested goes along.
    if (!playlistId.isEmpty()) {
        form.insert(QStringLiteral("playlistId"), playlistId);
        form.insert(QStringLiteral("accountPin"), accountPin);
    }
    start(pushAddPlaylistPage(this, std::move(form)));
}

void PlaylistsSectionController::cancelPin()
{
    // text stays none, which the gate takes as a cancel.
    if (const auto pending = std::exchange(m_pendingPin, nullptr))
        pending->answered.open();
}

void PlaylistsSectionController::start(QCoro::Task<void> task)
{
    // The lambda has no captures and gets the task as a parameter, so everything it needs lives in
    // the coroutine frame after start has returned. Exceptions end here, since nobody awaits the
    // result.
    [](QCoro::Task<void> work) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            captureSilent(std::current_exception(), {}, QStringLiteral("playlists settings"));
        }
    }(std::move(task));
}

} // namespace zv
