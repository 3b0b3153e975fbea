pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The top bar's cast button follows the receiver being cast to.
Item {
    id: root
    width: 600
    height: 80

    Row {
        id: bar
        height: 56
        spacing: 8
        Rectangle { objectName: "before"; width: 40; height: 40; color: "grey" }
        CastNavButton { id: button; nav: CastNavProbe.state() }
        Rectangle { objectName: "after"; width: 40; height: 40; color: "grey" }
    }

    TestCase {
        name: "CastNavButton"
        when: windowShown

        function cleanup() {
            CastNavProbe.clear()
        }

        function test_takesNoRoomUntilAReceiverIsAnnounced() {
            CastNavProbe.clear()
            compare(button.width, 0)
            compare(button.visible, false)
            // No gap is left for it either.
            compare(bar.children[2].x, 48)

            CastNavProbe.announce("Living Room")
            tryVerify(() => button.width > 0)
            verify(button.visible)
            compare(button.nav.tip, "Casting · Living Room")
            tryCompare(bar.children[2], "x", 48 + button.width + 8)

            CastNavProbe.clear()
            tryCompare(button, "width", 0)
            compare(button.visible, false)
            tryCompare(bar.children[2], "x", 48)
        }
    }
}
