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
