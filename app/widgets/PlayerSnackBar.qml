pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A short notice at the bottom of the window that closes itself after `shownMs`.
Popup {
    id: snack

    required property string text
    property int shownMs: 2000

    closePolicy: Popup.NoAutoClose
    focus: false
    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) - height - 48
    padding: 16
    // The whole-program scenarios read the notices from the log.
    onOpened: ScreenTrace.shown("snack", snack.text)

    Timer {
        running: snack.opened
        interval: snack.shownMs
        onTriggered: snack.close()
    }

    background: Rectangle {
        color: ZelvoTheme.bgTertiary
        radius: 8
    }

    contentItem: ZelvoText {
        objectName: "snackText"
        textStyle: ZelvoTheme.bodyMedium
        color: "white"
        text: snack.text
    }
}
