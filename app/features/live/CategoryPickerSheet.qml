pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The chip strip's picker: a bottom sheet with a search over the categories, listing the fixed
// selections, the user's live groups, the management pages and every category. It answers
// once: true after a row that does something was chosen (the sheet model holds it), false for
// Back or a press outside. While open it is registered with the navigator, so Back closes it.
Popup {
    id: popup

    // The CategoryPickerSheet model of this opening.
    required property QtObject sheet
    property Navigator navigator

    signal answered(bool chose)

    readonly property real keyboardLift: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    readonly property real stageHeight: parent ? parent.height : 0

    x: 0
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + rows.contentHeight + 16, stageHeight * 0.8)
    y: stageHeight - height - keyboardLift
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside

    QtObject {
        id: dismisser
        function close() { popup.answered(false) }
    }

    onOpened: if (navigator) navigator.addDialog(dismisser)
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        popup.answered(false)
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
                objectName: "pickerSearch"
                x: 16
                width: header.width - 32
                focus: true
                hint: AppStringsX.tr("search_groups")
                // The sheet model goes with the answer, a little before the popup.
                text: popup.sheet?.query ?? ""
                onEdited: (text) => { if (popup.sheet) popup.sheet.query = text }
            }
        }

        ListView {
            id: rows
            objectName: "pickerRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The arrows move the focus, not the current index.
            keyNavigationEnabled: false
            model: popup.sheet
            delegate: PickerRow {
                width: rows.width
                onChosen: if (popup.sheet?.choose(index)) popup.answered(true)
            }
        }
    }

    // A section heading, a divider or a row that chooses.
    component PickerRow: Item {
        id: row

        required property int index
        required property string kind
        required property string icon
        required property string iconColor
        required property string text
        required property string subtitle
        required property bool selected

        signal chosen()

        objectName: "pickerRow:" + kind
        implicitHeight: kind === "divider" ? 9 : kind === "section" ? 32 : 48

        Rectangle {
            visible: row.kind === "divider"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: ZelvoTheme.bgTertiary
        }
        ZelvoText {
            visible: row.kind === "section"
            x: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            textStyle: ZelvoTheme.labelSmall
            color: ZelvoTheme.textTertiary
            text: row.text
        }
        ZelvoFocusable {
            visible: row.kind === "item"
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            radius: 8
            showRing: true
            scaleOnFocus: false
            onTap: row.chosen()

            Row {
                x: 12
                width: parent.width - 24
                height: parent.height
                spacing: 12

                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.icon
                    size: 20
                    color: row.iconColor === "accent" ? ZelvoTheme.accent
                         : row.iconColor !== "" ? row.iconColor : ZelvoTheme.textSecondary
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 32 - (check.visible ? 30 : 0)

                    ZelvoText {
                        width: parent.width
                        textStyle: ZelvoTheme.bodyMedium
                        font.weight: row.selected ? Font.Bold : Font.Normal
                        color: row.selected ? "white" : ZelvoTheme.textPrimary
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: row.text
                    }
                    ZelvoText {
                        visible: row.subtitle !== ""
                        textStyle: ZelvoTheme.bodySmall
                        color: ZelvoTheme.textTertiary
                        text: row.subtitle
                    }
                }
                ZelvoIcon {
                    id: check
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.selected
                    name: "check"
                    size: 18
                    color: ZelvoTheme.accent
                }
            }
        }
    }
}
