/*
 * Pins down which keys the player reacts to on a PC and under which conditions. One table runs key
 * presses through the shortcut functions, a second test fixes which modifiers switch shortcuts
 * off, and the last compares each key group with the exact list of its keys. All functions under
 * test take plain values, so no window or key event is needed.
 */
#include "player/pc_player_keys.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// K, M and F work wherever the focus is. Space and the arrows act only while the player has the
// focus, since a focused control needs them itself, and Left and Right also need something
// seekable.
TEST(PcPlayerKeys, ShortcutTableByKeyFocusSeekabilityModifierAndBlock)
{
    using A = PcPlayerAction;
    // Four flags stand side by side and the rows fill them by position, so two of them swapped
    // would still compile. Their order is the order of the arguments of pcPlayerKeyAction().
    struct Case
    {
        const char *what;
        int key;
        bool seekable;
        bool blocked;
        bool modifierDown;
        bool playerFocused;
        std::optional<PcPlayerAction> expected;
    };
    // The last rows are keys that must do nothing. Return is an OK key but no shortcut here, and
    // 'k' is 0x6b while Qt::Key_K is 0x4b, since Qt names letter keys by their capital.
    const Case cases[] = {
        {"K, player focused", Qt::Key_K, true, false, false, true, A::playPause},
        {"K, a control focused", Qt::Key_K, false, false, false, false, A::playPause},
        {"M, a control focused", Qt::Key_M, false, false, false, false, A::mute},
        {"F, a control focused", Qt::Key_F, false, false, false, false, A::fullscreen},
        {"Space, player focused", Qt::Key_Space, false, false, false, true, A::playPause},
        {"Space, a control focused", Qt::Key_Space, true, false, false, false, std::nullopt},
        {"Up, player focused", Qt::Key_Up, false, false, false, true, A::volumeUp},
        {"Down, player focused", Qt::Key_Down, false, false, false, true, A::volumeDown},
        {"Up, a control focused", Qt::Key_Up, true, false, false, false, std::nullopt},
        {"Left, seekable film", Qt::Key_Left, true, false, false, true, A::seekBack},
        {"Right, seekable film", Qt::Key_Right, true, false, false, true, A::seekForward},
        {"Left, live", Qt::Key_Left, false, false, false, true, std::nullopt},
        {"Right, live", Qt::Key_Right, false, false, false, true, std::nullopt},
        {"Right, a control focused", Qt::Key_Right, true, false, false, false, std::nullopt},
        {"modifier + K", Qt::Key_K, true, false, true, true, std::nullopt},
        {"modifier + M", Qt::Key_M, true, false, true, true, std::nullopt},
        {"modifier + Up", Qt::Key_Up, true, false, true, true, std::nullopt},
        {"blocked K", Qt::Key_K, true, true, false, true, std::nullopt},
        {"blocked Up", Qt::Key_Up, true, true, false, true, std::nullopt},
        {"Return is no shortcut", Qt::Key_Return, true, false, false, true, std::nullopt},
        {"media play is no shortcut", Qt::Key_MediaTogglePlayPause, true, false, false, true, std::nullopt},
        {"lower-case letters are not keys", 'k', true, false, false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pcPlayerKeyAction(c.key, c.seekable, c.blocked, c.modifierDown, c.playerFocused), c.expected)
            << c.what;
        // pcPlayerActionFor() takes no blocked flag. For a blocked row it would still return the
        // action, as blocked K has the same other values as the first row, so those rows are left
        // out.
        if (!c.blocked) {
            EXPECT_EQ(pcPlayerActionFor(c.key, c.seekable, c.modifierDown, c.playerFocused), c.expected) << c.what;
        }
    }
}

TEST(PcPlayerKeys, OnlyControlAltAndSuperCountAsModifiers)
{
    EXPECT_TRUE(playerModifierDown(Qt::ControlModifier));
    EXPECT_TRUE(playerModifierDown(Qt::AltModifier));
    EXPECT_TRUE(playerModifierDown(Qt::MetaModifier));
    // Shift does not hide a Control that is held with it.
    EXPECT_TRUE(playerModifierDown(Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_FALSE(playerModifierDown(Qt::NoModifier));
    // Shift alone leaves the shortcuts working. So does the keypad flag, which Qt sets for keys
    // pressed on the keypad and not for a modifier held down.
    EXPECT_FALSE(playerModifierDown(Qt::ShiftModifier));
    EXPECT_FALSE(playerModifierDown(Qt::KeypadModifier));
    EXPECT_FALSE(playerModifierDown(Qt::ShiftModifier | Qt::KeypadModifier));
}

TEST(PcPlayerKeys, KeyGroupsHoldExactlyTheirKeys)
{
    struct Group
    {
        const char *name;
        // A plain function pointer, so a group's function can be listed by name as long as it
        // takes an int and returns bool.
        bool (*contains)(int);
        QList<int> keys;
    };
    // Groups may overlap: the three media play keys are OK keys too. Other keys, such as Space,
    // belong to OK only.
    const Group groups[] = {
        {"ok", isOkKey,
         {Qt::Key_Select, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPlay,
          Qt::Key_MediaPause}},
        {"media play", isMediaPlayKey, {Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPlay, Qt::Key_MediaPause}},
        {"next channel", isNextChannelKey, {Qt::Key_PageUp, Qt::Key_ChannelUp}},
        {"previous channel", isPreviousChannelKey, {Qt::Key_PageDown, Qt::Key_ChannelDown}},
        {"seek back", isSeekBackKey, {Qt::Key_Left, Qt::Key_AudioRewind}},
        {"seek forward", isSeekForwardKey, {Qt::Key_Right, Qt::Key_AudioForward}},
        {"guide close", isGuideCloseKey, {Qt::Key_Escape, Qt::Key_Back}},
    };
    // Every key any group names, so each group is also checked against the others' keys.
    QList<int> all = {Qt::Key_K, Qt::Key_Up, Qt::Key_Down, Qt::Key_MediaStop, Qt::Key_MediaNext, Qt::Key_Backspace};
    for (const Group &g : groups)
        all += g.keys;
    // Compares both ways, so a missing key fails as well as one too many. Only keys in this list
    // are tried, so a key new to a group has to be added to its row above.
    for (const Group &g : groups)
        for (int key : all)
            EXPECT_EQ(g.contains(key), g.keys.contains(key)) << g.name << " key 0x" << std::hex << key;
}

} // namespace
} // namespace zv
