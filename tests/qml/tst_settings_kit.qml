pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: test
        name: "SettingsKit"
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

        Component {
            id: tile
            SettingsTile { width: 600; icon: "tune"; title: "Advanced" }
        }
        // A right-to-left page: the root mirrors its layout and every child inherits it.
        Component {
            id: mirroredRows
            Item {
                width: 600
                height: 200
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                property alias plain: plainTile
                property alias acting: actingTile
                property alias switching: switchTile
                Column {
                    width: parent.width
                    SettingsTile { id: plainTile; icon: "info_outline"; title: "App version"; subtitle: "0.1.0" }
                    SettingsTile { id: actingTile; icon: "tune"; title: "Advanced"; action: () => {} }
                    SettingsSwitchTile { id: switchTile; icon: "monitor_heart"; title: "Diagnostics"; subtitle: "Off" }
                }
            }
        }
        // A settings page on a right-to-left root.
        Component {
            id: mirroredHost
            Item {
                width: 800
                height: 600
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
            }
        }
        Component { id: languagePage; LanguageScreen {} }
        Component { id: alertDialog; SettingsAlertDialog { title: "Cache cleared"; body: "Done." } }
        Component { id: connectionPage; ConnectionSection {} }
        Component { id: selectRow; BulkSelectRow { width: 600; label: "News" } }
        Component {
            id: confirmDialog
            SettingsConfirmDialog { title: "Delete my data?"; body: "Gone for good." }
        }
        Component {
            id: scaffold
            SettingsScaffold {
                width: 800
                height: 300
                title: "Rows"
                Repeater {
                    model: 30
                    SettingsTile {
                        required property int index
                        title: "Row " + index
                        action: () => {}
                    }
                }
            }
        }

        function test_badge_and_chevron_follow_the_action() {
            const cases = [
                { count: 0, badge: "" },
                { count: 1, badge: "1" },
                { count: 9, badge: "9" },
                { count: 10, badge: "9+" },
            ]
            for (const c of cases) {
                const row = createTemporaryObject(tile, root, { badgeCount: c.count, action: () => {} })
                const badge = findNamed(row, "tileBadge")
                compare(badge.visible, c.badge !== "", "count " + c.count)
                compare(findNamed(row, "tileBadgeText").text, c.badge)
                verify(findNamed(row, "tileChevron").visible)
            }
            const plain = createTemporaryObject(tile, root, { badgeCount: 3, wantsAutofocus: true })
            verify(!findNamed(plain, "tileTrailing").visible)
            verify(!findNamed(plain, "tileSubtitle").visible)
            plain.forceActiveFocus()
            verify(!plain.activeFocus)
            verify(!plain.autofocus)
        }

        function test_danger_and_action() {
            let ran = 0
            const row = createTemporaryObject(tile, root, { danger: true, subtitle: "Gone", action: () => { ++ran } })
            compare(findNamed(row, "tileTitle").color, Qt.color("#E53935"))
            compare(findNamed(row, "tileIcon").color, Qt.color("#E53935"))
            verify(findNamed(row, "tileSubtitle").visible)
            row.forceActiveFocus()
            verify(row.activeFocus)
            keyClick(Qt.Key_Return)
            compare(ran, 1)
            mouseClick(row)
            compare(ran, 2)
            const normal = createTemporaryObject(tile, root)
            compare(findNamed(normal, "tileTitle").color, Qt.color("white"))
            compare(findNamed(normal, "tileIcon").color, ZelvoTheme.textSecondary)
        }

        function test_rows_mirror_on_a_right_to_left_page() {
            const page = createTemporaryObject(mirroredRows, root)
            for (const row of [page.plain, page.acting, page.switching]) {
                const icon = findNamed(row, "tileIcon")
                const title = findNamed(row, "tileTitle")
                const iconX = icon.mapToItem(row, 0, 0).x
                verify(iconX > row.width / 2, row.title + ": the icon starts the row at its right, x " + iconX)
                verify(title.width > 0, row.title + ": the title keeps its room")
                verify(title.mapToItem(row, title.width, 0).x <= iconX, row.title + ": the title lies before the icon")
                compare(title.effectiveHorizontalAlignment, Text.AlignRight, row.title)
            }
            const chevron = findNamed(page.acting, "tileChevron")
            verify(chevron.mapToItem(page.acting, chevron.width, 0).x < page.acting.width / 2, "the chevron ends the row at its left")
            const track = findNamed(page.switching, "switchTrack")
            const knob = findNamed(page.switching, "switchKnob")
            verify(track.mapToItem(page.switching, track.width, 0).x < page.switching.width / 2, "the switch ends the row at its left")
            verify(knob.x > track.width / 2, "off sits at the right of the track, x " + knob.x)
            page.switching.checked = true
            tryVerify(() => knob.x < track.width / 2, 1000, "on sits at the left of the track")
        }

        // What a page places at its start lies at the right on a right-to-left page: each case's
        // item ends within `margin` of the right edge of `within` (the page when empty).
        function test_page_items_start_at_the_right_on_a_right_to_left_page() {
            const cases = [
                { page: selectRow, item: "selectTick", margin: 16 + 24 },
                { page: languagePage, item: "languageNames", within: "languageRow_en", margin: 16 + 1 },
                { page: connectionPage, item: "speedFigure", within: "speedCard", margin: 16 + 1 },
                { page: connectionPage, item: "speedBarFill", within: "speedCard", margin: 16 + 1 },
                { page: connectionPage, item: "testSpeedButton", margin: 16 + 1 },
            ]
            for (const c of cases) {
                const host = createTemporaryObject(mirroredHost, root)
                const page = createTemporaryObject(c.page, host)
                verify(page, c.item)
                tryVerify(() => findNamed(page, c.item) !== null, 2000, c.item)
                const item = findNamed(page, c.item)
                const frame = c.within ? findNamed(page, c.within) : page
                verify(frame, c.within)
                const end = item.mapToItem(frame, item.width, 0).x
                verify(end >= frame.width - c.margin - 0.5,
                       c.item + " ends at x " + end + ", not within " + c.margin + " of its frame's right " + frame.width)
            }
        }

        // Dialogs sit on the overlay, outside the mirrored root: they mirror on their own.
        function test_the_confirmation_mirrors_in_a_right_to_left_language() {
            AppStringsX.setLanguage("ar")
            try {
                const dialog = createTemporaryObject(confirmDialog, root)
                dialog.open()
                tryVerify(() => dialog.opened)
                const cancel = findNamed(dialog.contentItem, "cancelButton")
                const confirm = findNamed(dialog.contentItem, "confirmButton")
                tryVerify(() => cancel.activeFocus, 1000, "Cancel has the focus first")
                const cancelX = cancel.mapToItem(dialog.contentItem, 0, 0).x
                const confirmX = confirm.mapToItem(dialog.contentItem, 0, 0).x
                verify(confirmX < cancelX, "Confirm follows Cancel to its left: " + confirmX + " / " + cancelX)
                compare(findNamed(dialog.contentItem, "confirmTitle").effectiveHorizontalAlignment, Text.AlignRight)
                keyClick(Qt.Key_Left)
                verify(confirm.activeFocus, "Left leads on to Confirm")
                dialog.close()
            } finally {
                AppStringsX.setLanguage("")
            }
        }

        function test_the_alert_mirrors_in_a_right_to_left_language() {
            AppStringsX.setLanguage("ar")
            try {
                const dialog = createTemporaryObject(alertDialog, root)
                dialog.open()
                tryVerify(() => dialog.opened)
                const ok = findNamed(dialog.contentItem, "okButton")
                verify(ok.mapToItem(dialog.contentItem, ok.width, 0).x < dialog.contentItem.width / 2, "OK ends the dialog at its left")
                compare(findNamed(dialog.contentItem, "alertTitle").effectiveHorizontalAlignment, Text.AlignRight)
                dialog.close()
            } finally {
                AppStringsX.setLanguage("")
            }
        }

        function test_initial_offset_scrolls_only_when_positive() {
            const top = createTemporaryObject(scaffold, root)
            wait(50)
            compare(top.list.contentY, 0)
            compare(top.titleItem.text, "Rows")
            const scrolled = createTemporaryObject(scaffold, root, { initialScrollOffset: 120 })
            tryCompare(scrolled.list, "contentY", 120)
        }
    }
}
