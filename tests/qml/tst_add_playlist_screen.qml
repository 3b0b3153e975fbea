pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// TestCase itself is invisible, so the screens live in a visible item beside it.
Item {
    id: stage
    width: 1024
    height: 900

    Component {
        id: screenComponent
        AddPlaylistScreen {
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
            AddPlaylistScreen {
                id: mirroredScreen
                width: parent.width
                height: parent.height
                isFromShell: true
                showBack: true
            }
        }
    }

    SignalSpy { id: backSpy; signalName: "back" }

    TestCase {
        name: "AddPlaylistScreen"
        when: windowShown

        function makeScreen(props: var): AddPlaylistScreen {
            const screen = createTemporaryObject(screenComponent, stage, props)
            verify(screen)
            // As the page that shows it would.
            screen.forceActiveFocus()
            backSpy.clear()
            backSpy.target = screen
            return screen
        }

        function input(screen: Item, fieldName: string): Item {
            return findChild(findChild(screen, fieldName), "inlineInput")
        }

        function test_first_run_shows_the_welcome_and_focuses_the_xtream_chip() {
            const screen = makeScreen({ isFromShell: false })
            verify(findChild(screen, "firstRunHeader").visible)
            verify(!findChild(screen, "addPlaylistAppBar").visible)
            tryVerify(() => findChild(screen, "xtreamChip").activeFocus)
            for (const name of ["nameField", "serverField", "usernameField", "passwordField"])
                verify(findChild(screen, name).visible, name)
            verify(!findChild(screen, "m3uField").visible)
            compare(findChild(screen, "submitLabel").text, "Connect")
            verify(!findChild(screen, "cancelButton").visible)
            verify(!findChild(screen, "errorBox").visible)
        }

        function test_inside_the_shell_an_app_bar_with_back_replaces_the_welcome() {
            const screen = makeScreen({ isFromShell: true, showBack: true })
            verify(findChild(screen, "addPlaylistAppBar").visible)
            verify(!findChild(screen, "firstRunHeader").visible)
            compare(findChild(screen, "addPlaylistTitle").text, "Add playlist")
            const back = findChild(screen, "addPlaylistBack")
            verify(back.visible)
            mouseClick(back)
            compare(backSpy.count, 1)

            const noBack = makeScreen({ isFromShell: true, showBack: false })
            verify(!findChild(noBack, "addPlaylistBack").visible)
            const onboarding = makeScreen({ isFromShell: false, showBack: true })
            verify(!findChild(onboarding, "addPlaylistBack").visible)
        }

        function test_the_form_mirrors_on_a_right_to_left_page() {
            const page = createTemporaryObject(mirroredComponent, stage)
            const screen = page.screen
            screen.forceActiveFocus()
            const at = (item) => item.mapToItem(screen, 0, 0).x
            const back = findChild(screen, "addPlaylistBack")
            verify(at(back) > screen.width / 2, "the back arrow starts the bar at its right, x " + at(back))
            compare(findChild(screen, "addPlaylistBackArrow").text, "\u2192", "back points to the right")
            const title = findChild(screen, "addPlaylistTitle")
            verify(at(title) + title.width <= at(back), "the title lies before the back arrow")
            compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            const xtream = findChild(screen, "xtreamChip")
            const m3u = findChild(screen, "m3uChip")
            const name = findChild(screen, "nameField")
            verify(Math.abs(at(xtream) + xtream.width - (at(name) + name.width)) < 1,
                   "the first chip ends at the form's right edge: " + (at(xtream) + xtream.width) + " / " + (at(name) + name.width))
            verify(at(m3u) < at(xtream), "the second chip follows to its left")
            compare(findChild(name, "fieldLabel").effectiveHorizontalAlignment, Text.AlignRight)
            // The arrows follow what the user sees: Left from the first chip is the second.
            tryVerify(() => xtream.activeFocus)
            keyClick(Qt.Key_Left)
            verify(m3u.activeFocus, "Left leads on to M3U")
        }

        function test_the_m3u_chip_switches_fields_and_the_submit_label() {
            const screen = makeScreen({})
            mouseClick(findChild(screen, "m3uChip"))
            verify(findChild(screen, "m3uField").visible)
            verify(findChild(screen, "epgField").visible)
            verify(!findChild(screen, "serverField").visible)
            verify(!findChild(screen, "passwordField").visible)
            compare(findChild(screen, "submitLabel").text, "Add playlist")
        }

        function test_submitting_blank_fields_marks_each_required_one_and_starts_nothing() {
            const screen = makeScreen({})
            const submit = findChild(screen, "add-playlist-cta")
            tryVerify(() => findChild(screen, "xtreamChip").activeFocus)
            submit.forceActiveFocus()
            keyClick(Qt.Key_Return)
            for (const name of ["nameField", "serverField", "usernameField", "passwordField"])
                compare(findChild(screen, name).errorText, "Required", name)
            verify(!screen.form.busy)

            // Spaces alone do not count.
            const name = input(screen, "nameField")
            name.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(screen.form.name, " ")
            submit.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(findChild(screen, "nameField").errorText, "Required")
            verify(!screen.form.busy)
        }

        function test_the_password_is_typed_into_an_obscured_field() {
            const screen = makeScreen({})
            const password = input(screen, "passwordField")
            compare(password.echoMode, TextInput.Password)
            password.forceActiveFocus()
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_3)
            compare(screen.form.password, "s3")
            verify(password.displayText.indexOf("s3") < 0)
        }

        function test_arrow_keys_walk_the_form() {
            const screen = makeScreen({})
            const xtream = findChild(screen, "xtreamChip")
            tryVerify(() => xtream.activeFocus)
            keyClick(Qt.Key_Right)
            verify(findChild(screen, "m3uChip").activeFocus)
            keyClick(Qt.Key_Left)
            verify(xtream.activeFocus)
            keyClick(Qt.Key_Down)
            verify(input(screen, "nameField").activeFocus)
            keyClick(Qt.Key_Down)
            verify(input(screen, "serverField").activeFocus)
            keyClick(Qt.Key_Up)
            verify(input(screen, "nameField").activeFocus)
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Down)
            verify(input(screen, "passwordField").activeFocus)
            keyClick(Qt.Key_Down)
            verify(findChild(screen, "add-playlist-cta").activeFocus)
        }
    }
}
