pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Says that the browsed playlist's provider does not answer; takes no space otherwise. The
// Movies tab puts it between its section chips and its content.
Item {
    id: root

    readonly property ProviderDownBannerState bannerState: banner

    visible: banner.shown
    implicitWidth: 480
    implicitHeight: banner.shown ? Math.max(message.implicitHeight, 18) + 24 : 0

    ProviderDownBannerState { id: banner }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "#3A2A12"
        border.width: 1
        border.color: "#7A5A22"

        ZelvoIcon {
            id: icon
            x: 12
            y: 12
            name: "cloud_off"
            size: 18
            color: "#E0A93B"
        }
        Text {
            id: message
            objectName: "providerDownText"
            x: icon.x + icon.width + 10
            y: 12
            width: Math.max(0, root.width - x - 12)
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: "white"
            font.family: ZelvoTheme.bodyMedium.family
            font.pixelSize: Math.round(13 * ZelvoTheme.textScale)
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(13 * 1.35)
            text: banner.text
        }
    }
}
