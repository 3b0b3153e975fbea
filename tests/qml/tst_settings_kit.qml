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
        // A page in either reading direction.
        Component {
            id: directedHost
            Item {
                property bool mirrored: false
                width: 800
                height: 600
                LayoutMirroring.enabled: mirrored
                LayoutMirroring.childrenInherit: true
            }
        }
        Component {
            id: tilePage
            SettingsScaffold {
                anchors.fill: parent
                title: "Rows"
                SettingsTile { objectName: "actingTile"; icon: "tune"; title: "Advanced"; action: () => {} }
            }
        }
        Component { id: themePage; ThemeSection { anchors.fill: parent } }
        Component { id: homeLayoutPage; HomeLayoutSection { anchors.fill: parent } }
        Component { id: filledLanguagePage; LanguageScreen { anchors.fill: parent } }
        Component { id: filledConnectionPage; ConnectionSection { anchors.fill: parent } }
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

        // The first item under `item` whose name starts with `prefix`.
        function findPrefixed(item, prefix) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName.startsWith(prefix))
                    return c
                const found = findPrefixed(c, prefix)
                if (found)
                    return found
            }
            return null
        }
        function directions() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }

        // In each row the leading part starts the row, the text follows it and keeps its room,
        // and the trailing part ends the row; a text's alignment follows the page, so that an
        // English one does not keep to the left of a mirrored row.
        function test_rows_keep_their_order_in_either_direction_data() { return directions() }
        function test_rows_keep_their_order_in_either_direction(data) {
            const cases = [
                { page: tilePage, row: "actingTile", lead: "tileIcon", text: "tileTitle", trail: "tileTrailing" },
                { page: themePage, row: "themeRow_", lead: "themeSwatch", text: "themeName" },
                { page: filledLanguagePage, row: "languageRow_en", text: "nativeName", trail: "languageCheck" },
                { page: homeLayoutPage, row: "homeBelt_", text: "beltLabel", trail: "beltSwitch" },
                { page: filledConnectionPage, row: "speedCard", text: "speedHeading" },
            ]
            for (const c of cases) {
                const host = createTemporaryObject(directedHost, root, { mirrored: data.mirrored })
                const page = createTemporaryObject(c.page, host)
                tryVerify(() => findPrefixed(page, c.row) !== null, 2000, c.row)
                const row = findPrefixed(page, c.row)
                const text = findNamed(row, c.text)
                const what = c.row + " " + c.text
                // Where an item starts and ends, counted from the row's start side.
                const span = (item) => {
                    const left = item.mapToItem(row, 0, 0).x
                    return data.mirrored ? { from: row.width - left - item.width, to: row.width - left }
                                         : { from: left, to: left + item.width }
                }
                const t = span(text)
                verify(text.width > 0, what + " keeps its room")
                compare(text.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft, what)
                verify(t.from < row.width / 2, what + " starts in the row's first half, at " + t.from)
                if (c.lead) {
                    const l = span(findNamed(row, c.lead))
                    verify(l.from < 24 && l.to <= t.from + 0.5, what + " follows " + c.lead + ": " + l.to + " / " + t.from)
                }
                if (c.trail) {
                    const e = span(findNamed(row, c.trail))
                    verify(e.to > row.width - 24 && t.to <= e.from + 0.5, what + " comes before " + c.trail + ": " + t.to + " / " + e.from)
                }
            }
        }

        // Back points to where reading starts, a row's chevron and an on switch to where it goes.
        function test_arrows_and_switches_point_the_reading_way_data() { return directions() }
        function test_arrows_and_switches_point_the_reading_way(data) {
            const host = createTemporaryObject(directedHost, root, { mirrored: data.mirrored })
            const page = createTemporaryObject(tilePage, host)
            compare(findNamed(page, "settingsBackIcon").name, data.mirrored ? "arrow_forward" : "arrow_back")
            compare(findNamed(page, "tileChevron").name, data.mirrored ? "chevron_left" : "chevron_right")
            const back = findNamed(page, "settingsBack")
            const backAt = () => back.mapToItem(page, 0, 0).x
            // The title bar is a row: it places its items when it is next polished.
            tryVerify(() => data.mirrored ? backAt() > page.width / 2 : backAt() < page.width / 2, 1000,
                      "Back starts the title bar, at " + backAt())

            const layout = createTemporaryObject(homeLayoutPage, host)
            tryVerify(() => findPrefixed(layout, "homeBelt_") !== null)
            const belt = findPrefixed(layout, "homeBelt_")
            const track = findNamed(belt, "switchTrack")
            const knob = findNamed(track, "switchKnob")
            verify(track.checked, "the first belt is shown")
            verify(data.mirrored ? knob.x < track.width / 2 : knob.x > track.width / 2, "on lies towards the row's end, x " + knob.x)
        }

        // The current language's row has the focus when the page opens, in view however far
        // down the list it is; choosing another keeps the page open, its title in the chosen
        // language, and moves the highlight.
        function test_the_current_language_has_the_focus_and_a_choice_relabels_the_page() {
            AppStringsX.setLanguage("ar")
            try {
                const host = createTemporaryObject(directedHost, root, { mirrored: true })
                const page = createTemporaryObject(filledLanguagePage, host)
                page.forceActiveFocus()
                const arabic = findNamed(page, "languageRow_ar")
                tryVerify(() => arabic.activeFocus, 2000, "Arabic has the focus")
                verify(!findNamed(page, "languageRow_en").activeFocus)
                tryVerify(() => {
                    const y = arabic.mapToItem(page.list, 0, 0).y
                    return y >= 0 && y + arabic.height <= page.list.height
                }, 2000, "the focused row is in view")
                const spanish = findNamed(page, "languageRow_es")
                spanish.forceActiveFocus()
                keyClick(Qt.Key_Return)
                compare(AppStringsX.language, "es")
                compare(page.titleItem.text, AppStringsX.translate("language"))
                verify(spanish.activeFocus, "the chosen row keeps the focus")
                verify(findNamed(spanish, "languageCheck").visible)
            } finally {
                AppStringsX.setLanguage("")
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
