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
    // The schedule on black, in either layout direction, counting the arrows it hands on.
    Component {
        id: hostedSchedule
        Item {
            id: scheduleHost
            property bool mirrored: false
            property alias schedule: hostedList
            property int towardsColumn: 0
            width: 300
            height: 120
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            Rectangle { anchors.fill: parent; color: "black" }
            PreviewSchedule {
                id: hostedList
                width: parent.width
                compact: true
                key: "p|1"
                onTowardsColumn: ++scheduleHost.towardsColumn
            }
        }
    }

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

        // The columns of `image` inside `item`'s box with ink in its rows, or null.
        function inkSpan(image, host, item) {
            const at = item.mapToItem(host, 0, 0)
            let first = -1
            let last = -1
            for (let x = Math.max(0, Math.floor(at.x)); x < Math.min(image.width, Math.ceil(at.x + item.width)); ++x) {
                for (let y = Math.max(0, Math.floor(at.y)); y < Math.min(image.height, Math.ceil(at.y + item.height)); ++y) {
                    if (image.red(x, y) + image.green(x, y) + image.blue(x, y) > 150) {
                        if (first < 0)
                            first = x
                        last = x
                        break
                    }
                }
            }
            return first < 0 ? null : [first, last]
        }

        // A programme row reads from the layout's start: the time in its first 58 px, the title
        // after it, each text starting at its box's start; the arrow towards the channel column
        // is the one pointing at the side the column lies on, the other is not taken.
        function test_mirrors_and_hands_on_the_arrow_towards_the_column_data() {
            return [
                { tag: "left to right", mirrored: false, toColumn: Qt.Key_Left, away: Qt.Key_Right },
                { tag: "right to left", mirrored: true, toColumn: Qt.Key_Right, away: Qt.Key_Left },
            ]
        }
        function test_mirrors_and_hands_on_the_arrow_towards_the_column(data) {
            const host = createTemporaryObject(hostedSchedule, root, { mirrored: data.mirrored })
            host.schedule.rows = [{ start: "20:10", title: "Late news" }, { start: "21:00", title: "نشرة الأخبار" }]
            waitForRendering(host)
            const image = grabImage(host)
            for (let i = 0; i < 2; ++i) {
                const line = findChild(host.schedule.list, "scheduleRow" + i).children[0]
                const time = line.children[0]
                const title = line.children[1]
                const box = (item) => {
                    const left = item.mapToItem(host, 0, 0).x
                    return [left, left + item.width]
                }
                const timeBox = box(time)
                const titleBox = box(title)
                const timeInk = inkSpan(image, host, time)
                const titleInk = inkSpan(image, host, title)
                verify(timeInk !== null && titleInk !== null, "row " + i + " shows")
                if (data.mirrored) {
                    fuzzyCompare(timeBox[1], 300 - 4, 0.5)
                    verify(titleBox[1] <= timeBox[0])
                    verify(timeBox[1] - timeInk[1] <= 4, "row " + i + " time ink " + timeInk + " in " + timeBox)
                    verify(titleBox[1] - titleInk[1] <= 4, "row " + i + " title ink " + titleInk + " in " + titleBox)
                } else {
                    fuzzyCompare(timeBox[0], 4, 0.5)
                    verify(titleBox[0] >= timeBox[1])
                    verify(timeInk[0] - timeBox[0] <= 4, "row " + i + " time ink " + timeInk + " in " + timeBox)
                    verify(titleInk[0] - titleBox[0] <= 4, "row " + i + " title ink " + titleInk + " in " + titleBox)
                }
            }

            host.schedule.forceActiveFocus()
            keyClick(data.away)
            compare(host.towardsColumn, 0)
            keyClick(data.toColumn)
            compare(host.towardsColumn, 1)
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
