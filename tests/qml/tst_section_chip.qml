pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 700

    Component {
        id: chipComponent
        SectionChip {
            property int taps: 0
            label: "Drama"
            onTap: taps++
        }
    }

    // Chips above a content area holding a vertical list; `item` has `above` 20 px over it.
    Component {
        id: chipPage
        Item {
            id: page
            property real itemTop: 23
            property bool withAbove: true
            property int passedOn: 0
            property alias chip: selectedChip
            property alias content: content
            property alias list: list
            property alias item: item
            property alias above: above
            anchors.fill: parent

            Keys.onPressed: (event) => { page.passedOn++; event.accepted = true }

            Row {
                SectionChip { label: "Films"; onTap: {} }
                SectionChip { id: selectedChip; label: "All"; selected: true; onTap: {} }
            }
            FocusScope {
                id: content
                y: 100
                width: 400
                height: 400
                Keys.onPressed: (event) => event.accepted = SectionChipFocus.handleChipContentUp(content, event.key, selectedChip)

                Flickable {
                    id: list
                    anchors.fill: parent
                    contentHeight: 2000
                    ZelvoFocusable { id: above; visible: page.withAbove; y: page.itemTop - 20; width: 100; height: 18; onTap: {} }
                    ZelvoFocusable { id: item; y: page.itemTop; width: 100; height: 40; onTap: {} }
                }
            }
        }
    }

    // A content area without a scrolling view.
    Component {
        id: plainPage
        Item {
            property alias content: content
            property alias item: item
            anchors.fill: parent
            Item {
                id: content
                y: 100
                width: 400
                height: 400
                ZelvoFocusable { id: item; width: 100; height: 40; onTap: {} }
            }
        }
    }

    TestCase {
        id: test
        name: "SectionChip"
        when: windowShown

        function findNamed(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = findNamed(c, name)
                if (found)
                    return found
            }
            return null
        }

        function test_look_data() {
            return [
                { tag: "plain", selected: false, count: 0, badge: "" },
                { tag: "selected", selected: true, count: 0, badge: "" },
                { tag: "a negative count has no badge", selected: false, count: -3, badge: "" },
                { tag: "count 1: a circle", selected: false, count: 1, badge: "1" },
                { tag: "count 9: a circle", selected: true, count: 9, badge: "9" },
                { tag: "count 10: a pill", selected: false, count: 10, badge: "9+" },
                { tag: "count 12 selected: a pill", selected: true, count: 12, badge: "9+" },
            ]
        }

        function test_look(data) {
            const chip = createTemporaryObject(chipComponent, root, { selected: data.selected, count: data.count, icon: "movie" })
            const face = findNamed(chip, "chipFace")
            compare(face.color, data.selected ? ZelvoTheme.accent : ZelvoTheme.bgSecondary)
            compare(face.border.color, data.selected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary)
            compare(face.border.width, 1)
            compare(face.radius, 8)
            const tone = data.selected ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary
            compare(findNamed(chip, "chipLabel").color, tone)
            compare(findNamed(chip, "chipIcon").color, tone)

            const badge = findNamed(chip, "chipBadge")
            compare(badge.visible, data.badge !== "")
            const label = findNamed(chip, "chipLabel")
            const plainWidth = 16 + 20 + 8 + label.implicitWidth + 16
            if (data.badge === "") {
                compare(chip.implicitWidth, plainWidth)
                return
            }
            const text = findNamed(chip, "chipBadgeText")
            compare(text.text, data.badge)
            compare(badge.height, 24)
            compare(badge.radius, 12)
            compare(badge.width, data.badge === "9+" ? text.implicitWidth + 14 : 24)
            verify(badge.width >= 24)
            compare(badge.color, data.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent)
            compare(text.color, data.selected ? ZelvoTheme.accent : ZelvoTheme.onAccent)
            compare(text.font.weight, Font.Bold)
            compare(text.font.pixelSize, ZelvoTheme.labelSmall.pixelSize)
            compare(chip.implicitWidth, plainWidth + 8 + badge.width)
        }

        function test_icon_colour_overrides_the_tone() {
            const chip = createTemporaryObject(chipComponent, root, { selected: true, icon: "star", iconColor: "#FFB020" })
            compare(findNamed(chip, "chipIcon").color, Qt.color("#FFB020"))
            compare(findNamed(chip, "chipLabel").color, ZelvoTheme.onAccent)
        }

        function test_widths_data() {
            return [
                { tag: "icon only: no gap", label: "", icon: "tv", compact: false, width: 16 + 20 + 16 },
                { tag: "compact icon only", label: "", icon: "tv", compact: true, width: 8 + 20 + 8 },
                { tag: "label only", label: "News", icon: "", compact: false, width: -1 },
            ]
        }

        function test_widths(data) {
            const chip = createTemporaryObject(chipComponent, root, { label: data.label, icon: data.icon, compact: data.compact })
            verify(!findNamed(chip, "chipIconGap").visible)
            const label = findNamed(chip, "chipLabel")
            compare(label.visible, data.label !== "")
            compare(chip.implicitWidth, data.width >= 0 ? data.width : 32 + label.implicitWidth)
        }

        function test_compact_label_shrinks_to_the_width_left() {
            const chip = createTemporaryObject(chipComponent, root, { compact: true, label: "Documentaries and more", width: 80 })
            const label = findNamed(chip, "chipLabel")
            verify(label.implicitWidth > 64)
            compare(label.width, 80 - 16)
            verify(label.contentWidth <= 64, "drawn within the chip")
            verify(label.fontInfo.pixelSize < ZelvoTheme.titleMedium.pixelSize)
        }

        function test_ok_and_click_tap() {
            const chip = createTemporaryObject(chipComponent, root)
            chip.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(chip.taps, 1)
            mouseClick(chip)
            compare(chip.taps, 2)
            verify(chip.showRing)
            verify(!chip.scaleOnFocus)
        }

        // The list is scrolled by `scroll`; `item` (focused) lies `itemTop - scroll` below its top.
        function test_up_from_a_list_under_chips_data() {
            return [
                { tag: "scrolled 3, 20 below the top: straight to the chip", itemTop: 23, scroll: 3, above: true, atTop: true, goes: "chip" },
                { tag: "scrolled 5: the plain move up first", itemTop: 25, scroll: 5, above: true, atTop: false, goes: "above" },
                { tag: "scrolled 5, nothing above: the chip", itemTop: 25, scroll: 5, above: false, atTop: false, goes: "chip" },
                { tag: "unscrolled, 29 below the top: the chip", itemTop: 29, scroll: 0, above: true, atTop: true, goes: "chip" },
                { tag: "unscrolled, 30 below the top: the plain move", itemTop: 30, scroll: 0, above: true, atTop: false, goes: "above" },
            ]
        }

        function test_up_from_a_list_under_chips(data) {
            const page = createTemporaryObject(chipPage, root, { itemTop: data.itemTop, withAbove: data.above })
            page.list.contentY = data.scroll
            page.item.forceActiveFocus()
            compare(SectionChipFocus.atChipContentTop(page.content), data.atTop)
            keyClick(Qt.Key_Up)
            verify((data.goes === "chip" ? page.chip : page.above).activeFocus)
            compare(page.passedOn, 0)
        }

        function test_other_keys_pass_on() {
            const page = createTemporaryObject(chipPage, root)
            page.item.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Left)
            compare(page.passedOn, 2)
            verify(page.item.activeFocus)
        }

        function test_up_passes_on_when_the_chip_is_gone() {
            const page = createTemporaryObject(chipPage, root, { withAbove: false })
            page.item.forceActiveFocus()
            verify(!SectionChipFocus.handleChipContentUp(page.content, Qt.Key_Up, null))
            verify(page.item.activeFocus)
        }

        function test_top_of_a_plain_content_area_data() {
            return [
                { tag: "89 below the top", y: 89, top: true },
                { tag: "90 below the top", y: 90, top: false },
            ]
        }

        function test_top_of_a_plain_content_area(data) {
            const page = createTemporaryObject(plainPage, root)
            page.item.y = data.y
            page.item.forceActiveFocus()
            compare(SectionChipFocus.atChipContentTop(page.content), data.top)
        }

        function test_without_focus_or_content_the_focus_is_at_the_top() {
            const page = createTemporaryObject(plainPage, root)
            page.item.y = 200
            page.item.forceActiveFocus()
            verify(!SectionChipFocus.atChipContentTop(page.content))
            verify(SectionChipFocus.atChipContentTop(null))
            page.item.visible = false
            verify(SectionChipFocus.atChipContentTop(page.content))
        }
    }
}
