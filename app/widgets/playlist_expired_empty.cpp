/*
 * Turns the playlist providers into the texts, rows and flags a catalogue shows for a playlist it
 * cannot use. rebuild() is the one place that writes the health and the rows; a recheck only
 * invalidates providers and asks the service again, so its result comes back through the same
 * watches. Both user actions run as detached coroutines, and each tests a LifeCheck after waiting
 * before it touches a member, since the object may be gone by then.
 */
#include "widgets/playlist_expired_empty.h"

#include "core/async/timeout.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/playlist_repository.h"
#include "state/maker_service.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>

#include <chrono>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPlaylistProblem, "zv.widgets.playlist_problem")

const QUrl kSwitchDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlaylistSwitchDialog.qml"));

QString playlistProblemText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

PlaylistExpiredEmptyState::Health shownHealth(PlaylistHealth health)
{
    switch (health) {
    case PlaylistHealth::ok:
        return PlaylistExpiredEmptyState::Health::Ok;
    case PlaylistHealth::expired:
        return PlaylistExpiredEmptyState::Health::Expired;
    case PlaylistHealth::refused:
        return PlaylistExpiredEmptyState::Health::Refused;
    case PlaylistHealth::unreachable:
        return PlaylistExpiredEmptyState::Health::Unreachable;
    }
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point at a newly added health. A value outside the enum counts as Ok.
    return PlaylistExpiredEmptyState::Health::Ok;
}

// The service's status is asked for its side effect on the health; nobody waits for it.
QCoro::Task<void> askStatusInBackground(std::shared_ptr<ZelvonetRepository> service, Clock &clock)
{
    try {
        // The shared_ptr parameter lives in the coroutine frame and keeps the repository alive
        // until this wait ends, even when the view that asked has gone.
        auto asking = withTimeout(service->playlistStatus(true), std::chrono::milliseconds(PlaylistExpiredEmptyState::kStatusWaitMs), clock);
        co_await std::move(asking);
    } catch (const std::exception &error) {
        // The task runs detached, so a failure ends here as a log line: there is no caller to pass
        // it to.
        qCInfo(lcPlaylistProblem) << "playlist status not known:" << error.what();
    }
}

} // namespace

PlaylistExpiredEmptyState::PlaylistExpiredEmptyState(QObject *parent) : ContainerBoundController(parent)
{
    // title() and message() translate on every read, so announcing a change is enough to show them
    // in the new language.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &PlaylistExpiredEmptyState::textsChanged);
}

PlaylistExpiredEmptyState::~PlaylistExpiredEmptyState() = default;

void PlaylistExpiredEmptyState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void PlaylistExpiredEmptyState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void PlaylistExpiredEmptyState::rebuild()
{
    const Health health = shownHealth(m_ref->watch(playlistHealthProvider));
    const QList<Playlist> playlists = m_ref->watch(playlistsProvider).valueOr({});
    const QString activeId = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));

    QVariantList rows;
    rows.reserve(playlists.size());
    // -1 means that no row can take the focus. The size is read before the append, so it is the
    // index of the row about to be added: with a, b, c and a active the result is 1, with b active
    // it is 0, and with a alone it stays -1.
    int focusRow = -1;
    for (const Playlist &p : playlists) {
        const bool active = p.id == activeId;
        if (!active && focusRow < 0)
            focusRow = int(rows.size());
        rows.append(QVariantMap{{QStringLiteral("playlistId"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("active"), active}});
    }
    // canSwitch() is worked out from the rows and the health, so its old value must be taken
    // before either is overwritten. While Unreachable, a list growing from one row to two turns it
    // true, and textsChanged is then due although the health is the same.
    const bool switchWas = canSwitch();
    if (rows != m_switchRows || focusRow != m_switchFocusRow) {
        m_switchRows = rows;
        m_switchFocusRow = focusRow;
        Q_EMIT rowsChanged();
    }
    if (health != m_health || switchWas != canSwitch()) {
        m_health = health;
        Q_EMIT textsChanged();
    }
}

QString PlaylistExpiredEmptyState::title() const
{
    switch (m_health) {
    case Health::Unreachable:
        return playlistProblemText("playlist_unreachable_title");
    case Health::Refused:
        return playlistProblemText("playlist_refused_title");
    default:
        return playlistProblemText("playlist_expired_empty_title");
    }
}

QString PlaylistExpiredEmptyState::message() const
{
    switch (m_health) {
    case Health::Unreachable:
        return playlistProblemText("playlist_unreachable_msg");
    case Health::Refused:
        return playlistProblemText("playlist_refused_msg");
    // Ok shares the expired text here and in title(). The extra paragraph appears only once a
    // recheck has finished, because starting one clears m_rechecked.
    default:
        if (m_rechecked)
            return playlistProblemText("playlist_expired_empty_msg") + QStringLiteral("\n\n") + playlistProblemText("playlist_expired_still");
        return playlistProblemText("playlist_expired_empty_msg");
    }
}

void PlaylistExpiredEmptyState::setChecking(bool checking, bool rechecked)
{
    if (checking == m_checking && rechecked == m_rechecked)
        return;
    // Compared before the assignment below. message() depends on m_rechecked but not on
    // m_checking, so a change of checking alone leaves the texts unannounced.
    const bool textChanges = rechecked != m_rechecked;
    m_checking = checking;
    m_rechecked = rechecked;
    Q_EMIT checkChanged();
    if (textChanges)
        Q_EMIT textsChanged();
}

void PlaylistExpiredEmptyState::recheck()
{
    if (m_checking || !m_ref)
        return;
    detail::detachTask(runRecheck(), "playlist recheck");
}

QCoro::Task<void> PlaylistExpiredEmptyState::runRecheck()
{
    // Tested again because this coroutine is public and can be awaited without recheck(). m_ref is
    // null until a container is attached.
    if (m_checking || !m_ref)
        co_return;
    const LifeCheck alive = m_life.check();
    // Set before the first suspension, so that a second call made while this one waits is turned
    // away by the test above.
    setChecking(true, false);
    try {
        ProviderContainer &container = m_ref->container();
        // These go before the read below, so that it waits for a new account answer rather than
        // taking the one already held.
        container.invalidate(activePlaylistProbeProvider);
        container.invalidate(activePlaylistAccountProvider);
        container.invalidate(providerReachableProvider);
        container.invalidate(serverPlaylistStatusProvider);
        container.invalidate(rememberedExpiryProvider);
        Clock *clock = container.read(healthClockProvider);
        // An inner try of its own: a late or failed account answer still goes on to the status
        // request instead of ending the recheck.
        try {
            auto answering = container.read(activePlaylistAccountProvider.future(), std::chrono::milliseconds(kAccountWaitMs), *clock);
            co_await std::move(answering);
        } catch (const std::exception &error) {
            // Slow or failing: the health follows whenever the answer comes.
            qCInfo(lcPlaylistProblem) << "recheck: no account answer:" << error.what();
        }
        if (!alive)
            co_return;
        // Detached so that checking does not stay on for the status as well: the wait is bounded
        // by about 12 seconds for the account, not 22 for both.
        detail::detachTask(askStatusInBackground(container.read(zelvonetRepositoryProvider), *clock), "playlist status");
    } catch (const std::exception &error) {
        qCWarning(lcPlaylistProblem) << "recheck failed:" << error.what();
    }
    if (!alive)
        co_return;
    // A failure that was logged above arrives here too, so it also turns checking off and counts
    // as a finished recheck.
    setChecking(false, true);
}

void PlaylistExpiredEmptyState::switchPlaylist()
{
    if (m_dialogOpen || !m_ref)
        return;
    detail::detachTask(pickPlaylist(), "switch playlist");
}

QCoro::Task<void> PlaylistExpiredEmptyState::pickPlaylist()
{
    if (m_dialogOpen || !m_ref)
        co_return;
    // Read once rather than watched: the test concerns only this moment, while the dialog's rows
    // come from rebuild().
    const QList<Playlist> playlists = m_ref->read(playlistsProvider).valueOr({});
    if (playlists.size() <= 1)
        co_return;
    const QString activeId = activePlaylistIdOf(m_ref->read(activePlaylistProvider));
    const LifeCheck alive = m_life.check();
    // Must be set before the dialog is asked for, because choose() drops every id that arrives
    // while this is false.
    m_dialogOpen = true;
    m_choice.reset();
    // m_view is a QPointer and turns null when the item is destroyed; this object then stands in
    // as the context.
    QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : this;
    auto asking = askPopup(context, kSwitchDialogUrl,
                           withRootNavigator({{QStringLiteral("state"), QVariant::fromValue<QObject *>(this)}}));
    const bool chose = co_await std::move(asking);
    if (!alive)
        co_return;
    m_dialogOpen = false;
    // An id recorded by choose() counts only if the dialog also answered true, so a pick followed
    // by a dismissal changes nothing.
    const std::optional<QString> choice = chose ? m_choice : std::nullopt;
    m_choice.reset();
    // activeId dates from before the dialog opened. Picking that same playlist again ends here
    // without a call to the repository.
    if (!choice || choice->isEmpty() || *choice == activeId || !m_ref)
        co_return;
    try {
        auto activating = m_ref->container().read(playlistRepositoryProvider)->setActive(*choice);
        co_await std::move(activating);
    } catch (const std::exception &error) {
        qCWarning(lcPlaylistProblem) << "could not make the playlist active:" << error.what();
    }
}

void PlaylistExpiredEmptyState::choose(const QString &playlistId)
{
    // Only records the id; pickPlaylist() applies it once the dialog has answered. A second call
    // replaces the first.
    if (m_dialogOpen)
        m_choice = playlistId;
}

} // namespace zv
