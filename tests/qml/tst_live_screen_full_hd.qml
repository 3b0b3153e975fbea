pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The Live tab in a 1920 x 1080 window, laid out from the left or, on a mirrored page, from
// the right.
Item {
    id: root
    width: 1920
    height: 1080

    Component {
        id: pageComponent
        Item {
            property bool mirrored: false
            property alias screen: liveScreen
            width: root.width
            height: root.height
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            LiveScreen {
                id: liveScreen
                anchors.fill: parent
            }
        }
    }

    TestCase {
        name: "LiveScreenFullHd"
        when: windowShown

        function initTestCase() {
            ReactiveProbe.setLiveChannelCount(40)
            ReactiveProbe.setDemoMode(true)
            ReactiveProbe.setGuideDays(2)
        }
        function cleanupTestCase() { ReactiveProbe.setGuideDays(0) }

        function init() { failOnWarning(/.*/) }

        function makeScreen(mirrored) {
            compare(root.Window.width, 1920)
            compare(root.Window.height, 1080)
            const screen = createTemporaryObject(pageComponent, root, { mirrored: mirrored }).screen
            tryCompare(screen.controller, "body", LiveScreenController.Browser)
            tryVerify(() => findChild(screen, "liveThreePanes") !== null)
            return screen
        }

        function rectIn(item, host) {
            const at = item.mapToItem(host, 0, 0)
            return { left: at.x, top: at.y, right: at.x + item.width, bottom: at.y + item.height }
        }

        // Every drawn item under `item`, with its name for the messages; a hidden or fully
        // transparent item hides what it holds, and a clipping one bounds it.
        function drawnItems(item, path, out) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible || child.opacity === 0)
                    continue
                const name = path + "/" + (child.objectName || String(child).split("(")[0])
                if (child.width > 0 && child.height > 0)
                    out.push({ item: child, name: name })
                if (!child.clip)
                    drawnItems(child, name, out)
            }
            return out
        }

        function test_thePreviewPaneKeepsItsContentInsideItsPadding_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_thePreviewPaneKeepsItsContentInsideItsPadding(data) {
            const screen = makeScreen(data.mirrored)
            const channel = ReactiveProbe.liveChannel("12", "Channel 12", "")
            screen.controller.tapChannel(channel, [channel], 0)
            const pane = findChild(screen, "livePreview")
            tryVerify(() => findChild(pane, "nowRemaining") !== null && findChild(pane, "nowRemaining").visible
                      && findChild(pane, "nowRemaining").text !== "")
            tryVerify(() => findChild(pane, "previewSchedule").visible)
            waitForRendering(pane)

            const inset = 8
            const box = rectIn(pane, root)
            verify(box.left >= 0 && box.right <= root.width, "the pane spans " + box.left + " to " + box.right)
            // The scroll view and its content item are the pane's own size; what they hold is
            // what must keep off the borders.
            const content = findChild(pane, "previewScroller").contentItem
            const items = drawnItems(content, "", [])
            for (const name of ["previewFrame", "channelEpgPill", "nowText", "nowRemaining", "nowProgress", "previewSchedule"])
                verify(items.some(entry => entry.item.objectName === name), name + " is drawn")
            for (const entry of items) {
                const r = rectIn(entry.item, root)
                verify(r.left >= 0 && r.right <= root.width && r.top >= 0 && r.bottom <= root.height,
                       entry.name + " spans x " + r.left + " to " + r.right + ", y " + r.top + " to " + r.bottom + ": outside the window")
                verify(r.left >= box.left + inset - 0.5 && r.right <= box.right - inset + 0.5 && r.bottom <= box.bottom - inset + 0.5,
                       entry.name + " spans x " + r.left + " to " + r.right + " (bottom " + r.bottom + "), the pane "
                       + box.left + " to " + box.right + " (bottom " + box.bottom + ") less " + inset + " px")
            }
        }

        // The first item under `item` for which `test` holds: the pill's label is the scrolling
        // text, its icon the one glyph with a name and a size.
        function descendant(item, test) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (test(child))
                    return child
                const found = descendant(child, test)
                if (found !== null)
                    return found
            }
            return null
        }

        function test_theRecentsPillsShowTheirIconsAndWholeLabels_data() {
            const rows = []
            for (const mirrored of [false, true]) {
                rows.push({ tag: (mirrored ? "mirrored " : "") + "Edit", mirrored: mirrored, name: "liveRecentsEdit", label: "Edit" })
                rows.push({ tag: (mirrored ? "mirrored " : "") + "Clear", mirrored: mirrored, name: "liveRecentsClear", label: "Clear" })
            }
            return rows
        }
        function test_theRecentsPillsShowTheirIconsAndWholeLabels(data) {
            const screen = makeScreen(data.mirrored)
            screen.controller.selectCategory("__recent__", "Recently Watched")
            const bar = () => findChild(screen, "recentsBar")
            tryVerify(() => bar() !== null && bar().visible)
            compare(findChild(screen, "sectionCaption").text, "RECENTLY WATCHED")
            const pill = findChild(bar(), data.name)
            const caption = descendant(pill, item => item.marquee !== undefined)
            const icon = descendant(pill, item => item.name !== undefined && item.size !== undefined)
            verify(caption !== null && icon !== null)
            waitForRendering(pill)

            // The label is shown whole, neither cut nor scrolling.
            compare(caption.text, data.label)
            verify(caption.visible)
            verify(caption.implicitWidth > 0)
            compare(caption.width, caption.implicitWidth)
            compare(caption.marquee.overflow, 0)
            // The width comes from the contents: 12 px, the 16 px icon, 6 px, the label, 12 px.
            compare(icon.width, 16)
            compare(pill.width, 12 + 16 + 6 + caption.implicitWidth + 12)
            compare(pill.height, 32)
            const box = rectIn(pill, root)
            for (const inner of [icon, caption]) {
                const r = rectIn(inner, root)
                verify(r.left >= box.left + 12 - 0.5 && r.right <= box.right - 12 + 0.5 && r.top >= box.top && r.bottom <= box.bottom,
                       (inner === icon ? "the icon" : "the label") + " spans " + r.left + " to " + r.right + " in the pill's " + box.left + " to " + box.right)
            }
            const iconBox = rectIn(icon, root)
            const captionBox = rectIn(caption, root)
            if (data.mirrored)
                verify(iconBox.left >= captionBox.right, "the icon follows the label from the right")
            else
                verify(iconBox.right <= captionBox.left, "the icon leads the label")

            // The kit's ring: the pill's own stadium, 3 px and white once focused.
            const ring = findChild(pill, "focusRing")
            verify(DpadFocus.moveFocus(pill))
            tryVerify(() => pill.focused)
            compare(ring.width, pill.width)
            compare(ring.height, pill.height)
            compare(ring.radius, pill.height / 2)
            compare(ring.border.width, 3)
            tryVerify(() => Qt.colorEqual(ring.border.color, "white"))
        }
    }
}
