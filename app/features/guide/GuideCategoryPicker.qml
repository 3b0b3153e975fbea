pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The guide's category picker: a bottom sheet with a filter field over an All row and every
// live category. Choosing a row reports the pick, then the sheet closes; Back or a press
// outside closes it reporting nothing. It answers once, when it has closed. While open it is
// registered with the navigator, so Back closes it.
Popup {
    id: popup

    // The GuideCategoryPickerModel of this opening.
    required property QtObject picker
    property Navigator navigator
    property bool answeredOnce: false
    // What had the focus before the sheet.
    property Item returnFocusTo: null

    readonly property real keyboardLift: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    readonly property real stageHeight: parent ? parent.height : 0
    readonly property alias rowList: rows

    signal answered(bool chose)

    x: 0
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + rows.contentHeight + 16, stageHeight * 0.8)
    y: stageHeight - height - keyboardLift
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function focusRow(index: int) {
        const item = index >= 0 ? rows.itemAtIndex(index) : null
        if (item)
            item.forceActiveFocus()
    }
    // Where the rows open: the model's offset with an empty filter, else the top.
    function seat() {
        rows.contentY = rows.originY + (popup.picker ? popup.picker.initialOffset : 0)
        rows.forceLayout()
        popup.focusRow(popup.picker ? popup.picker.focusRow : -1)
    }

    QtObject {
        id: dismisser
        function close() { popup.close() }
    }
    Connections {
        target: popup.picker
        function onQueryChanged() {
            rows.contentY = rows.originY
            if (!search.editing)
                Qt.callLater(() => popup.focusRow(popup.picker.focusRow))
        }
    }

    function focusWentNowhere(item: Item): bool {
        return item === null || item === Overlay.overlay || item === (popup.parent ? popup.parent.Window.contentItem : null)
    }

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        seat()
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
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 150 }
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
        id: body

        Column {
            id: header
            width: body.width
            topPadding: 14
            bottomPadding: 8

            ZelvoText {
                x: 16
                width: header.width - 32
                bottomPadding: 8
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                text: AppStringsX.tr("choose_group")
            }
            TvSearchField {
                id: search
                objectName: "guidePickerSearch"
                x: 16
                width: header.width - 32
                hint: AppStringsX.tr("search_groups")
                text: popup.picker ? popup.picker.query : ""
                onEdited: (text) => { if (popup.picker) popup.picker.query = text }
                downHandler: () => popup.focusRow(0)
            }
        }

        ListView {
            id: rows
            objectName: "guidePickerRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The arrows move the focus, not the current index.
            keyNavigationEnabled: false
            model: popup.picker
            delegate: PickerRow {
                width: rows.width
                onChosen: {
                    if (popup.picker && popup.picker.choose(index))
                        popup.close()
                }
            }
        }
    }

    // The All row or a category.
    component PickerRow: ZelvoFocusable {
        id: row

        required property int index
        required property bool isAll
        required property string name
        required property bool selected

        signal chosen()

        objectName: "guidePickerRow:" + index
        height: 56
        radius: 0
        showRing: false
        scaleOnFocus: false
        onTap: row.chosen()

        Rectangle {
            anchors.fill: parent
            color: ZelvoTheme.accent
            opacity: row.focused ? 0.30 : row.selected ? 0.12 : 0
        }
        Row {
            x: 16
            width: parent.width - 32
            height: parent.height
            spacing: 16

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.isAll ? "grid_view" : "public"
                size: 22
                color: row.isAll ? ZelvoTheme.accent : ZelvoTheme.textSecondary
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 38

                ZelvoText {
                    width: parent.width
                    textStyle: ZelvoTheme.bodyLarge
                    color: "white"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: row.name
                }
                ZelvoText {
                    visible: row.isAll
                    width: parent.width
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textTertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: AppStringsX.tr("all_guide_hint")
                }
            }
        }
    }
}
