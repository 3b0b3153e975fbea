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
        width: strip.width
    }

    implicitHeight: demo.shown ? row.implicitHeight + 16 : 0
    height: implicitHeight
    visible: demo.shown

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.accentMuted
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Row {
        id: row
        x: 14
        y: 8
        width: strip.width - 28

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
            width: row.width - 18 - 10 - (ids.visible ? ids.width + 14 : 0)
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

        Item { width: 14; height: 1; visible: ids.visible }

        // The id only: the device key signs every service call and never shows.
        Text {
            id: ids
            objectName: "demoBannerIds"
            visible: demo.idLineShown
            width: Math.min(implicitWidth, row.width / 2)
            anchors.verticalCenter: parent.verticalCenter
            text: AppStringsX.trDevice("mac_address") + "  " + demo.deviceId
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
}
