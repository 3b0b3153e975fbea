pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The screen without a profile to load: what it lays out and how its controls drive the form.
Item {
    id: stage
    width: 900
    height: 1200

    Component {
        id: screenComponent
        CreateProfileScreen {
            width: stage.width
            height: stage.height
            title: "Personalise your profile"
        }
    }

    SignalSpy { id: doneSpy; signalName: "done" }

    TestCase {
        name: "CreateProfileScreen"
        when: windowShown

        function make(): CreateProfileScreen {
            const screen = createTemporaryObject(screenComponent, stage)
            verify(screen)
            doneSpy.clear()
            doneSpy.target = screen
            waitForRendering(screen)
            return screen
        }
        function tap(item: Item) {
            verify(item, "item to tap")
            mouseClick(item)
        }

        function test_the_bar_shows_the_title_and_skip_finishes() {
            const screen = make()
            compare(findChild(screen, "profileTitle").text, "Personalise your profile")
            tap(findChild(screen, "skipButton"))
            compare(doneSpy.count, 1)
        }

        function test_typing_a_name_redraws_the_preview_letter() {
            const screen = make()
            const preview = findChild(screen, "avatarPreview")
            compare(findChild(preview, "avatarLetter").text, "?")
            // The field reports each edit through its edited signal.
            findChild(screen, "nameField").edited("zo")
            compare(screen.form.name, "zo")
            compare(preview.token, "letter:Z:0")
            compare(findChild(preview, "avatarLetter").text, "Z")
        }

        function test_the_icon_picker_shows_only_for_the_icon_kind() {
            const screen = make()
            verify(!findChild(screen, "iconPicker").visible)
            tap(findChild(screen, "iconChip"))
            verify(findChild(screen, "iconPicker").visible)
            tap(findChild(screen, "icon_rocket"))
            tap(findChild(screen, "swatch_7"))
            compare(screen.form.token, "icon:rocket:7")
            const preview = findChild(screen, "avatarPreview")
            verify(findChild(preview, "avatarIcon").visible)
            verify(Qt.colorEqual(preview.color, ProfileAvatarStyle.colours[7]))
            tap(findChild(screen, "letterChip"))
            verify(!findChild(screen, "iconPicker").visible)
            compare(screen.form.token, "letter:?:7")
        }

        function test_the_pin_field_follows_the_lock_switch() {
            const screen = make()
            verify(!findChild(screen, "pinField").visible)
            tap(findChild(screen, "pinSwitch"))
            verify(screen.form.lockWithPin)
            verify(findChild(screen, "pinField").visible)
            tap(findChild(screen, "kidSwitch"))
            verify(screen.form.kid)
            verify(!findChild(screen, "profileMessage").visible)
        }
    }
}
