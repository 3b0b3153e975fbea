pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1000
    height: 700

    // Narrow enough that the twelve colours wrap onto a second line of five.
    Item {
        id: narrow
        width: 300
        height: 700
    }

    // The state lives and goes with its dialog, as the opener keeps it.
    Component {
        id: dialogComponent
        PlaylistEditDialog {
            id: made
            property string startName
            state: PlaylistEditDialogState { name: made.startName }
        }
    }
    SignalSpy {
        id: answers
        signalName: "answered"
    }

    TestCase {
        name: "PlaylistEditDialog"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function openOn(parentItem: Item, name: string): var {
            const dialog = createTemporaryObject(dialogComponent, parentItem, { startName: name })
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryVerify(() => dialog.opened)
            return dialog
        }
        function named(dialog, name: string): Item {
            const found = findChild(dialog.contentItem, name)
            verify(found, name)
            return found
        }

        function test_the_name_stops_at_thirty_characters() {
            const dialog = openOn(root, "abcdefghijklmnopqrstuvwxyz12")
            const input = findChild(named(dialog, "nameField"), "inlineInput")
            tryVerify(() => input.activeFocus)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(dialog.state.name.length, 30)
            keyClick(Qt.Key_C)
            compare(dialog.state.name, "abcdefghijklmnopqrstuvwxyz12ab", "a 31st character cannot be typed")
            compare(input.text, dialog.state.name)
        }

        function test_keys_choose_a_colour_and_an_icon_and_save() {
            const dialog = openOn(root, "Sports")
            compare(dialog.state.colourIndex, 0)
            compare(dialog.state.iconIndex, -1)
            keyClick(Qt.Key_Down)
            verify(named(dialog, "colour0").activeFocus, "Down from the name reaches the chosen colour")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            verify(named(dialog, "colour2").activeFocus)
            compare(dialog.state.colourIndex, 0, "focus alone chooses nothing")
            keyClick(Qt.Key_Return)
            compare(dialog.state.colourIndex, 2)
            verify(named(dialog, "colour2").selected)
            verify(!named(dialog, "colour0").selected)

            keyClick(Qt.Key_Down)
            verify(named(dialog, "icon-1").activeFocus, "the icon row starts on the chosen square, here none")
            verify(named(dialog, "icon-1").selected)
            keyClick(Qt.Key_Right)
            verify(named(dialog, "icon0").activeFocus)
            keyClick(Qt.Key_Return)
            compare(dialog.state.iconIndex, 0)
            verify(!named(dialog, "icon-1").selected)
            // Drawn in the chosen colour, and following it.
            const glyph = findChild(named(dialog, "icon0"), "iconGlyph")
            compare(glyph.name, "looks_one")
            verify(Qt.colorEqual(glyph.color, dialog.state.colours[2]))
            dialog.state.selectColour(5)
            verify(Qt.colorEqual(glyph.color, dialog.state.colours[5]))

            keyClick(Qt.Key_Down)
            verify(named(dialog, "saveButton").activeFocus)
            keyClick(Qt.Key_Left)
            verify(named(dialog, "cancelButton").activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
            tryVerify(() => !dialog.visible)
            compare(answers.count, 1, "closing after the answer answers nothing more")
        }

        function test_wrapped_colours_step_by_line_data() {
            return [
                { tag: "down to the shorter line", from: 5, key: Qt.Key_Down, to: "colour11" },
                { tag: "down from the last line", from: 8, key: Qt.Key_Down, to: "icon-1" },
                { tag: "up a line", from: 9, key: Qt.Key_Up, to: "colour2" },
                { tag: "up from the first line", from: 3, key: Qt.Key_Up, to: "inlineInput" },
                { tag: "left at the start stays", from: 0, key: Qt.Key_Left, to: "colour0" },
                { tag: "right at the end stays", from: 11, key: Qt.Key_Right, to: "colour11" },
            ]
        }
        function test_wrapped_colours_step_by_line(data) {
            const dialog = openOn(narrow, "Narrow")
            compare(dialog.contentWidth, 280, "never narrower than 280")
            verify(named(dialog, "colour7").y > named(dialog, "colour6").y, "seven on the first line")
            named(dialog, "colour" + data.from).forceActiveFocus()
            keyClick(data.key)
            const target = data.to === "inlineInput" ? findChild(named(dialog, "nameField"), "inlineInput")
                                                     : named(dialog, data.to)
            verify(target.activeFocus)
            // The icon row's reveal animation ends before the dialog goes, or Qt warns.
            if (data.to === "icon-1")
                wait(300)
        }

        function test_dismissing_answers_no_and_the_mouse_chooses() {
            const dialog = openOn(root, "Sports")
            compare(dialog.contentWidth, 560, "80 % of a wide window is held at 560")
            mouseClick(named(dialog, "colour4"))
            compare(dialog.state.colourIndex, 4)
            mouseClick(named(dialog, "icon0"))
            compare(dialog.state.iconIndex, 0)
            mouseClick(named(dialog, "icon-1"))
            compare(dialog.state.iconIndex, -1)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], false)
        }
    }
}
