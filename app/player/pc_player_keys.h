#pragma once

#include <QtCore/qnamespace.h>

#include <optional>

namespace zv {

// The full-screen player's desktop shortcuts and the key groups its handler reads. Keys are
// Qt::Key values compared by identity. Pure functions, any thread.

// The order is part of the contract.
enum class PcPlayerAction { playPause, seekBack, seekForward, volumeUp, volumeDown, mute, fullscreen };

// K, M and F always; Space and Up/Down only with the player's own nodes focused; Left/Right
// also need a seekable item. Nothing at all while a modifier is held, so the window's own
// shortcuts (Ctrl+K, Alt+M …) never reach the player.
std::optional<PcPlayerAction> pcPlayerActionFor(int key, bool seekable, bool modifierDown, bool playerFocused);

// As pcPlayerActionFor, but nothing while `blocked` (a modal or the in-player guide is open).
std::optional<PcPlayerAction> pcPlayerKeyAction(int key, bool seekable, bool blocked, bool modifierDown,
                                                bool playerFocused);

// Control, Alt or Meta (the Super key here); Shift and Keypad do not count.
bool playerModifierDown(Qt::KeyboardModifiers modifiers);

// Keys that activate or play: Select, Return, keypad Enter, Space and the three media play keys.
bool isOkKey(int key);
// Play/Pause, Play and Pause.
bool isMediaPlayKey(int key);
// Page Up and Channel Up (also the guide's next day).
bool isNextChannelKey(int key);
// Page Down and Channel Down (also the guide's previous day).
bool isPreviousChannelKey(int key);
// Left and Rewind.
bool isSeekBackKey(int key);
// Right and Fast Forward.
bool isSeekForwardKey(int key);
// Escape and Back.
bool isGuideCloseKey(int key);

} // namespace zv
