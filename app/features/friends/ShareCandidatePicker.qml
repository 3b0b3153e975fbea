pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The choice between several of the user's own titles or channels for one share. OK or a click
// on a row chooses it; Cancel, Back, Escape or a press outside choose nothing. It answers once.
Popup {
    id: dialog

    required property SharePickerController picker
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(560 + 48, (parent ? parent.width : 608) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 48)
    padding: 24

    function answer(row: int) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (picker && row >= 0)
            picker.choose(row)
        else if (picker)
            picker.cancel()
        answered(row >= 0)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer(-1) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        rowList.currentIndex = 0
        rowList.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer(-1)
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    // On the window's overlay, outside the mirrored root: mirrored here for right-to-left.
    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        ZelvoText {
            objectName: "sharePickerTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.picker ? dialog.picker.title : ""
        }
        ZelvoText {
            objectName: "sharePickerBody"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.picker ? dialog.picker.body : ""
        }
        ListView {
            id: rowList
            objectName: "sharePickerRows"
            width: parent.width
            height: Math.min(contentHeight, 360)
            clip: true
            spacing: 6
            model: dialog.picker ? dialog.picker.rows : []
            keyNavigationEnabled: true
            KeyNavigation.down: cancelButton
            delegate: ZelvoFocusable {
                id: row
                required property int index
                required property string modelData
                objectName: "sharePickerRow" + index
                width: ListView.view.width
                height: rowText.implicitHeight + 20
                radius: 8
                focus: ListView.isCurrentItem
                onTap: dialog.answer(row.index)

                ZelvoText {
                    id: rowText
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    y: 10
                    width: row.width - 24
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    textStyle: ZelvoTheme.bodyMedium
                    text: row.modelData
                }
            }
        }
        ZelvoDialogButton {
            id: cancelButton
            objectName: "sharePickerCancel"
            anchors.right: parent.right
            label: AppStringsX.tr("cancel")
            KeyNavigation.up: rowList
            onPressed: dialog.answer(-1)
        }
    }
}
