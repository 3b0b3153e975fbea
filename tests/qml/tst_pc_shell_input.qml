pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "PcShellInput"
        when: windowShown

        Component {
            id: shell
            PcShellInput {
                id: input
                property alias field: field
                property alias page: page
                property alias nav: nav
                anchors.fill: parent
                navigator: QtObject {
                    id: nav
                    property int depth: 2
                    function pop() { depth-- }
                }
                FocusScope {
                    anchors.fill: parent
                    ZelvoFocusable { id: page; width: 100; height: 100; onTap: {} }
                    TextInput { id: field; x: 200; width: 200; height: 40; text: "abc" }
                }
            }
        }

        function test_escape_first_leaves_the_text_field() {
            const s = createTemporaryObject(shell, root)
            s.field.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            verify(!s.field.activeFocus)
            compare(s.nav.depth, 2)
            keyClick(Qt.Key_Escape)
            compare(s.nav.depth, 1)
        }

        function test_fullscreen_keys_never_reach_the_field() {
            const s = createTemporaryObject(shell, root)
            s.field.forceActiveFocus()
            s.field.cursorPosition = 3
            keyClick(Qt.Key_F, Qt.ControlModifier | Qt.MetaModifier)
            keyClick(Qt.Key_F11)
            compare(s.field.text, "abc")
            keyClick(Qt.Key_G)
            compare(s.field.text, "abcg")
        }
    }
}
