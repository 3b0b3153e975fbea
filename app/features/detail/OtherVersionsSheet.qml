pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The other copies of a title as a bottom sheet, at most 72 % of the window high and no higher
// than its rows need. Choosing a row marks it in the sheet model and closes the sheet; Back,
// Escape or a press outside close it choosing nothing. It answers once, when it has closed.
// While open it is registered with the navigator, so Back closes it.
Popup {
    id: popup

    // The OtherVersionsSheetModel of this opening; it goes with the answer, a little before
    // the popup.
    required property OtherVersionsSheetModel sheet
    property Navigator navigator
    property bool chose: false
    property bool answeredOnce: false
    readonly property real stageHeight: parent ? parent.height : 0
    readonly property ListView rowsView: rows

    signal answered(bool chose)

    function choose(index: int) {
        if (!popup.sheet || !popup.sheet.pick(index))
            return
        popup.chose = true
        popup.close()
    }

    x: 0
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + rows.contentHeight + 16, stageHeight * 0.72)
    y: stageHeight - height
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QtObject {
        id: dismisser
        function close() { popup.close() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        if (popup.sheet && popup.sheet.focusFirstRow) {
            const first = rows.itemAtIndex(0)
            if (first)
                first.forceActiveFocus()
        }
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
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
            spacing: 6

            Rectangle {
                objectName: "versionsGrabHandle"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 4
                radius: 2
                color: ZelvoTheme.textTertiary
            }
            ZelvoText {
                objectName: "versionsSheetTitle"
                x: 20
                width: header.width - 40
                topPadding: 6
                textStyle: ZelvoTheme.displaySmall
                color: "white"
                text: AppStringsX.tr("other_versions")
            }
            ZelvoText {
                objectName: "versionsSheetHint"
                x: 20
                width: header.width - 40
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr("other_versions_hint")
            }
        }

        ListView {
            id: rows
            objectName: "versionRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            // The arrows move the focus, not the current index.
            keyNavigationEnabled: false
            model: popup.sheet ? popup.sheet.rows : []
            delegate: VersionRow {
                width: rows.width - 24
                x: 12
                onChosen: (index) => popup.choose(index)
            }
        }
    }
}
