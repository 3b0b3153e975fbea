pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The strip under the top bar while no playlist is known: how to add one, and this device's id
// on windows 600 px and wider. Otherwise it takes no room.
Item {
    id: strip

    readonly property DemoBannerController controller: demo

    DemoBannerController {
        id: demo
        width: strip ? strip.width : 0
    }

    implicitHeight: demo && demo.shown && row ? row.implicitHeight + 16 : 0
    height: implicitHeight
    visible: demo ? demo.shown : false

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.accentMuted
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    // Bindings below read their parent, not ids: a playlist switch takes the shell down parent
    // first, and ids are null by then.
    Row {
        id: row
        x: 14
        y: 8
        width: parent ? parent.width - 28 : 0
        readonly property real idsRoom: ids && ids.visible ? ids.width + 14 : 0

        ZelvoIcon {
            name: "qr_code"
            size: 18
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }

        // Spacers rather than padding, so they stay between the parts when the row mirrors.
        Item { width: 10; height: 1 }

        Text {
            objectName: "demoBannerMessage"
            width: parent ? parent.width - 18 - 10 - parent.idsRoom : 0
            anchors.verticalCenter: parent.verticalCenter
            text: AppStringsX.tr("demo_banner_message")
            textFormat: Text.PlainText
            // Mirrors with the row, so the message keeps next to the icon.
            horizontalAlignment: Text.AlignLeft
            color: "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item { width: 14; height: 1; visible: parent ? parent.idsRoom > 0 : false }

        // The id only: the device key signs every service call and never shows.
        Text {
            id: ids
            objectName: "demoBannerIds"
            visible: demo ? demo.idLineShown : false
            width: parent ? Math.min(implicitWidth, parent.width / 2) : 0
            anchors.verticalCenter: parent.verticalCenter
            text: AppStringsX.trDevice("mac_address") + "  " + (demo ? demo.deviceId : "")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight

            readonly property string shownText: visible && demo && demo.deviceId !== "" ? text : ""
            onShownTextChanged: if (shownText !== "") ScreenTrace.shown("demoBannerIds", shownText)
        }
    }
}
