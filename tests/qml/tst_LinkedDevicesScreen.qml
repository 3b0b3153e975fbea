pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The linked devices page's keys over the service stand-in: arrows walk its controls, past the
// last one they scroll the page by 40% of the window's height in 220 ms, and at its end they go
// on to whatever holds the page.
Item {
    id: root
    width: 900
    height: 480

    Component {
        id: holderComponent
        FocusScope {
            id: holder
            property alias page: page
            property int passedOn: 0
            width: root.width
            height: root.height
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Down || event.key === Qt.Key_Up)
                    holder.passedOn += 1
            }
            LinkedDevicesScreen {
                id: page
                anchors.fill: parent
                focus: true
            }
        }
    }
    Component {
        id: mirroredComponent
        FocusScope {
            id: mirrored
            property alias page: mirroredPage
            property int passedOn: 0
            width: root.width
            height: root.height
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Down || event.key === Qt.Key_Up)
                    mirrored.passedOn += 1
            }
            LinkedDevicesScreen {
                id: mirroredPage
                anchors.fill: parent
                focus: true
            }
        }
    }

    TestCase {
        name: "LinkedDevicesScreen"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            LinkedDevicesScene.setUp()
        }

        function focused(): Item { return root.Window.window.activeFocusItem }
        // The nearest name at or above the focused item, as the focus trace names it.
        function focusedName(): string {
            for (let at = focused(); at; at = at.parent) {
                if (at.objectName !== "")
                    return at.objectName
            }
            return ""
        }
        function revealing(list: Flickable): bool {
            const reveal = findChild(list, "zvReveal_contentY")
            return reveal !== null && reveal.state === 2
        }
        function inView(list: Flickable, item: Item): bool {
            const at = item.mapToItem(list, 0, 0)
            return at.y >= -0.5 && at.y + item.height <= list.height + 0.5
        }

        function test_arrows_walk_the_controls_then_scroll_then_go_on_data() {
            return [
                { tag: "left to right", component: holderComponent },
                { tag: "mirrored", component: mirroredComponent },
            ]
        }
        function test_arrows_walk_the_controls_then_scroll_then_go_on(data) {
            const holder = createTemporaryObject(data.component, root)
            verify(holder)
            holder.forceActiveFocus()
            const page = holder.page
            tryCompare(page.controller, "loading", false)
            tryCompare(page.controller, "hasOwnCode", true)
            tryVerify(() => focusedName() === "linkCopyButton")
            compare(findChild(page, "linkOwnCode").text, page.controller.ownCode)

            const list = page.list
            const scroll = findChild(page, "linkedDevicesScrollAnimation")
            verify(scroll)
            compare(scroll.duration, 220)
            const step = 0.4 * root.Window.window.height
            let startedAt = -1
            const started = () => { startedAt = list.contentY }
            scroll.started.connect(started)

            const walked = []
            let fullSteps = 0
            for (let i = 0; i < 30 && holder.passedOn === 0; ++i) {
                tryVerify(() => !scroll.running && !revealing(list))
                const before = focused()
                startedAt = -1
                keyClick(Qt.Key_Down)
                if (focused() !== before) {
                    walked.push(focusedName())
                    tryVerify(() => inView(list, focused()), 2000, "the focused control is in view")
                    continue
                }
                if (holder.passedOn > 0)
                    break
                verify(startedAt >= 0, "a Down that moves no focus scrolls")
                const end = list.contentHeight - list.height
                compare(scroll.to, Math.min(startedAt + step, end))
                if (scroll.to === startedAt + step)
                    fullSteps += 1
                tryCompare(list, "contentY", scroll.to)
            }
            scroll.started.disconnect(started)
            compare(walked.filter(name => name === "linkSyncNowButton").length, 1)
            compare(focusedName(), "linkSyncNowButton")
            verify(fullSteps > 0, "at least one step of 40% of the window")
            compare(list.contentY, list.contentHeight - list.height)
            compare(holder.passedOn, 1)
            verify(inView(list, focused()))
        }

        function test_each_row_shows_its_device_and_only_direct_links_unlink() {
            LinkedDevicesScene.linkDevices([
                { id: "00000000AAAA", name: "<b>Kitchen</b>", watching: "NF - Dark Matter" },
                { id: "00000000BBBB", name: "Attic", via: "00000000AAAA" },
            ])
            const holder = createTemporaryObject(holderComponent, root)
            holder.forceActiveFocus()
            const page = holder.page
            tryCompare(page.controller, "loading", false)
            const kitchen = findChild(page, "linkedDevice0")
            const attic = findChild(page, "linkedDevice1")
            verify(kitchen && attic)
            const name = findChild(kitchen, "linkedDeviceName")
            compare(name.text, "<b>Kitchen</b>")
            compare(name.textFormat, Text.PlainText)
            compare(findChild(kitchen, "linkedDeviceWatching").text, "Watching Netflix - Dark Matter")
            verify(findChild(kitchen, "linkedDeviceWatching").visible)
            verify(!findChild(kitchen, "linkedDeviceVia").visible)
            verify(findChild(kitchen, "linkUnlinkButton").visible)
            compare(findChild(attic, "linkedDeviceName").text, "Attic")
            verify(!findChild(attic, "linkedDeviceWatching").visible)
            verify(findChild(attic, "linkedDeviceVia").visible)
            compare(findChild(attic, "linkedDeviceVia").text, "Connected through another device")
            verify(!findChild(attic, "linkUnlinkButton").visible)

            // Unlink asks first; Cancel keeps the link and hands the focus back.
            const unlink = findChild(kitchen, "linkUnlinkButton")
            unlink.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => focusedName() === "linkDialogCancel")
            compare(findChild(root.Window.window.contentItem, "linkDialogBody").text,
                    "Stop sharing watch progress with <b>Kitchen</b>? You can link it again any time.")
            keyClick(Qt.Key_Return)
            tryVerify(() => focused() === unlink)
            compare(LinkedDevicesScene.unlinked(), [])
            keyClick(Qt.Key_Return)
            tryVerify(() => focusedName() === "linkDialogCancel")
            keyClick(Qt.Key_Right)
            tryVerify(() => focusedName() === "linkDialogConfirm")
            keyClick(Qt.Key_Return)
            tryVerify(() => LinkedDevicesScene.unlinked().length === 1)
            compare(LinkedDevicesScene.unlinked(), ["00000000AAAA"])
            tryCompare(page.controller, "busy", false)
            // Attic was reached through Kitchen only: nothing is left, and the focus, whose row
            // went, is on Link device.
            tryVerify(() => findChild(page, "linkNoneYet").visible)
            tryVerify(() => focusedName() === "linkDeviceButton")
        }

        function typeText(text: string) {
            for (const c of text)
                keyClick(c)
        }

        // Down until `target` has the focus: a control beyond the window's edge is reached
        // once the page has scrolled to it.
        function downTo(page: Item, target: Item) {
            for (let i = 0; i < 4 && focused() !== target; ++i) {
                tryVerify(() => !findChild(page, "linkedDevicesScrollAnimation").running && !revealing(page.list))
                keyClick(Qt.Key_Down)
            }
            compare(focused(), target)
            tryVerify(() => inView(page.list, target) && !revealing(page.list))
        }

        function test_the_fields_take_what_is_typed_into_the_page() {
            const holder = createTemporaryObject(holderComponent, root)
            holder.forceActiveFocus()
            const page = holder.page
            tryCompare(page.controller, "loading", false)
            tryVerify(() => focusedName() === "linkCopyButton")
            const code = findChild(page, "linkCodeField")
            const pin = findChild(page, "linkPinField")
            downTo(page, code.focusItem)
            keyClick("a")
            keyClick("b")
            compare(page.controller.codeInput, "ab")
            downTo(page, pin.focusItem)
            keyClick("1")
            compare(page.controller.pinInput, "1")
        }

        function test_a_claim_typed_by_keys_links_and_clears_both_fields() {
            const kitchen = LinkedDevicesScene.otherDevice("00000000AAAA", "Kitchen")
            const holder = createTemporaryObject(holderComponent, root)
            holder.forceActiveFocus()
            const page = holder.page
            tryCompare(page.controller, "loading", false)
            tryVerify(() => focusedName() === "linkCopyButton")
            const code = findChild(page, "linkCodeField")
            const pin = findChild(page, "linkPinField")
            downTo(page, code.focusItem)
            typeText(kitchen.code.toLowerCase())
            downTo(page, pin.focusItem)
            typeText(kitchen.pin)
            compare(code.text, kitchen.code.toLowerCase())
            downTo(page, findChild(page, "linkDeviceButton"))
            keyClick(Qt.Key_Return)
            tryVerify(() => findChild(page, "linkNotice").visible)
            compare(findChild(page, "linkNoticeText").text, "Linked to Kitchen")
            compare(code.text, "")
            compare(pin.text, "")
            tryCompare(findChild(findChild(page, "linkedDevice0"), "linkedDeviceName"), "text", "Kitchen")
            compare(focusedName(), "linkDeviceButton")
        }
    }
}
