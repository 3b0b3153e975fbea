pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 800
    height: 600

    Item {
        id: opener
        width: 100
        height: 40
        focus: true
    }
    Component {
        id: pickerComponent
        GuideCategoryPicker {}
    }
    Component {
        id: pageComponent
        StandaloneGuideScreen { anchors.fill: parent }
    }

    TestCase {
        name: "GuidePicker"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function openPicker(count, currentId) {
            opener.forceActiveFocus()
            const picker = createTemporaryObject(pickerComponent, root, { picker: ReactiveProbe.guidePicker(count, currentId) })
            picker.open()
            tryVerify(() => picker.opened)
            return picker
        }
        function row(picker, index) { return findChild(picker.rowList, "guidePickerRow:" + index) }

        function test_the_current_category_opens_as_the_third_visible_row_with_the_focus() {
            const picker = openPicker(12, "5")
            const rows = picker.rowList
            tryVerify(() => row(picker, 5) && row(picker, 5).activeFocus)
            compare(rows.contentY - rows.originY, 168)
            const shown = row(picker, 5).mapToItem(rows, 0, 0)
            compare(shown.y, 2 * 56, "two rows above it")
            verify(picker.height <= root.height * 0.8)
            compare(picker.y + picker.height, root.height, "at the bottom of its stage")
        }

        function test_the_first_categories_and_all_open_at_the_top() {
            const cases = [["", 0], ["1", 1], ["2", 2], ["3", 3]]
            for (const [current, focused] of cases) {
                const picker = openPicker(12, current)
                tryVerify(() => row(picker, focused) && row(picker, focused).activeFocus, 2000, "current " + current)
                compare(picker.rowList.contentY - picker.rowList.originY, current === "3" ? 56 : 0, "current " + current)
                picker.close()
                tryVerify(() => !picker.visible)
            }
        }

        function test_choosing_a_row_reports_it_and_closes_the_sheet() {
            const before = ReactiveProbe.guidePicks().length
            const picker = openPicker(12, "5")
            const answers = []
            picker.answered.connect(done => answers.push(done))
            tryVerify(() => row(picker, 5).activeFocus)
            keyClick(Qt.Key_Up)
            verify(row(picker, 4).activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => !picker.visible)
            compare(ReactiveProbe.guidePicks().slice(before), ["4|Category 4"])
            compare(answers, [true])
            verify(opener.activeFocus, "the focus goes back to the opener")
        }

        function test_up_on_the_grid_goes_to_the_category_bar() {
            ReactiveProbe.setLiveChannelCount(3)
            const page = createTemporaryObject(pageComponent, root, { categoryId: "", initialStreamId: "" })
            tryCompare(page.grid.controller, "count", 3)
            verify(!page.bar.activeFocus && !page.grid.activeFocus, "nothing takes the focus by itself")
            compare(findChild(page, "guideBarLabel").text, "All")

            page.grid.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(page.grid.controller.cursorRow, 1)
            keyClick(Qt.Key_Up)
            verify(page.grid.activeFocus, "the grid moves its own cursor")
            keyClick(Qt.Key_Up)
            verify(page.bar.activeFocus, "Up on the first row goes to the bar")

            page.grid.forceActiveFocus()
            keyClick(Qt.Key_Left)
            compare(page.grid.controller.cursorTime, page.grid.controller.windowStart)
            verify(page.grid.activeFocus)
            keyClick(Qt.Key_Left)
            verify(page.bar.activeFocus, "Left at the window's start goes to the bar")

            page.grid.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(page.grid.controller.cursorRow, 2)
            verify(page.grid.activeFocus, "Down on the last row goes nowhere")
            ReactiveProbe.setLiveChannelCount(0)
        }
    }
}
