pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The catalogue's category picker: a bottom sheet 72 % of the window high with a name filter
// (not in TV mode) over All categories, the cinema list, the media groups, "Edit groups" and
// the categories. Choosing a row hands it to the grid model and closes the sheet; Back or a
// press outside closes it choosing nothing. It answers once, when it has closed. While open
// it is registered with the navigator, so Back closes it.
Popup {
    id: popup

    required property CatalogGridModel grid
    property Navigator navigator
    property string query: ""
    property bool chose: false
    property bool answeredOnce: false
    property Item returnFocusTo: null
    readonly property var rowList: popup.grid ? popup.grid.pickerRows(popup.query) : []
    readonly property ListView rowsView: rows

    readonly property real keyboardLift: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    readonly property real stageHeight: parent ? parent.height : 0
    readonly property bool tvMode: popup.grid ? popup.grid.tvMode : false

    signal answered(bool chose)

    function choose(row) {
        if (row.kind === "noMatch")
            return
        popup.grid.choosePickerRow(row)
        popup.chose = true
        popup.close()
    }
    function focusRow(index: int) {
        if (index < 0)
            return
        rows.positionViewAtIndex(index, ListView.Contain)
        const item = rows.itemAtIndex(index)
        if (item)
            item.forceActiveFocus()
    }
    function focusWentNowhere(item: Item): bool {
        return item === null || item === Overlay.overlay || item === (popup.parent ? popup.parent.Window.contentItem : null)
    }

    x: 0
    width: parent ? parent.width : 0
    height: stageHeight * 0.72
    y: stageHeight - height - keyboardLift
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QtObject {
        id: dismisser
        function close() { popup.close() }
    }

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        if (popup.tvMode)
            popup.focusRow(popup.grid.pickerFocusRow(popup.query))
        else
            filter.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (returnFocusTo && returnFocusTo.visible && focusWentNowhere(parent ? parent.Window.activeFocusItem : null))
            returnFocusTo.forceActiveFocus()
        if (!answeredOnce) {
            answeredOnce = true
            answered(chose)
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 150 }
    }

    // Rounded 8 px at the top only: the lower corners are squared off by a second rectangle.
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: ZelvoTheme.bgSecondary
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 8
            color: ZelvoTheme.bgSecondary
        }
    }

    contentItem: DpadRescue {
        id: body

        Column {
            id: header
            width: body.width
            topPadding: 10
            bottomPadding: 8
            spacing: 10

            Rectangle {
                objectName: "pickerDragHandle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: ZelvoTheme.textTertiary
            }
            Rectangle {
                objectName: "catalogPickerSearchBox"
                visible: !popup.tvMode
                x: 16
                width: header.width - 32
                height: visible ? 44 : 0
                radius: 10
                color: ZelvoTheme.bgTertiary

                ZelvoIcon {
                    id: filterIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: ZelvoTheme.textSecondary
                }
                TextField {
                    id: filter
                    objectName: "catalogPickerSearch"
                    font.family: ZelvoTheme.bodyMedium.family
                    font.pixelSize: ZelvoTheme.bodyMedium.pixelSize
                    anchors.left: filterIcon.right
                    anchors.right: parent.right
                    anchors.leftMargin: 8
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    background: null
                    color: ZelvoTheme.textPrimary
                    placeholderText: AppStringsX.tr("search_categories")
                    placeholderTextColor: ZelvoTheme.textSecondary
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: popup.query = text
                    Keys.onDownPressed: (event) => {
                        popup.focusRow(0)
                        event.accepted = true
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "catalogPickerRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The arrows move the focus, not the current index.
            keyNavigationEnabled: false
            model: popup.rowList
            delegate: PickerRow {
                width: rows.width
                onChosen: popup.choose(row)
            }
        }
    }

    // One row; the no-match text is a centred line that picks nothing.
    component PickerRow: ZelvoFocusable {
        id: item

        required property int index
        required property var modelData
        readonly property var row: item.modelData
        readonly property bool noMatch: item.row.kind === "noMatch"

        signal chosen()

        objectName: "catalogPickerRow:" + item.row.kind + ":" + item.index
        height: 52
        radius: 0
        showRing: false
        scaleOnFocus: false
        enabled: !item.noMatch
        activeFocusOnTab: !item.noMatch
        onTap: item.chosen()

        Rectangle {
            anchors.fill: parent
            color: ZelvoTheme.accent
            opacity: item.focused ? 0.22 : 0
        }
        Row {
            visible: !item.noMatch
            x: 20
            width: parent.width - 40
            height: parent.height
            spacing: 8

            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (check.visible ? 28 : 0))
                textStyle: ZelvoTheme.bodyLarge
                font.weight: item.row.selected ? Font.DemiBold : Font.Normal
                color: item.row.selected ? ZelvoTheme.accent : "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                text: item.row.label
            }
            ZelvoIcon {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                visible: item.row.selected
                name: "check"
                size: 20
                color: ZelvoTheme.accent
            }
        }
        ZelvoText {
            objectName: "catalogPickerNoMatch"
            visible: item.noMatch
            anchors.centerIn: parent
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: item.row.label
        }
    }
}
