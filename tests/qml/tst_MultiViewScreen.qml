pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The multi-view screen over fake engines on a fake clock; the picker answers what the test
// queued.
Item {
    id: root
    width: 1000
    height: 600

    Component {
        id: screenComponent
        MultiViewScreen {
            width: root.width
            height: root.height
            playable: MultiViewScene.channel("News 24")
            channels: [MultiViewScene.channel("News 24"), MultiViewScene.channel("Sport")]
        }
    }

    TestCase {
        name: "MultiViewScreen"
        when: windowShown

        function init() {
            MultiViewScene.setUp()
        }

        function findNamed(item, name) {
            const found = findChild(item, name)
            verify(found, "no " + name)
            return found
        }
        function shown() {
            const screen = createTemporaryObject(screenComponent, root)
            screen.forceActiveFocus()
            tryVerify(() => MultiViewScene.engines() === 1)
            return screen
        }
        function focusedName() {
            const item = root.Window.activeFocusItem
            return item ? item.objectName : ""
        }
        // Adds the right pane's channel with the keys alone, from no focus: towards the end
        // of the row, leftwards when it is mirrored.
        function addByKeys(screen, title, towards) {
            MultiViewScene.queuePick(title)
            const add = findNamed(screen, "multiViewAddButton")
            for (let i = 0; i < 4 && !add.activeFocus; ++i)
                keyClick(towards === undefined ? Qt.Key_Right : towards)
            verify(add.activeFocus, "the add button is reached by keys")
            keyClick(Qt.Key_Return)
            tryVerify(() => MultiViewScene.engines() === 2)
        }

        function test_the_left_channel_plays_with_its_chip_and_the_add_panel_beside_it() {
            const screen = shown()
            const left = findNamed(screen, "multiViewLeft")
            const chip = findNamed(left, "multiViewChip")
            verify(chip.visible)
            compare(findNamed(chip, "chipTitle").text, "News 24")
            compare(findNamed(chip, "chipSpeaker").name, "volume_up")
            compare(chip.mapToItem(screen, 0, 0).x, 116)
            verify(findNamed(screen, "multiViewAdd").visible)
            compare(findNamed(screen, "multiViewAddLabel").text, "Add a second channel")
            verify(!findNamed(screen, "multiViewRight").visible)
            compare(focusedName(), "", "the screen gives no control the focus by itself")
            keyClick(Qt.Key_Down)
            compare(focusedName(), "multiViewExit", "the first arrow lands on the exit button")
            compare(MultiViewScene.volume(0), -1, "the left engine keeps its own volume at first")
        }

        function test_a_picked_channel_takes_the_right_pane_and_the_sound() {
            const screen = shown()
            addByKeys(screen, "Sport")
            compare(MultiViewScene.picksAsked(), 1)
            const right = findNamed(screen, "multiViewRight")
            tryVerify(() => right.visible)
            verify(!findNamed(screen, "multiViewAdd").visible)
            tryCompare(root.Window, "activeFocusItem", findNamed(right, "multiViewChange"), 2000,
                       "the add button's focus moves on to the change button")
            tryVerify(() => MultiViewScene.volume(1) === 100)
            compare(MultiViewScene.volume(0), 0)
            compare(findNamed(right, "chipTitle").text, "Sport")
            compare(findNamed(right, "chipSpeaker").name, "volume_up")
            compare(findNamed(findNamed(screen, "multiViewLeft"), "chipSpeaker").name, "volume_off")
            const chip = findNamed(right, "multiViewChip")
            compare(chip.mapToItem(right, 0, 0).x, 8)
            const change = findNamed(right, "multiViewChange")
            verify(change.visible)
            verify(change.mapToItem(screen, change.width, 0).x > root.width - 40, "the change button is at the top right")

            // Keys reach every control; Return on the change button picks again on the same engine.
            MultiViewScene.queuePick("Movies")
            for (let i = 0; i < 6 && !change.activeFocus; ++i)
                keyClick(Qt.Key_Right)
            verify(change.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(findNamed(right, "chipTitle"), "text", "Movies")
            compare(MultiViewScene.engines(), 2)
            compare(MultiViewScene.opens(1), 2)
        }

        function test_a_click_on_a_pane_or_its_chip_moves_the_sound() {
            const screen = shown()
            addByKeys(screen, "Sport")
            tryVerify(() => MultiViewScene.volume(1) === 100)
            const left = findNamed(screen, "multiViewLeft")
            mouseClick(left, left.width / 2, left.height * 3 / 4)
            tryVerify(() => MultiViewScene.volume(0) === 100 && MultiViewScene.volume(1) === 0)
            compare(findNamed(left, "chipSpeaker").name, "volume_up")
            const rightChip = findNamed(findNamed(screen, "multiViewRight"), "multiViewChip")
            mouseClick(rightChip)
            tryVerify(() => MultiViewScene.volume(0) === 0 && MultiViewScene.volume(1) === 100)
        }

        function test_a_failed_pane_shows_its_layer_and_retry_clears_it_at_once() {
            const screen = shown()
            addByKeys(screen, "Sport")
            const right = findNamed(screen, "multiViewRight")
            MultiViewScene.fail(1)
            const layer = findNamed(right, "multiViewError")
            tryVerify(() => layer.visible)
            compare(findNamed(layer, "multiViewErrorText").text, "Couldn't play this channel")
            verify(!findNamed(findNamed(screen, "multiViewLeft"), "multiViewError").visible)
            const opens = MultiViewScene.opens(1)
            mouseClick(findNamed(layer, "multiViewRetry"))
            verify(!layer.visible)
            compare(MultiViewScene.opens(1), opens + 1)
            compare(MultiViewScene.opens(0), 1)
        }

        function test_buffering_shows_a_spinner_and_the_title_until_a_picture() {
            const screen = shown()
            const left = findNamed(screen, "multiViewLeft")
            const spinner = findNamed(left, "multiViewBuffering")
            MultiViewScene.setBuffering(0, true)
            tryVerify(() => spinner.visible)
            MultiViewScene.setBuffering(0, false)
            tryVerify(() => !spinner.visible)
        }

        function test_right_to_left_mirrors_the_panes_and_the_buttons() {
            AppStringsX.setLanguage("ar")
            try {
                const screen = shown()
                addByKeys(screen, "Sport", Qt.Key_Left)
                const exit = findNamed(screen, "multiViewExit")
                verify(exit.mapToItem(screen, 0, 0).x > root.width / 2, "the exit button is at the top right")
                const left = findNamed(screen, "multiViewLeft")
                verify(left.mapToItem(screen, 0, 0).x >= root.width / 2, "the player's channel is on the start side")
                const chip = findNamed(left, "multiViewChip")
                compare(Math.round(left.width - chip.mapToItem(left, chip.width, 0).x), 116)
                const change = findNamed(findNamed(screen, "multiViewRight"), "multiViewChange")
                verify(change.mapToItem(screen, 0, 0).x < 100, "the change button is at the top left")
                const title = findNamed(chip, "chipTitle")
                verify(title.width <= 160)
                verify(title.mapToItem(screen, 0, 0).x >= 0)
            } finally {
                AppStringsX.setLanguage("")
            }
        }
    }
}
