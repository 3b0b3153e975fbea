pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The guide's sources: a search row, then one 40 px row per source. The selected row sits
// about four rows below the top.
Item {
    id: column

    required property int categoryIndex
    required property var sourceLabels
    required property bool sourcesLoaded
    required property bool sourcesBusy
    required property bool focusedColumn
    required property string categoryQuery
    required property bool showSearch
    required property bool hasTouch

    signal categoryTapped(int index)

    readonly property alias list: list
    readonly property int rowHeight: 40

    function targetY() {
        const top = Math.max(0, list.contentHeight - list.height)
        return Math.max(0, Math.min((column.categoryIndex - 4) * column.rowHeight, top))
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, column.focusedColumn ? 0.76 : 0.62)
    }

    ZelvoText {
        id: title
        x: 10
        y: 8
        textStyle: ZelvoTheme.labelSmall
        font.weight: Font.Bold
        color: ZelvoTheme.textTertiary
        text: "CATEGORIES"
    }
    GuideSearchRow {
        id: search
        objectName: "categorySearchRow"
        visible: column.showSearch
        x: 6
        y: title.y + title.height + 6
        width: column.width - 12
        query: column.categoryQuery
        hint: "Search categories"
        focusedRow: column.categoryIndex < 0 && column.focusedColumn
    }
    BusyIndicator {
        objectName: "sourcesSpinner"
        visible: !column.sourcesLoaded
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.y + 12
        width: 28
        height: 28
    }
    ListView {
        id: list
        objectName: "categoryList"
        visible: column.sourcesLoaded
        x: 6
        y: (column.showSearch ? search.y + search.height : title.y + title.height) + 6
        width: column.width - 12
        height: column.height - y - (column.sourcesBusy ? 36 : 6)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: column.sourcesLoaded ? column.sourceLabels : []
        delegate: Rectangle {
            id: row
            required property int index
            required property string modelData
            readonly property bool selected: index === column.categoryIndex
            objectName: "categoryRow" + index
            width: ListView.view.width
            height: column.rowHeight
            radius: 5
            color: selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.92) : "transparent"
            border.width: selected && column.focusedColumn ? 2 : 0
            border.color: "white"
            ZelvoText {
                objectName: "categoryLabel"
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                width: parent.width - 20
                // Stated: a provider's category name left alone would align by its own script.
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodyMedium
                font.weight: row.selected ? Font.Bold : Font.Normal
                color: row.selected ? "white" : ZelvoTheme.textSecondary
                text: row.modelData
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MouseArea {
                anchors.fill: parent
                enabled: column.hasTouch
                onClicked: column.categoryTapped(row.index)
            }
        }
        NumberAnimation on contentY {
            id: scrolling
            running: false
            duration: 140
            easing.type: Easing.OutCubic
        }
        Component.onCompleted: contentY = Math.max(0, (column.categoryIndex - 4) * column.rowHeight)
    }
    BusyIndicator {
        objectName: "openingSpinner"
        visible: column.sourcesBusy
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        width: 26
        height: 26
    }

    onCategoryIndexChanged: {
        if (list.height <= 0 || list.count === 0)
            return
        scrolling.stop()
        scrolling.to = targetY()
        scrolling.start()
    }
}
