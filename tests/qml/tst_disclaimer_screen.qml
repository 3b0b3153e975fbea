pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// TestCase itself is invisible, so the screens live in a visible item beside it.
Item {
    id: stage
    width: 1024
    height: 640

    Component {
        id: screenComponent
        DisclaimerScreen {
            width: stage.width
            height: stage.height
        }
    }

    // A right-to-left page: the root mirrors its layout and every child inherits it.
    Component {
        id: mirroredComponent
        Item {
            width: stage.width
            height: stage.height
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            property alias screen: mirroredScreen
            DisclaimerScreen {
                id: mirroredScreen
                width: parent.width
                height: parent.height
            }
        }
    }

    SignalSpy { id: spy; signalName: "acknowledged" }

    TestCase {
        name: "DisclaimerScreen"
        when: windowShown

        function makeScreen(acknowledgeable: bool): DisclaimerScreen {
            const screen = createTemporaryObject(screenComponent, stage, { acknowledgeable: acknowledgeable })
            verify(screen)
            spy.clear()
            spy.target = screen
            return screen
        }

        function test_first_run_form_focuses_the_button_and_acknowledges_by_key_or_click() {
            const screen = makeScreen(true)
            const button = findChild(screen, "understandButton")
            verify(button.visible)
            verify(!findChild(screen, "disclaimerTitleBar").visible)
            tryVerify(() => button.activeFocus)
            compare(findChild(screen, "disclaimerTitle").text, "ZelvoView Pro is a media player")

            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            keyClick(Qt.Key_Enter)
            compare(spy.count, 2)
            mouseClick(button)
            compare(spy.count, 3)
        }

        function test_settings_form_has_a_title_bar_and_no_button() {
            const screen = makeScreen(false)
            verify(!findChild(screen, "understandButton").visible)
            verify(findChild(screen, "disclaimerTitleBar").visible)
            screen.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(spy.count, 0)
        }

        function test_the_settings_title_starts_at_the_right_on_a_right_to_left_page() {
            const page = createTemporaryObject(mirroredComponent, stage)
            const title = findChild(page.screen, "disclaimerBarTitle")
            compare(title.text, "About ZelvoView Pro")
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            const end = title.mapToItem(page.screen, title.width, 0).x
            compare(end, page.screen.width - 24)
        }

        function test_body_keeps_its_margins_on_a_narrow_window() {
            const screen = makeScreen(true)
            screen.width = 400
            const body = findChild(screen, "disclaimerBody")
            compare(body.width, 400 - 48)
            verify(body.text.indexOf("does not provide") > 0)
        }
    }
}
