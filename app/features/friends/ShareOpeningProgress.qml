import QtQuick
import QtQuick.Controls
import ZelvoView

// The modal indicator while a share is looked for. Back closes it (the search goes on); a tap
// outside does not.
Popup {
    id: progress

    property Navigator navigator

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 0
    background: Item {}

    PopupFocusReturn { popup: progress }

    QtObject {
        id: dismisser
        function close() { progress.close() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
    }

    contentItem: BusyIndicator {
        objectName: "shareOpeningSpinner"
        implicitWidth: 48
        implicitHeight: 48
        running: progress.visible
        palette.dark: ZelvoTheme.accent
    }
}
