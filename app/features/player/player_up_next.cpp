// The player page's up-next card and its keys.
#include "features/player/player_screen_controller.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "player/pc_player_keys.h"

#include <algorithm>

namespace zv {

// ---- the card ----

bool PlayerScreenController::upNextShown() const
{
    // The session keeps its own idea of the card; casting or an error only hides it here.
    return m_session && m_session->upNextShown() && !m_session->casting() && !m_session->error();
}

QString PlayerScreenController::upNextTitle() const
{
    return m_session ? m_session->upNextLabel().value_or(QString()) : QString();
}

QString PlayerScreenController::upNextImage() const
{
    if (!m_session || !m_session->episodeQueue())
        return {};
    return m_session->episodeQueue()->nextImage().value_or(QString());
}

QString PlayerScreenController::upNextHeading() const
{
    // Without a session it counts 0; the clamp keeps the number to two digits at most.
    const int seconds = m_session ? std::clamp(m_session->upNextCountdown(), 0, 99) : 0;
    const QString heading = AppStrings::translate(LocaleController::instance().language(), QStringLiteral("next_episode"));
    return heading.toUpper() + QStringLiteral(" · ") + QString::number(seconds) + u's';
}

int PlayerScreenController::upNextFocus() const
{
    return m_session ? m_session->upNextFocus() : 0;
}

void PlayerScreenController::playUpNextNow()
{
    if (m_session)
        m_session->playUpNextNow();
}

void PlayerScreenController::cancelUpNext()
{
    if (m_session)
        m_session->cancelUpNext();
}

// The card takes the keys before the player's own while one of its buttons has the focus.
bool PlayerScreenController::upNextKey(int key, bool autoRepeat)
{
    // Needs a session to be set. Returning false hands the key back, as with a focus of -1, which
    // the session gives the card when it opens under visible controls.
    if (!m_session->upNextShown() || m_session->casting())
        return false;
    const int focus = m_session->upNextFocus();
    if (focus != 0 && focus != 1)
        return false;
    if (isOkKey(key)) {
        // A held key is used up without acting, so it neither presses the button again nor reaches
        // the player.
        if (autoRepeat)
            return true;
        if (focus == 1)
            m_session->cancelUpNext();
        else
            m_session->playUpNextNow();
        return true;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // There are two buttons, 0 to play now and 1 to cancel, so 1 - focus swaps them and both
        // arrows do the same.
        m_session->setUpNextFocus(1 - focus);
        return true;
    case Qt::Key_Down:
        m_session->cancelUpNext();
        return true;
    case Qt::Key_Up:
        showControls();
        return true;
    default:
        return false;
    }
}

} // namespace zv
