pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 480
    height: 900

    ChannelColumn {
        id: column
        anchors.fill: parent
        entryLabel: "All"
    }

    TestCase {
        name: "ChannelColumn"
        when: windowShown

        function builtRows() {
            const items = column.listView.contentItem.children
            let rows = 0
            for (let i = 0; i < items.length; ++i) {
                if (items[i].objectName === "channelRow")
                    ++rows
            }
            return rows
        }

        function initTestCase() {
            ReactiveProbe.setLiveChannelCount(3000)
            tryCompare(column.columnModel, "count", 3000)
            tryVerify(() => column.listView.visible)
        }

        function test_threeThousandChannelsBuildFewerThanSixtyRows() {
            verify(builtRows() > 0)
            verify(builtRows() < 60, "built " + builtRows())
            column.listView.positionViewAtIndex(1500, ListView.Center)
            wait(50)
            verify(builtRows() < 60, "built " + builtRows() + " in the middle")
            column.listView.positionViewAtEnd()
            wait(50)
            verify(builtRows() < 60, "built " + builtRows() + " at the end")
        }

        function test_aRestoredRowFarDownIsScrolledToAndFocused() {
            column.listView.positionViewAtBeginning()
            column.columnModel.rowFocusRequested(2500)
            tryVerify(() => column.listView.currentItem && column.listView.currentItem.activeFocus)
            compare(column.listView.currentIndex, 2500)
            const top = 2500 * 48
            verify(column.listView.contentY <= top && top + 48 <= column.listView.contentY + column.listView.height,
                   "row 2500 is in view at " + column.listView.contentY)
            tryCompare(column.columnModel, "lastFocusedIndex", 2500)
            verify(builtRows() < 60, "built " + builtRows())
        }

        function test_theColumnEdgesKeepOrPassTheFocus() {
            verify(column.focusFirstRow())
            tryVerify(() => column.listView.currentItem && column.listView.currentItem.activeFocus)
            compare(column.columnModel.lastFocusedIndex, 0)

            // Up on the first row goes to the search field; Down from there comes back.
            keyClick(Qt.Key_Up)
            tryVerify(() => column.searchField.buttonItem.activeFocus)
            keyClick(Qt.Key_Down)
            tryVerify(() => column.listView.currentItem && column.listView.currentItem.activeFocus)
            compare(column.listView.currentIndex, 0)

            // Down on the last row keeps the focus there.
            column.listView.currentIndex = 2999
            tryVerify(() => column.listView.currentItem && column.listView.currentItem.activeFocus)
            keyClick(Qt.Key_Down)
            compare(column.listView.currentIndex, 2999)
            verify(column.listView.currentItem.activeFocus)
            compare(column.columnModel.lastFocusedIndex, 2999)
            verify(builtRows() < 60, "built " + builtRows())
        }
    }
}
