/*
 * Exercises the on-screen keyboard's controller without any QML: its rows of keys, typing,
 * pasting, preview, focus moves and input from a physical keyboard. Keys are addressed by ids made
 * of a row id and a position, such as c1:0, and activating one changes the text or the layout, or
 * asks to close. Signal spies watch which actions report an edit and which ask to close. The last
 * test connects the controller to a provider container and a preferences file.
 */
#include "widgets/tv_keyboard_controller.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "state/preference_switches.h"
#include "widgets/own_keyboard_switch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Kb = TvKeyboardController;

// Gives what identifies each key in a row: its labelKey if set, else its label, else its icon
// name. A row that is not shown gives an empty list, which then fails the comparison.
QStringList rowLabels(const Kb &kb, const QString &rowId)
{
    for (const Kb::Row &row : kb.layout()) {
        if (row.id != rowId)
            continue;
        QStringList out;
        for (const Kb::Key &k : row.keys)
            out << (k.labelKey.isEmpty() ? (k.label.isEmpty() ? k.icon : k.label) : k.labelKey);
        return out;
    }
    return {};
}

QStringList rowIds(const Kb &kb)
{
    QStringList out;
    for (const Kb::Row &row : kb.layout())
        out << row.id;
    return out;
}

TEST(TvKeyboardLayout, LettersAndSymbolsLayersHoldTheirRows)
{
    Kb kb;
    EXPECT_EQ(kb.layer(), Kb::Layer::Letters);
    EXPECT_EQ(rowIds(kb), (QStringList{"c0", "c1", "c2", "c3", "fn"}));
    EXPECT_EQ(rowLabels(kb, "c0").join(""), "1234567890");
    EXPECT_EQ(rowLabels(kb, "c1").join(""), "qwertyuiop");
    EXPECT_EQ(rowLabels(kb, "c2"), (QStringList{"a", "s", "d", "f", "g", "h", "j", "k", "l", "backspace"}));
    EXPECT_EQ(rowLabels(kb, "c3"), (QStringList{"keyboard_capslock", "z", "x", "c", "v", "b", "n", "m", ".", "-"}));
    EXPECT_EQ(rowLabels(kb, "fn"), (QStringList{"kbd_symbols", "kbd_paste", "kbd_space", "kbd_clear", "kbd_device_keyboard", "done"}));
    // A missing key gives null, so this must hold before the next line reads through the pointer.
    ASSERT_NE(kb.key("c1:0"), nullptr);
    EXPECT_TRUE(kb.key("c1:0")->autofocus);

    kb.switchLayer();
    EXPECT_EQ(kb.layer(), Kb::Layer::Symbols);
    EXPECT_EQ(rowIds(kb), (QStringList{"c0", "c1", "c2", "c3", "c4", "fn"}));
    EXPECT_EQ(rowLabels(kb, "c1").join(""), ".,:;/\\?!");
    EXPECT_EQ(rowLabels(kb, "c2").mid(0, 8).join(""), "@#%&_-=+");
    EXPECT_EQ(rowLabels(kb, "c2").last(), "backspace");
    EXPECT_EQ(rowLabels(kb, "c3").join(""), "~^$*'\"`|");
    EXPECT_EQ(rowLabels(kb, "c4").join(""), "()[]{}<>");
    EXPECT_EQ(rowLabels(kb, "fn").first(), "kbd_letters");
    for (const Kb::Row &row : kb.layout())
        for (const Kb::Key &k : row.keys)
            EXPECT_FALSE(k.autofocus) << k.id.toStdString();
}

TEST(TvKeyboardLayout, FunctionRowVariantsAndWidths)
{
    Kb kb;
    const QList<Kb::Key> &fn = kb.layout().last().keys;
    ASSERT_EQ(fn.size(), 6);
    const Kb::KeyVariant variants[] = {Kb::KeyVariant::Toggle, Kb::KeyVariant::Toggle, Kb::KeyVariant::Normal,
                                       Kb::KeyVariant::Danger, Kb::KeyVariant::Toggle, Kb::KeyVariant::Accent};
    // Widths count single keys; the ids follow the position in the row, whatever the key's width.
    const int widths[] = {1, 2, 3, 2, 3, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fn[i].variant, variants[i]) << i;
        EXPECT_EQ(fn[i].widthUnits, widths[i]) << i;
        EXPECT_EQ(fn[i].id, QStringLiteral("fn:%1").arg(i));
    }
    EXPECT_EQ(kb.key("c2:9")->variant, Kb::KeyVariant::Accent);
    EXPECT_TRUE(kb.key("c2:9")->hasMore);
}

TEST(TvKeyboardLayout, KeySizesLineUpWithSingleKeys)
{
    // A key of n units covers n single keys and the gaps between them: 3 x 48 + 2 x 8 = 160, or 3
    // x 60 + 2 x 8 = 196 for large keys.
    struct Case { int units; bool large; int width; int height; };
    const Case cases[] = {
        {1, false, 48, 48}, {2, false, 104, 48}, {3, false, 160, 48}, {1, true, 60, 60}, {3, true, 196, 60},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Kb::keyWidth(c.units, c.large), c.width) << c.units << c.large;
        EXPECT_EQ(Kb::keyHeight(c.large), c.height) << c.units << c.large;
    }
    // The model QML draws from carries the same sizes.
    Kb kb;
    const QVariantMap paste = kb.rows().last().toMap().value("keys").toList().at(1).toMap();
    EXPECT_EQ(paste.value("width").toInt(), 104);
    EXPECT_EQ(paste.value("height").toInt(), 48);
}

TEST(TvKeyboardLayout, NumericLayoutIsAPadOfBigKeys)
{
    Kb kb;
    kb.setNumeric(true);
    EXPECT_EQ(rowIds(kb), (QStringList{"n0", "n1", "n2", "n3"}));
    EXPECT_EQ(rowLabels(kb, "n0").join(""), "123");
    EXPECT_EQ(rowLabels(kb, "n1").join(""), "456");
    EXPECT_EQ(rowLabels(kb, "n2").join(""), "789");
    EXPECT_EQ(rowLabels(kb, "n3"), (QStringList{"backspace", "0", "check"}));
    EXPECT_TRUE(kb.key("n0:0")->autofocus);
    for (const Kb::Row &row : kb.layout())
        for (const Kb::Key &k : row.keys)
            EXPECT_TRUE(k.large) << k.id.toStdString();
    EXPECT_EQ(kb.previewIcon(), "pin");
}

TEST(TvKeyboardTyping, KeysTypeBackspaceAndClear)
{
    Kb kb;
    QSignalSpy edited(&kb, &Kb::edited);
    kb.activate("c1:0");  // q
    kb.activate("c3:1");  // z
    kb.activate("fn:2");  // space
    kb.activate("c0:4");  // 5
    EXPECT_EQ(kb.text(), "qz 5");
    ASSERT_EQ(edited.size(), 4);
    EXPECT_EQ(edited.last().at(0).toString(), "qz 5");

    kb.activate("c2:9"); // backspace
    // Both deletions remove one character: "qz 5" becomes "qz " and then "qz".
    kb.more("c2:9");     // its long press deletes as well
    EXPECT_EQ(kb.text(), "qz");
    kb.activate("fn:3"); // clear
    EXPECT_EQ(kb.text(), "");
    EXPECT_EQ(edited.last().at(0).toString(), "");

    // Nothing to delete or clear: no change is reported.
    const auto before = edited.size();
    kb.backspace();
    kb.clear();
    EXPECT_EQ(edited.size(), before);
}

TEST(TvKeyboardTyping, ShiftStaysOnUntilCapsIsPressed)
{
    Kb kb;
    kb.setStartUppercase(true);
    EXPECT_TRUE(kb.shift());
    // The caps key carries the shift state in its variant, so a change of shift has to reach the
    // key list as well.
    EXPECT_EQ(kb.key("c3:0")->variant, Kb::KeyVariant::ToggleActive);
    kb.activate("c1:0");
    kb.activate("c1:1");
    EXPECT_EQ(kb.text(), "QW");
    kb.activate("c3:0"); // caps off
    EXPECT_FALSE(kb.shift());
    EXPECT_EQ(kb.key("c3:0")->variant, Kb::KeyVariant::Toggle);
    kb.activate("c1:2");
    EXPECT_EQ(kb.text(), "QWe");
    // Digits and symbols do not follow the shift.
    kb.toggleShift();
    kb.activate("c0:0");
    kb.activate("c3:8");
    EXPECT_EQ(kb.text(), "QWe1.");
}

TEST(TvKeyboardTyping, LengthLimitIgnoresTypingAndCutsPastes)
{
    struct Case { const char *name; QString start; QString paste; int max; QString expected; };
    // Two UTF-16 units, of which the high half is 0xD83D; the limit counts units, so three faces
    // need six and a limit of 5 keeps two.
    const QString face = QString::fromUtf8("\U0001F600");
    const Case cases[] = {
        {"paste cut to fit", "abc", "defg", 4, "abcd"},
        {"no limit", "abc", "defg", 0, "abcdefg"},
        {"emoji that does not fit whole is left out", "abc", face, 4, "abc"},
        {"emoji that fits is kept", "ab", face, 4, "ab" + face},
        {"cut lands behind the pair, not inside", "a", "b" + face + "c", 3, "ab"},
        {"cut keeps whole pairs", "", face + face + face, 5, face + face},
        {"full text takes nothing", "abcd", "e", 4, "abcd"},
    };
    for (const Case &c : cases) {
        Kb kb;
        kb.setMaxLength(c.max);
        kb.setText(c.start);
        // Starting from "a" with a limit of 3 there is room for two units: b and the high half of
        // the face. The half is dropped, and the c behind it does not move up into the gap, so the
        // result is "ab".
        kb.pasteText(c.paste);
        EXPECT_EQ(kb.text(), c.expected) << c.name;
        EXPECT_FALSE(kb.text().endsWith(QChar(0xD83D))) << c.name; // never a lone high surrogate
    }

    Kb kb;
    kb.setMaxLength(2);
    QSignalSpy edited(&kb, &Kb::edited);
    kb.activate("c1:0");
    kb.activate("c1:1");
    kb.activate("c1:2");
    kb.activate("fn:2");
    EXPECT_EQ(kb.text(), "qw");
    EXPECT_EQ(edited.size(), 2); // the ignored keys report nothing
}

TEST(TvKeyboardTyping, BackspaceRemovesAWholeSurrogatePair)
{
    Kb kb;
    kb.setText(QString::fromUtf8("a\U0001F600"));
    // Removing one unit would leave the high half behind after the a.
    kb.backspace();
    EXPECT_EQ(kb.text(), "a");
}

TEST(TvKeyboardTyping, PasteReadsTheClipboard)
{
    // The clipboard is shared by the whole application, so the test puts in what it expects to
    // read.
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    Kb kb;
    kb.setMaxLength(4);
    kb.setText("abc");
    clipboard->setText("defg");
    kb.activate("fn:1");
    EXPECT_EQ(kb.text(), "abcd");

    Kb empty;
    clipboard->clear();
    QSignalSpy edited(&empty, &Kb::edited);
    empty.paste();
    EXPECT_EQ(edited.size(), 0);
}

TEST(TvKeyboardPreview, ShowsBulletsHintOrTextWithItsIcon)
{
    Kb kb;
    kb.setHint("Search");
    EXPECT_EQ(kb.previewText(), "Search");
    EXPECT_TRUE(kb.previewIsHint());
    EXPECT_EQ(kb.previewIcon(), "search");
    kb.setLabel("Name");
    EXPECT_EQ(kb.previewIcon(), "keyboard");
    // The lock takes precedence over the icon that the label brought in.
    kb.setObscure(true);
    EXPECT_EQ(kb.previewIcon(), "lock");
    kb.setText(QString::fromUtf8("secret\U0001F600"));
    // One bullet per character, not per unit: the text has 8 UTF-16 units but gives 7 bullets.
    EXPECT_EQ(kb.previewText(), QString(7, QChar(0x2022)));
    EXPECT_FALSE(kb.previewIsHint());
    kb.setObscure(false);
    EXPECT_EQ(kb.previewText(), QString::fromUtf8("secret\U0001F600"));
}

TEST(TvKeyboardFocus, ArrowMovesWrapAndClampByPosition)
{
    // The fn row has 6 keys and c3 has 10, so moving down from c3:9 lands on the last one, fn:5,
    // while going up from fn:5 keeps position 5 although the keys differ in width.
    struct Case { const char *from; int key; const char *to; };
    const Case cases[] = {
        {"fn:5", Qt::Key_Down, "c0:5"},  // wraps to the first row, keeps the position
        {"fn:5", Qt::Key_Up, "c3:5"},    // positions, not widths
        {"c0:9", Qt::Key_Right, "c0:0"}, // wraps within the row
        {"c0:0", Qt::Key_Left, "c0:9"},
        {"c3:9", Qt::Key_Down, "fn:5"},  // clamped to the shorter row
        {"c0:3", Qt::Key_Up, "fn:3"},
        {"c1:4", Qt::Key_Down, "c2:4"},
        {"zz:1", Qt::Key_Down, ""},      // not a shown row: passes on
        {"", Qt::Key_Down, ""},          // nothing focused: passes on
        {"c1:1", Qt::Key_A, ""},
    };
    Kb kb;
    for (const Case &c : cases)
        EXPECT_EQ(kb.moveTarget(c.key, c.from), QString::fromLatin1(c.to)) << c.from << " " << c.key;
}

TEST(TvKeyboardFocus, LayerSwitchKeepsThePositionClampedToItsRow)
{
    Kb kb;
    // The layer is switched first; the id handed in still names the place in the old layer.
    kb.switchLayer();
    // Row c1 has ten letters but eight symbols, so position 9 is clamped to 7.
    EXPECT_EQ(kb.focusAfterLayerSwitch("c1:9"), "c1:7"); // "p" becomes "!"
    EXPECT_EQ(kb.focusAfterLayerSwitch("fn:0"), "fn:0");
    EXPECT_EQ(kb.focusAfterLayerSwitch(""), "c0:0");
    kb.switchLayer();
    EXPECT_EQ(kb.focusAfterLayerSwitch("c4:3"), "c0:3"); // a row the letters lack: the first row
}

TEST(TvKeyboardHardware, PhysicalKeysTypeDeleteAndClose)
{
    Kb kb;
    QSignalSpy done(&kb, &Kb::done);
    // Enter before any physical typing belongs to the focused on-screen key.
    EXPECT_FALSE(kb.handleHardwareKey(Qt::Key_Return, "\r"));
    EXPECT_FALSE(kb.typedOnHardware());
    // From here on the controller knows that a physical keyboard is in use, and Enter closes
    // instead of being left to the focused key.
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_X, "x"));
    EXPECT_TRUE(kb.typedOnHardware());
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_Space, " "));
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_Y, "Y"));
    EXPECT_EQ(kb.text(), "x Y");
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_Backspace, "\b"));
    EXPECT_EQ(kb.text(), "x ");
    EXPECT_EQ(done.size(), 0);
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_Enter, "\r"));
    // The spy keeps counting, since signalling done does not stop this controller from taking
    // keys: Escape makes it two.
    EXPECT_EQ(done.size(), 1);
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_Escape, "\x1b"));
    EXPECT_EQ(done.size(), 2);

    // Control characters, delete, keys without text and characters outside the basic plane.
    EXPECT_FALSE(kb.handleHardwareKey(Qt::Key_V, "\x16"));
    EXPECT_FALSE(kb.handleHardwareKey(Qt::Key_Delete, QString(QChar(127))));
    EXPECT_FALSE(kb.handleHardwareKey(Qt::Key_Shift, ""));
    EXPECT_FALSE(kb.handleHardwareKey(0, QString::fromUtf8("\U0001F600")));
    EXPECT_FALSE(kb.handleHardwareKey(0, QString(QChar(0xD83D))));
    EXPECT_EQ(kb.text(), "x ");
}

TEST(TvKeyboardHardware, NumericLayoutTakesDigitsOnly)
{
    Kb kb;
    kb.setNumeric(true);
    EXPECT_FALSE(kb.handleHardwareKey(Qt::Key_A, "a"));
    // A refused letter does not count as physical typing, so Enter would still belong to the
    // focused key.
    EXPECT_FALSE(kb.typedOnHardware());
    EXPECT_TRUE(kb.handleHardwareKey(Qt::Key_7, "7"));
    EXPECT_EQ(kb.text(), "7");
    // The pad's bottom row is backspace, 0 and check, so position 1 types a 0 and position 2
    // closes.
    kb.activate("n3:1");
    EXPECT_EQ(kb.text(), "70");
    QSignalSpy done(&kb, &Kb::done);
    kb.activate("n3:2");
    EXPECT_EQ(done.size(), 1);
}

TEST(TvKeyboardHardware, DeviceKeyboardKeySwitchesTheOwnKeyboardOffAndCloses)
{
    // The folder, the store and the container are declared in this order so that each outlives
    // what is built on it: the container is given a pointer to the store.
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath("prefs.json"));
    ProviderContainer container({preferencesStoreProvider.overrideWithValue(&prefs)});
    // Switched on first, so that the off state below must come from the key press.
    container.read(ownKeyboardProvider.notifier()).set(true);
    ASSERT_TRUE(OwnKeyboardSwitch::read(&container));

    Kb kb;
    // Attached before the key press: the device keyboard key has to reach the setting through this
    // container.
    kb.attach(container);
    QSignalSpy done(&kb, &Kb::done);
    kb.activate("fn:4");
    EXPECT_EQ(done.size(), 1);
    EXPECT_FALSE(OwnKeyboardSwitch::read(&container));
    EXPECT_EQ(prefs.getBool("use_own_keyboard"), std::optional<bool>(false));
}

} // namespace
} // namespace zv
