/*
 * Drives the form that adds a playlist or edits a stored one. With a playlist id it first fills
 * the fields from the repository; submit() then copies the fields, downloads a plain M3U link to
 * count its channels where needed, and saves while a timer runs beside it. m_runCounter ties this
 * together: a probe, a save and a cancel each raise it, and a result carrying an older number no
 * longer touches the busy state or the error. A save that was let go but succeeds later is
 * announced through the notice instead. Errors and notices are mostly kept as translation keys and
 * turned into text when read.
 */
#include "features/onboarding/add_playlist_controller.h"

#include "core/async/clock.h"
#include "core/error_reporting/capture_silent.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/secure/secure_backend.h"
#include "data/repositories/playlist_repository.h"
#include "state/active_content.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QScopeGuard>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcAddPlaylist, "zv.onboarding.add")

// How the repository words the refusal of a line that is already present. It comes with the
// kind of a failed login, and the form must not show it as one.
const QString kAlreadyAddedPrefix = QStringLiteral("That provider is already added as ");

const QString kM3uEmptyKey = QStringLiteral("err_m3u_empty");
const QString kM3uEmptyFallback = QStringLiteral(
    "That link downloaded, but there are no channels in it. Check it is the playlist URL your provider gave you.");
const QString kFailedKey = QStringLiteral("err_add_playlist_failed");

} // namespace

// A snapshot of the form taken by submit(), so typing during a probe or a save does not change
// what gets stored. It also holds the repository for the length of the run.
struct AddPlaylistController::SaveInput
{
    std::shared_ptr<PlaylistRepository> repository;
    SourceType type = SourceType::Xtream;
    QString id; // empty: a new playlist
    QString name;
    QString serverUrl;
    QString username;
    QString password;
    QString m3uUrl;
    std::optional<QString> epgUrl;
    QString accountPin;
    // Whether the link is downloaded and its channels counted before anything is saved.
    bool probe = false;
};

// One save. Its source is cancelled when the form lets go of the save (cancel, time limit);
// the repository call itself runs on, and a success after that is announced.
struct AddPlaylistController::Run
{
    // The value of m_runCounter when this save began; isCurrent() compares the two.
    int number = 0;
    // Taken from the id at the start, because the form may be showing another playlist when the
    // save ends.
    bool editing = false;
    // Set once the repository call has ended, so a timer that fires later does nothing.
    bool settled = false;
    CancelSource cancel;
};

namespace {

QCoro::Task<void> saveWith(std::shared_ptr<PlaylistRepository> repository, AddPlaylistController::SourceType type, QString id,
                           QString name, QString serverUrl, QString username, QString password, QString m3uUrl,
                           std::optional<QString> epgUrl, QString accountPin, AddPlaylistController::AccountPush push,
                           CancelToken cancel);

} // namespace

AddPlaylistController::AddPlaylistController(QObject *parent)
    : ContainerBoundController(parent)
{
    // The shown texts are worked out on reading, so a language change only has to make the
    // bindings read again, and only for a text that is present.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        if (m_error)
            Q_EMIT errorChanged();
        if (!m_noticeKey.isEmpty())
            Q_EMIT noticeChanged();
    });
}

AddPlaylistController::~AddPlaylistController() = default;

// The id may be set before or after the container arrives. Both places call startPrefill(), and
// the later of the two finds what it needs.
void AddPlaylistController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    startPrefill();
}

// Null brings back the system clock. A save under way keeps the clock it was started with.
void AddPlaylistController::setClock(Clock *clock)
{
    m_clock = clock;
}

// ---------------------------------------------------------------------------------------------
// Fields

bool AddPlaylistController::setText(QString &field, const QString &text)
{
    // Tells the setters whether anything changed, so that they signal only then and a field bound
    // both ways does not loop.
    if (field == text)
        return false;
    field = text;
    return true;
}

void AddPlaylistController::setPlaylistId(const QString &id)
{
    if (!setText(m_playlistId, id))
        return;
    // Another playlist may be filled in again, and the old one's link must not be taken for the
    // stored link of the new one when submit() decides whether to probe.
    m_prefilled = false;
    m_storedM3uUrl.reset();
    Q_EMIT playlistIdChanged();
    Q_EMIT submitLabelKeyChanged();
    startPrefill();
}

void AddPlaylistController::setAccountPin(const QString &pin)
{
    if (setText(m_accountPin, pin))
        Q_EMIT accountPinChanged();
}

void AddPlaylistController::setName(const QString &text)
{
    if (setText(m_name, text))
        Q_EMIT nameChanged();
}

void AddPlaylistController::setServerUrl(const QString &text)
{
    if (setText(m_serverUrl, text))
        Q_EMIT serverUrlChanged();
}

void AddPlaylistController::setUsername(const QString &text)
{
    if (setText(m_username, text))
        Q_EMIT usernameChanged();
}

void AddPlaylistController::setPassword(const QString &text)
{
    if (setText(m_password, text))
        Q_EMIT passwordChanged();
}

void AddPlaylistController::setM3uUrl(const QString &text)
{
    if (setText(m_m3uUrl, text))
        Q_EMIT m3uUrlChanged();
}

void AddPlaylistController::setEpgUrl(const QString &text)
{
    if (setText(m_epgUrl, text))
        Q_EMIT epgUrlChanged();
}

QString AddPlaylistController::titleKey() const
{
    return editing() ? QStringLiteral("edit_playlist") : QStringLiteral("add_playlist");
}

// The label depends on the id and on the source type, which is why a change of either emits its
// signal. Editing wins: an edited Xtream line shows "save_changes", a new one "connect".
QString AddPlaylistController::submitLabelKey() const
{
    if (editing())
        return QStringLiteral("save_changes");
    return m_sourceType == SourceType::Xtream ? QStringLiteral("connect") : QStringLiteral("add_playlist");
}

QString AddPlaylistController::requiredError(const QString &text) const
{
    // An empty result means the field is filled. `this->` is needed because the parameter hides
    // the method of the same name.
    return text.trimmed().isEmpty() ? this->text(QStringLiteral("required")) : QString();
}

void AddPlaylistController::pickType(SourceType type)
{
    // The type stays as it is while a run works on the form.
    if (m_busy)
        return;
    if (m_sourceType != type) {
        m_sourceType = type;
        Q_EMIT sourceTypeChanged();
        Q_EMIT submitLabelKeyChanged();
    }
    // Picking clears the old error even when the type was already chosen.
    setError(std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Editing: what the form starts with

void AddPlaylistController::startPrefill()
{
    if (!m_ref || m_playlistId.isEmpty() || m_prefilled)
        return;
    // Set before the call because prefill() starts running at once. It stays set after a failed
    // read, so the fields are not loaded again until the id changes.
    m_prefilled = true;
    auto filling = prefill(m_playlistId);
    // prefill() never throws; the task finishes on its own.
    Q_UNUSED(filling);
}

QCoro::Task<void> AddPlaylistController::prefill(QString id)
{
    // Taken before the first wait and held in the coroutine frame, so it can be asked even after
    // the form is gone.
    const LifeCheck alive = m_life.check();
    std::shared_ptr<PlaylistRepository> repository;
    std::optional<Playlist> playlist;
    std::optional<XtreamCreds> creds;
    QString guide;
    try {
        repository = m_ref->read(playlistRepositoryProvider);
        auto reading = repository->byId(id);
        playlist = co_await std::move(reading);
        if (playlist) {
            auto credsReading = repository->getCreds(id);
            creds = co_await std::move(credsReading);
            // The guide as it was given, credentials included: the row keeps it without them,
            // and saving that form back would lose them.
            auto guideReading = repository->guideFetchUrl(id, playlist->epgUrl.value_or(QString()));
            guide = co_await std::move(guideReading);
        }
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("prefill playlist"));
        co_return;
    }
    // The form may have closed or moved on to another playlist during the reads; filling it now
    // would mix two playlists. `alive` is tested first because m_playlistId belongs to the form.
    if (!alive || id != m_playlistId || !playlist)
        co_return;

    setName(playlist->name);
    // Only the exact word "m3u" selects the M3U form; any other stored type is treated as Xtream.
    const SourceType type = playlist->type == QLatin1String("m3u") ? SourceType::M3u : SourceType::Xtream;
    if (type != m_sourceType) {
        m_sourceType = type;
        Q_EMIT sourceTypeChanged();
        Q_EMIT submitLabelKeyChanged();
    }
    if (type == SourceType::M3u) {
        const QString url = creds && creds->m3uUrl ? *creds->m3uUrl : QString();
        // Kept beside the editable field so submit() can see that the link was left alone and skip
        // the download.
        m_storedM3uUrl = url;
        setM3uUrl(url);
        setEpgUrl(guide);
    } else {
        setServerUrl(playlist->serverUrl.value_or(QString()));
        // Missing credentials leave both fields empty, and submit() refuses to save until they are
        // filled in.
        setUsername(creds ? creds->username : QString());
        setPassword(creds ? creds->password : QString());
    }
}

// ---------------------------------------------------------------------------------------------
// Submitting

bool AddPlaylistController::submit()
{
    if (m_busy || !m_ref)
        return false;
    setError(std::nullopt);

    const bool xtream = m_sourceType == SourceType::Xtream;
    // The guide link is not among the required fields. The password is tested trimmed, so one made
    // of spaces alone counts as missing, although a real one is saved with its spaces.
    const QStringList required = xtream ? QStringList{m_name, m_serverUrl, m_username, m_password} : QStringList{m_name, m_m3uUrl};
    for (const QString &field : required) {
        // No form error is set for a missing field; requiredError() gives the message to show
        // beside it.
        if (field.trimmed().isEmpty())
            return false;
    }

    SaveInput input;
    try {
        input.repository = m_ref->read(playlistRepositoryProvider);
    } catch (...) {
        showFailure(std::current_exception(), QStringLiteral("add/update playlist"));
        return false;
    }
    input.type = m_sourceType;
    input.id = m_playlistId;
    input.name = m_name.trimmed();
    input.serverUrl = m_serverUrl.trimmed();
    input.username = m_username.trimmed();
    // Spaces can be part of a password.
    input.password = m_password;
    input.m3uUrl = m_m3uUrl.trimmed();
    // A blank guide is passed on as none, not as an empty link.
    const QString guide = m_epgUrl.trimmed();
    if (!guide.isEmpty())
        input.epgUrl = guide;
    input.accountPin = m_accountPin;
    if (!xtream) {
        // Changing just the name of an M3U playlist leaves both links equal, so nothing is
        // downloaded again. While the stored link is not loaded it counts as empty, and a
        // filled-in link is then probed.
        const bool unchanged = editing() && input.m3uUrl == m_storedM3uUrl.value_or(QString()).trimmed();
        // A panel's own playlist link is an Xtream line: its download can take minutes.
        input.probe = !unchanged && !PlaylistRepository::tryXtreamFromUrl(input.m3uUrl);
    }

    auto running = runSubmit(std::move(input));
    // runSubmit() catches everything and finishes on its own; a destroyed form ends it quietly.
    Q_UNUSED(running);
    return true;
}

QCoro::Task<void> AddPlaylistController::runSubmit(SaveInput in)
{
    const LifeCheck alive = m_life.check();
    // Counts the runs that have not ended, including those the form has already let go of.
    ++m_runsUnderWay;
    // The guard covers each way out of the coroutine. It asks `alive` first, since the counter
    // goes with the form.
    const auto ended = qScopeGuard([this, alive] {
        if (alive)
            --m_runsUnderWay;
    });

    if (in.probe) {
        // The probe has no Run object; this number is its only tie to the form. If it is 3 and
        // cancel() raises the counter to 4, the result is dropped below.
        const int number = ++m_runCounter;
        setBusy(true);
        std::exception_ptr failure;
        qsizetype count = 0;
        try {
            auto counting = PlaylistRepository::probeM3uChannelCount(in.m3uUrl, m_probeOptions);
            count = co_await std::move(counting);
        } catch (...) {
            failure = std::current_exception();
        }
        // A dropped probe leaves the busy state alone: cancel() has ended it, and a newer run may
        // have set it again.
        if (!alive || number != m_runCounter)
            co_return;
        if (failure) {
            showFailure(failure, QStringLiteral("probe m3u"));
            endBusy();
            co_return;
        }
        // A link that downloads without error but holds no channels is refused here, before
        // anything is stored.
        if (count == 0) {
            setError(Error{std::nullopt, kM3uEmptyKey});
            endBusy();
            co_return;
        }
        // Busy goes straight on into the save.
    }

    // Shared between this coroutine, the timer and m_saveRun, so it stays valid for whichever
    // finishes last.
    auto run = std::make_shared<Run>();
    // The save takes a number of its own: after a probe numbered 3 it gets 4.
    run->number = ++m_runCounter;
    run->editing = !in.id.isEmpty();
    m_saveRun = run;
    setBusy(true);

    // Runs beside the save and is not waited for. It gets a guarded pointer in place of `this`,
    // because the form may be gone when it wakes.
    auto timing = watchTimeout(QPointer<AddPlaylistController>(this), run, m_clock ? m_clock : &systemClock());
    Q_UNUSED(timing);

    std::exception_ptr failure;
    try {
        // A push set on the controller takes precedence; otherwise the one made from the container
        // is used. The fields are passed as values, so the save does not depend on the form.
        auto saving = saveWith(in.repository, in.type, in.id, in.name, in.serverUrl, in.username, in.password, in.m3uUrl, in.epgUrl,
                               in.accountPin, m_accountPush ? m_accountPush : playlistEditPushIn(container()),
                               run->cancel.token());
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the form gone there is nobody to tell; the repository call has ended either way.
    if (!alive)
        co_return;
    saveFinished(run, failure);
}

QCoro::Task<void> AddPlaylistController::watchTimeout(QPointer<AddPlaylistController> self, std::shared_ptr<Run> run, Clock *clock)
{
    // The sleep is not cut short when the save ends first. saveTimedOut() finds the run settled
    // and returns.
    auto sleeping = clock->sleep(saveTimeout);
    co_await std::move(sleeping);
    if (self)
        self->saveTimedOut(run);
}

bool AddPlaylistController::isCurrent(const std::shared_ptr<Run> &run) const
{
    // Both tests are needed: a timeout cancels the source without raising the counter, while a
    // newer run raises the counter without cancelling the source.
    return run->number == m_runCounter && !run->cancel.isCancelled();
}

void AddPlaylistController::saveTimedOut(const std::shared_ptr<Run> &run)
{
    if (run->settled || !isCurrent(run))
        return;
    // From here on the run is no longer current, so a success that comes later turns into a notice
    // and does not close the form.
    run->cancel.cancel();
    if (m_saveRun == run)
        m_saveRun.reset();
    // Goes through friendly() as a network error, so the user reads the same text as for a server
    // that cannot be reached; the words "Timed out" are not shown.
    setError(friendly(XtreamException(XtreamErrorKind::network, QStringLiteral("Timed out"))));
    endBusy();
}

void AddPlaylistController::saveFinished(const std::shared_ptr<Run> &run, std::exception_ptr failure)
{
    // Set before anything else, so the timer can no longer report this save as timed out.
    run->settled = true;
    // m_saveRun may already belong to a newer save, which must stay cancellable.
    if (m_saveRun == run)
        m_saveRun.reset();
    if (!failure && run->editing && m_ref) {
        // The catalogue follows the new address or login, whether or not the form still waits.
        try {
            // A failure here is swallowed, because the playlist is stored and the save must not be
            // shown as failed.
            m_ref->invalidate(contentRepoForActivePlaylistProvider);
        } catch (...) {
        }
    }
    if (!isCurrent(run)) {
        // Cancelled or timed out, and done anyway: the new row must not appear unannounced.
        if (!failure)
            setNotice(run->editing ? QStringLiteral("playlist_saved_late") : QStringLiteral("playlist_added_late"));
        // A late failure stays silent: the user has cancelled or has already seen the timeout. The
        // busy state may belong to a newer run, so it is left alone.
        return;
    }
    if (failure)
        showFailure(failure, QStringLiteral("add/update playlist"));
    else
        finish();
    // Comes after finish() on purpose: m_done is set by then, so a successful save clears the busy
    // state without emitting busyEnded().
    endBusy();
}

void AddPlaylistController::cancel()
{
    if (!m_busy)
        return;
    // Enough by itself to drop a probe, which has only its number. A save also has its source
    // cancelled below, and if it still succeeds it ends in a notice.
    ++m_runCounter;
    if (m_saveRun) {
        m_saveRun->cancel.cancel();
        m_saveRun.reset();
    }
    endBusy();
}

// The form closes even when demo mode could not be switched on.
void AddPlaylistController::exploreFree()
{
    if (m_ref) {
        try {
            m_ref->set(demoModeProvider, true);
        } catch (...) {
        }
    }
    finish();
}

void AddPlaylistController::finish()
{
    // done() is emitted once at most, even if a save finishes after exploreFree() has closed the
    // form.
    if (m_done)
        return;
    m_done = true;
    Q_EMIT done();
}

namespace {

// Takes the callback and the edit as values, since nobody waits for this task and its frame must
// keep both alive.
QCoro::Task<void> pushDetachedRun(AddPlaylistController::AccountPush push, PlaylistEditPush edit)
{
    // The account catches up with its next sync when this fails; the form never hears of it.
    try {
        auto pushing = push(std::move(edit));
        co_await std::move(pushing);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("push playlist edit"));
    }
}

// Stands outside the class and works on copies alone, so a save that has begun can finish after
// the form is destroyed.
QCoro::Task<void> saveWith(std::shared_ptr<PlaylistRepository> repository, AddPlaylistController::SourceType type, QString id,
                           QString name, QString serverUrl, QString username, QString password, QString m3uUrl,
                           std::optional<QString> epgUrl, QString accountPin, AddPlaylistController::AccountPush push,
                           CancelToken cancel)
{
    // Nothing has reached the provider yet: a cancel that came first stops the save here.
    cancel.throwIfCancelled();
    const bool xtream = type == AddPlaylistController::SourceType::Xtream;
    if (id.isEmpty()) {
        if (xtream) {
            // The repository takes the password before the server and the user name, unlike this
            // function. They are all strings, so the compiler would not notice a swap.
            auto adding = repository->addXtream(name, password, serverUrl, username);
            co_await std::move(adding);
        } else {
            auto adding = repository->addM3u(epgUrl, m3uUrl, name);
            co_await std::move(adding);
        }
        // A new playlist ends here; only edits are pushed to the account.
        co_return;
    }

    // Holds the common fields and those of the one type being saved; the others keep their
    // defaults.
    PlaylistEditPush edit;
    edit.playlistId = id;
    edit.name = name;
    edit.pin = accountPin;
    if (xtream) {
        auto updating = repository->updateXtream(id, name, password, serverUrl, username);
        // The push comes after this wait, so an update that throws leaves the account as it was.
        co_await std::move(updating);
        edit.serverUrl = serverUrl;
        edit.username = username;
        edit.password = password;
    } else {
        auto updating = repository->updateM3u(epgUrl, id, m3uUrl, name);
        co_await std::move(updating);
        edit.m3uUrl = m3uUrl;
        edit.epgUrl = epgUrl;
    }
    // Only the account's own playlists go back to it; a local line's login stays here.
    if (id.startsWith(AddPlaylistController::accountIdPrefix) && push) {
        // Not waited for, so the save counts as finished whether or not the account can be
        // reached.
        auto pushing = pushDetachedRun(std::move(push), std::move(edit));
        Q_UNUSED(pushing);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Busy, errors and the notice

void AddPlaylistController::setBusy(bool busy)
{
    // When a probe passes straight into the save, the second call finds the form busy and emits
    // nothing, so the indicator does not flicker.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void AddPlaylistController::endBusy()
{
    // busyEnded() is for a run that leaves the form open, such as a failure or a cancel. It is not
    // emitted when nothing was running or when the form is done.
    const bool was = m_busy;
    setBusy(false);
    if (was && !m_done)
        Q_EMIT busyEnded();
}

void AddPlaylistController::setError(std::optional<Error> error)
{
    // Clearing an absent error emits nothing; a new error is signalled even if it equals the one
    // before.
    if (!error && !m_error)
        return;
    m_error = std::move(error);
    // The shown text only: a provider's own words never reach it when they hold the password.
    if (m_error)
        qCInfo(lcAddPlaylist).noquote() << "add playlist error:" << errorText();
    Q_EMIT errorChanged();
}

// None has two meanings: there is no error, or the error has no provider kind, as with an empty
// M3U list.
std::optional<XtreamErrorKind> AddPlaylistController::errorKind() const
{
    return m_error ? m_error->kind : std::nullopt;
}

// A refused line shows the same text as a disabled one but does not bring the offer.
bool AddPlaylistController::offerFreeContent() const
{
    const auto kind = errorKind();
    return kind && (*kind == XtreamErrorKind::expired || *kind == XtreamErrorKind::disabled);
}

QString AddPlaylistController::errorText() const
{
    if (!m_error)
        return {};
    if (m_error->raw)
        return m_error->text;
    const QString shown = text(m_error->text);
    // A key that comes back unchanged has no translation, so the built-in English sentence is
    // shown in its place.
    if (m_error->text == kM3uEmptyKey && shown == kM3uEmptyKey)
        return kM3uEmptyFallback;
    return shown;
}

AddPlaylistController::Error AddPlaylistController::friendly(const XtreamException &error) const
{
    const XtreamErrorKind kind = error.kind();
    const QString &message = error.message();
    // A provider's own words are shown as they stand, unless they would show the password.
    const bool showable = !message.trimmed().isEmpty() && (m_password.isEmpty() || !message.contains(m_password));
    // Tested before the switch: this refusal arrives with the kind of a failed login and would
    // otherwise read as a wrong password.
    if (message.startsWith(kAlreadyAddedPrefix))
        return showable ? Error{kind, message, true} : Error{kind, kFailedKey};
    // The kinds listed with a return get a fixed text whatever the provider said. Only `unknown`
    // goes on to the provider's message, or to the general text when that message is blank or
    // contains the password.
    switch (kind) {
    case XtreamErrorKind::network:
        return {kind, QStringLiteral("err_cannot_reach_server")};
    case XtreamErrorKind::providerDown:
        return {kind, QStringLiteral("err_provider_down")};
    case XtreamErrorKind::auth:
        return {kind, QStringLiteral("err_login_failed")};
    case XtreamErrorKind::expired:
        return {kind, QStringLiteral("err_line_expired")};
    case XtreamErrorKind::disabled:
    case XtreamErrorKind::refused:
        return {kind, QStringLiteral("err_line_disabled")};
    case XtreamErrorKind::parse:
        return {kind, QStringLiteral("err_server_unexpected")};
    case XtreamErrorKind::unknown:
        break;
    }
    return showable ? Error{kind, message, true} : Error{kind, kFailedKey};
}

// Rethrows to sort the failure by its type. Provider errors are only shown; keychain errors and
// anything unexpected are also reported with `context`, which says what was being done.
void AddPlaylistController::showFailure(std::exception_ptr failure, const QString &context)
{
    try {
        std::rethrow_exception(failure);
    } catch (const XtreamException &error) {
        setError(friendly(error));
    } catch (const SecureStoreError &error) {
        captureSilent(failure, {}, context);
        // Without a keychain no login can be kept: say so rather than "check the details".
        if (error.kind() == SecureStoreError::Kind::NotAvailable)
            setError(Error{std::nullopt, error.userMessage(), true});
        else
            setError(Error{std::nullopt, kFailedKey});
    } catch (...) {
        captureSilent(failure, {}, context);
        setError(Error{std::nullopt, kFailedKey});
    }
}

QString AddPlaylistController::notice() const
{
    return m_noticeKey.isEmpty() ? QString() : text(m_noticeKey);
}

void AddPlaylistController::setNotice(const QString &key)
{
    // A later notice replaces the one still showing; they do not queue.
    m_noticeKey = key;
    Q_EMIT noticeChanged();
}

void AddPlaylistController::dismissNotice()
{
    if (m_noticeKey.isEmpty())
        return;
    m_noticeKey.clear();
    Q_EMIT noticeChanged();
}

QString AddPlaylistController::text(const QString &key) const
{
    // Looked up on each call and not stored, which lets a shown text follow the language.
    return AppStrings::translate(LocaleController::instance().language(), key);
}

} // namespace zv
