/*
 * Maps key presses to player actions and sorts keys into groups such as OK, seek or channel keys.
 * It keeps no state: callers pass in focus, modifiers and whether seeking is possible, and an
 * empty result means the key does nothing for the player. pcPlayerKeyAction puts a blocking check
 * before pcPlayerActionFor.
 */
#include "player/pc_player_keys.h"

namespace zv {

std::optional<PcPlayerAction> pcPlayerActionFor(int key, bool seekable, bool modifierDown, bool playerFocused)
{
    // Comes first so that combinations such as Ctrl+F do not switch to fullscreen.
    if (modifierDown)
        return std::nullopt;
    switch (key) {
    case Qt::Key_K:
        return PcPlayerAction::playPause;
    case Qt::Key_M:
        return PcPlayerAction::mute;
    case Qt::Key_F:
        return PcPlayerAction::fullscreen;
    default:
        break;
    }
    // The letters above work without focus; Space and the arrows do not, as they also operate
    // other focused controls.
    if (!playerFocused)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Space:
        return PcPlayerAction::playPause;
    case Qt::Key_Up:
        return PcPlayerAction::volumeUp;
    case Qt::Key_Down:
        return PcPlayerAction::volumeDown;
    case Qt::Key_Left:
        return seekable ? std::optional(PcPlayerAction::seekBack) : std::nullopt;
    case Qt::Key_Right:
        return seekable ? std::optional(PcPlayerAction::seekForward) : std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<PcPlayerAction> pcPlayerKeyAction(int key, bool seekable, bool blocked, bool modifierDown,
                                                bool playerFocused)
{
    if (blocked)
        return std::nullopt;
    return pcPlayerActionFor(key, seekable, modifierDown, playerFocused);
}

bool playerModifierDown(Qt::KeyboardModifiers modifiers)
{
    // Shift is not among them, so Shift+K still plays or pauses.
    return modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isMediaPlayKey(int key)
{
    return key == Qt::Key_MediaTogglePlayPause || key == Qt::Key_MediaPlay || key == Qt::Key_MediaPause;
}

// Includes the media play keys, so a caller treating those differently must test isMediaPlayKey
// first.
bool isOkKey(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
        || isMediaPlayKey(key);
}

bool isNextChannelKey(int key) { return key == Qt::Key_PageUp || key == Qt::Key_ChannelUp; }

bool isPreviousChannelKey(int key) { return key == Qt::Key_PageDown || key == Qt::Key_ChannelDown; }

bool isSeekBackKey(int key) { return key == Qt::Key_Left || key == Qt::Key_AudioRewind; }

bool isSeekForwardKey(int key) { return key == Qt::Key_Right || key == Qt::Key_AudioForward; }

bool isGuideCloseKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

} // namespace zv
