pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: scheduleComponent
        PreviewSchedule {
            property int opened: -1
            width: 300
            y: 60
            pill: epgPill
            onActivated: index => opened = index
        }
    }
    ZelvoFocusable { id: epgPill; width: 40; height: 20; onTap: {} }

    TestCase {
        name: "PreviewSchedule"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function rows(n) {
            const out = []
            for (let i = 0; i < n; ++i)
                out.push({ start: "20:" + (10 + i), title: "Programme " + i })
            return out
        }
        // Rows wholly inside the list's box, by their delegates' places.
        function shownRows(schedule) {
            const list = schedule.list
            const out = []
            for (let i = 0; i < schedule.rows.length; ++i) {
                const row = findChild(list, "scheduleRow" + i)
                if (!row)
                    continue
                const top = row.y - list.contentY
                if (top >= 0 && top + row.height <= list.height)
                    out.push(i)
            }
            return out
        }

        function test_rows_and_cursor_data() {
            return [
                { tag: "compact", compact: true, rowHeight: 20, visible: 3 },
                { tag: "wide", compact: false, rowHeight: 22, visible: 5 },
            ]
        }
        function test_rows_and_cursor(data) {
            const schedule = createTemporaryObject(scheduleComponent, root, { rows: rows(12), compact: data.compact, key: "p|1" })
            waitForRendering(schedule)
            compare(schedule.height, data.rowHeight * data.visible)
            compare(findChild(schedule.list, "scheduleRow0").height, data.rowHeight)
            compare(shownRows(schedule), [...Array(data.visible).keys()])

            schedule.forceActiveFocus()
            // Past the last visible row the cursor stays on the box's last row.
            for (let i = 0; i < data.visible + 2; ++i)
                keyClick(Qt.Key_Down)
            compare(schedule.cursor, data.visible + 2)
            tryVerify(() => shownRows(schedule)[data.visible - 1] === schedule.cursor)
            // Back above the first visible row it stays on the box's first row.
            for (let i = 0; i < data.visible; ++i)
                keyClick(Qt.Key_Up)
            compare(schedule.cursor, 2)
            tryVerify(() => shownRows(schedule)[0] === 2)

            keyClick(Qt.Key_Return)
            compare(schedule.opened, 2)
            // A new channel puts the cursor back on the first row.
            schedule.key = "p|2"
            compare(schedule.cursor, 0)
            tryCompare(schedule.list, "contentY", 0)
        }

        function test_up_from_the_first_row_reaches_the_pill() {
            const schedule = createTemporaryObject(scheduleComponent, root, { rows: rows(4), compact: true, key: "p|1" })
            waitForRendering(schedule)
            schedule.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(schedule.cursor, 2)
            keyClick(Qt.Key_Down)
            compare(schedule.cursor, 3)
            keyClick(Qt.Key_Down)
            compare(schedule.cursor, 3, "the last row keeps the cursor")
            verify(schedule.activeFocus)
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Up)
            verify(schedule.activeFocus)
            keyClick(Qt.Key_Up)
            verify(epgPill.activeFocus)
        }
    }
}
