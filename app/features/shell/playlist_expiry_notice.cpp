/*
 * Decides whether the expired-playlist notice shows and with which texts. rebuild() works this out
 * from the demo mode, the active account, the playlists, the clock, the suppressed flag and a
 * process-wide dismissal flag. Provider changes, a language change, suppression and the user's
 * answers lead back to it. Before a container is attached there is no ViewRef, so callers outside
 * the binding test m_ref first.
 */
#include "features/shell/playlist_expiry_notice.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/view_ref.h"
#include "core/text/playlist_expiry.h"
#include "features/shell/main_scaffold_controller.h"
#include "features/settings/settings_routes.h"
#include "state/active_content.h"
#include "state/playlist_health.h"
#include "state/state_spine.h"

namespace zv {

namespace {

// Process-wide: a new shell after a soft restart does not bring the notice back.
bool &expiryNoticeDismissed()
{
    static bool dismissed = false;
    return dismissed;
}

// Does nothing when there is no root navigator or the settings have no such route.
void pushPlaylistsPage()
{
    Navigator *nav = Navigator::rootNavigator();
    const auto route = settingsRoute(QStringLiteral("playlists"));
    if (nav && route && route->page.isValid())
        nav->push(route->page, route->properties);
}

} // namespace

PlaylistExpiryNotice::PlaylistExpiryNotice(QObject *parent)
    : ContainerBoundController(parent)
    , m_openPlaylists(&pushPlaylistsPage)
{
    // The body is read in the interface's language.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        if (m_ref)
            rebuild();
    });
}

// Defined here because the header only forward-declares ViewRef, and unique_ptr needs the full
// type to delete it.
PlaylistExpiryNotice::~PlaylistExpiryNotice() = default;

bool PlaylistExpiryNotice::dismissed()
{
    return expiryNoticeDismissed();
}

// Clears the flag without a rebuild, so an existing notice takes it into account the next time it
// rebuilds.
void PlaylistExpiryNotice::forgetDismissal()
{
    expiryNoticeDismissed() = false;
}

void PlaylistExpiryNotice::attach(ProviderContainer &container, Clock &clock)
{
    // Set before the base class attaches, so that onAttached() keeps this clock instead of reading
    // the shell's. The clock is not owned and must outlive the notice.
    m_clock = &clock;
    ContainerBoundController::attach(container);
}

void PlaylistExpiryNotice::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    if (!m_clock)
        m_clock = m_ref->read(shellClockProvider);
    m_ref->bind([this] { rebuild(); });
}

void PlaylistExpiryNotice::setSuppressed(bool suppressed)
{
    if (m_suppressed == suppressed)
        return;
    m_suppressed = suppressed;
    if (m_ref)
        rebuild();
    else
        Q_EMIT shownChanged();
}

void PlaylistExpiryNotice::rebuild()
{
    const bool demo = m_ref->watch(demoModeProvider);
    const auto account = m_ref->watch(activePlaylistAccountProvider);
    const auto playlists = m_ref->watch(playlistsProvider);
    // Points into the local account value above. It stays null both while the account has not
    // loaded and when there is none.
    const XtreamAccount *known = nullptr;
    if (const auto *value = account.valueOrNull(); value && *value)
        known = &**value;
    const auto expiry = playlistExpiry(known, *m_clock);
    const bool expired = expiry && expiry->expired;
    const bool shown = !m_suppressed && !expiryNoticeDismissed() && !demo && expired;
    // Playlists that have not loaded count as 0, which selects the "add" action; two or more
    // select "switch".
    const int count = playlists.valueOrNull() ? int(playlists.valueOrNull()->size()) : 0;
    // Filled whenever the account has expired, even if the notice is suppressed or dismissed.
    const QString body = expired ? expiry->label + QStringLiteral("\n\n") + uiText(QStringLiteral("playlist_expired_body")) : QString();
    const QString primary = count < 2 ? QStringLiteral("add_playlist_action") : QStringLiteral("switch_playlist");
    if (shown == m_shown && body == m_body && primary == m_primaryKey)
        return;
    m_shown = shown;
    m_body = body;
    m_primaryKey = primary;
    Q_EMIT shownChanged();
}

void PlaylistExpiryNotice::dismiss()
{
    // The flag must be set before the rebuild, which reads it to hide the notice.
    expiryNoticeDismissed() = true;
    if (m_ref)
        rebuild();
}

void PlaylistExpiryNotice::later()
{
    dismiss();
}

void PlaylistExpiryNotice::openPlaylists()
{
    dismiss();
    if (m_openPlaylists)
        m_openPlaylists();
}

void PlaylistExpiryNotice::browseDemo()
{
    // Demo mode alone would hide the notice, but the dismissal also keeps it away once demo mode
    // is switched off again.
    dismiss();
    if (m_ref)
        m_ref->set(demoModeProvider, true);
}

} // namespace zv
