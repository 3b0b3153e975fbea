pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The add-to-group sheet of one item, at the bottom of the window: the groups of its kind with
// a box each and a "New group" row. A box is written at once; the sheet has no close button:
// Escape, Back or a press outside close it. The first group takes the focus, "New group" when
// there are none. While open it is registered with the navigator.
Popup {
    id: sheet

    // The item as groupItemVariant makes it.
    required property var item
    property Navigator navigator
    property bool answeredOnce: false
    // Focus has gone where it belongs with the groups known.
    property bool focusSettled: false
    readonly property AddToGroupSheetState sheetState: groupsState

    signal answered(bool closed)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    readonly property real stageHeight: parent ? parent.height : 0

    x: ((parent ? parent.width : 0) - width) / 2
    // Sized from the rows themselves: a height taken from the content's implicit size lagged a
    // row behind when a group was added, and the sheet ran off the window's bottom edge.
    height: Math.min(sheetTitle.implicitHeight + body.spacing + rowsColumn.implicitHeight + topPadding + bottomPadding,
                     stageHeight * 0.7)
    y: stageHeight - height
    width: Math.min(560, parent ? parent.width : 560)
    padding: 16

    function placeFocus() {
        const first = rowsRepeater.count > 0 ? rowsRepeater.itemAt(0) : null
        if (first)
            first.forceActiveFocus()
        else
            newGroupRow.forceActiveFocus()
    }

    function settleFocus() {
        if (focusSettled || groupsState.groupsLoading || !opened)
            return
        focusSettled = true
        Qt.callLater(placeFocus)
    }

    AddToGroupSheetState {
        id: groupsState
        item: sheet.item
        onRowsChanged: sheet.settleFocus()
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }

    onOpened: {
        ScreenTrace.shown("addToGroupSheet")
        if (navigator)
            navigator.addDialog(dismisser)
        placeFocus()
        settleFocus()
    }
    onClosed: {
        groupsState.markClosed()
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 12
    }

    contentItem: Column {
        id: body
        spacing: 8

        ZelvoText {
            id: sheetTitle
            objectName: "sheetTitle"
            width: body.width
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: groupsState.title
        }

        Flickable {
            id: scroller
            objectName: "groupRows"
            width: body.width
            height: body.height - sheetTitle.height - body.spacing
            contentWidth: width
            contentHeight: rowsColumn.implicitHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: rowsColumn
                width: scroller.width
                spacing: 4

                Repeater {
                    id: rowsRepeater
                    model: groupsState.rowModel
                    GroupCheckRow {
                        required property int index
                        required property string groupId
                        objectName: "groupRow" + index
                        KeyNavigation.up: index > 0 ? rowsRepeater.itemAt(index - 1) : null
                        KeyNavigation.down: index + 1 < rowsRepeater.count ? rowsRepeater.itemAt(index + 1) : newGroupRow
                        onTap: groupsState.toggle(groupId)
                    }
                }

                ZelvoFocusable {
                    id: newGroupRow
                    objectName: "newGroupRow"
                    width: rowsColumn.width
                    height: 48
                    radius: 4
                    KeyNavigation.up: rowsRepeater.count > 0 ? rowsRepeater.itemAt(rowsRepeater.count - 1) : null
                    onTap: groupsState.createAndAdd()
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        spacing: 12
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add"
                            size: 24
                            color: ZelvoTheme.accent
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZelvoTheme.bodyLarge
                            color: ZelvoTheme.accent
                            text: AppStringsX.tr("new_group")
                        }
                    }
                }
            }
        }
    }
}
