pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The trailer over the detail page: black, 28 px inside the window, over a 90 % black
// barrier, with a round close button in its top right corner. Escape, Back (it is registered
// with the navigator) and a press outside close it too. It answers once, when it has closed.
Popup {
    id: dialog

    property string videoId
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    x: 28
    y: 28
    width: Math.max(0, (parent ? parent.width : 0) - 56)
    height: Math.max(0, (parent ? parent.height : 0) - 56)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QtObject {
        id: dismisser
        function close() { dialog.close() }
    }

    onOpened: if (navigator) navigator.addDialog(dismisser)
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(false)
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 230 / 255) }

    background: Rectangle {
        color: "black"
        radius: 8
    }

    contentItem: Item {
        clip: true

        YoutubeTrailerView {
            anchors.fill: parent
            videoId: dialog.videoId
        }

        Rectangle {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(0, 0, 0, 0.4)
            Behavior on color { ColorAnimation { duration: 200 } }

            ZelvoFocusable {
                objectName: "trailerClose"
                anchors.fill: parent
                radius: 20
                onTap: dialog.close()
                Accessible.role: Accessible.Button
                Accessible.name: AppStringsX.tr("close")

                ZelvoIcon {
                    width: 40
                    height: 40
                    name: "close"
                    size: 24
                }
            }
        }
    }
}
