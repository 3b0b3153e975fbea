pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A modal bottom sheet of the Live tab: a one-line title and the rows of its controller, at
// most 85 % of the window's height and scrolling beyond. The controller runs every row and
// asks the sheet to close; the sheet answers once, when it has closed. The controller's focus
// row takes the focus on open and again after the rows were rebuilt. While open it is
// registered with the navigator, so Back closes it.
Popup {
    id: sheet

    // A ChannelContextSheetState or CategoryContextSheetState.
    property QtObject sheetState
    property Navigator navigator
    property bool answeredOnce: false
    // The key of the focused row, kept over rebuilds of the rows.
    property string focusKey: ""
    // What had the focus before the sheet; it gets it back unless a follow-up took it.
    property Item returnFocusTo: null

    signal answered(bool done)

    readonly property real stageHeight: parent ? parent.height : 0

    x: 0
    width: parent ? parent.width : 0
    height: Math.min(body.contentHeight + topPadding + bottomPadding, stageHeight * 0.85)
    y: stageHeight - height
    topPadding: 12
    bottomPadding: 16
    leftPadding: 8
    rightPadding: 8
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function focusRow(index: int) {
        const row = rowsRepeater.itemAt(index)
        if (row)
            row.forceActiveFocus()
    }
    function refocus() {
        const index = sheet.focusKey !== "" ? sheet.sheetState.indexOfKey(sheet.focusKey) : -1
        focusRow(index >= 0 ? index : sheet.sheetState.focusRow)
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }
    Connections {
        target: sheet.sheetState
        function onCloseRequested() { sheet.close() }
        function onRowsChanged() { if (sheet.opened) Qt.callLater(sheet.refocus) }
    }

    function focusWentNowhere(item: Item): bool {
        return item === null || item === Overlay.overlay || item === (sheet.parent ? sheet.parent.Window.contentItem : null)
    }

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: {
        ScreenTrace.shown(objectName)
        if (navigator)
            navigator.addDialog(dismisser)
        focusRow(sheetState.focusRow)
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (returnFocusTo && returnFocusTo.visible && focusWentNowhere(parent ? parent.Window.activeFocusItem : null))
            returnFocusTo.forceActiveFocus()
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120 }
    }

    // Rounded at the top only: the lower corners are squared off by a second rectangle.
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: ZelvoTheme.bgSecondary
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: ZelvoTheme.bgSecondary
        }
    }

    contentItem: DpadRescue {
        Flickable {
            id: body
            objectName: "sheetBody"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: body.width
                spacing: 2

                ZelvoText {
                    objectName: "sheetTitle"
                    x: 16
                    width: parent.width - 32
                    topPadding: 4
                    bottomPadding: 10
                    textFormat: Text.PlainText
                    textStyle: ZelvoTheme.titleMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: sheet.sheetState ? sheet.sheetState.title : ""
                }
                Repeater {
                    id: rowsRepeater
                    model: sheet.sheetState ? sheet.sheetState.rows : []
                    ContextSheetRow {
                        required property int index
                        required property var modelData
                        objectName: "sheetRow:" + modelData.key
                        width: column.width
                        icon: modelData.icon
                        iconColor: modelData.iconColor
                        text: modelData.text
                        subtitle: modelData.subtitle
                        enabled: modelData.enabled
                        KeyNavigation.up: index > 0 ? rowsRepeater.itemAt(index - 1) : null
                        KeyNavigation.down: rowsRepeater.itemAt(index + 1)
                        onFocusedChanged: if (focused) sheet.focusKey = modelData.key
                        onTap: sheet.sheetState.activate(index)
                    }
                }
            }
        }
    }
}
