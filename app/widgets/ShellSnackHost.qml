pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Holds the screens inside it and floats their short messages over them in the bottom-right
// corner: 24 px from the right and bottom edges, 420 px wide on a wide window, never nearer
// than 12 px to the left edge. A new message replaces the one shown at once; a message can be
// swiped away sideways.
SnackHost {
    id: host

    // The whole-program scenarios read the banners from the log.
    onRaised: (message) => ScreenTrace.shown("banner", message)

    Rectangle {
        id: banner
        objectName: "shellBanner"
        z: 1000
        visible: host.shown
        // The right edge stays 24 px in: a wide window gives 420 px.
        readonly property real leftMargin: Math.max(12, host.width - 420 - 24)
        x: leftMargin + drag.xOffset
        y: host.height - height - 24
        width: host.width - leftMargin - 24
        height: content.implicitHeight + 28
        radius: 8
        color: ZelvoTheme.bgTertiary
        opacity: 1 - Math.min(Math.abs(drag.xOffset) / width, 1) * 0.8

        Row {
            id: content
            x: 16
            y: 14
            width: banner.width - 32
            spacing: 10

            ZelvoIcon {
                objectName: "shellBannerIcon"
                name: host.icon
                size: 20
                color: ZelvoTheme.accent
                anchors.verticalCenter: parent.verticalCenter
            }

            Column {
                width: content.width - 20 - content.spacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    objectName: "shellBannerKind"
                    visible: host.kindLabel.length > 0
                    width: parent.width
                    text: host.kindLabel.toUpperCase()
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    color: ZelvoTheme.accent
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 1.1
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "shellBannerMessage"
                    width: parent.width
                    text: host.message
                    textFormat: Text.PlainText
                    // Mirrors with the row, so label and message line up on the icon's side.
                    horizontalAlignment: Text.AlignLeft
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        DragHandler {
            id: drag
            property real xOffset: active ? translation.x : 0
            property real lastOffset: 0
            target: null
            yAxis.enabled: false
            onTranslationChanged: lastOffset = translation.x
            onActiveChanged: {
                if (!active && Math.abs(lastOffset) > banner.width / 3)
                    host.dismiss()
            }
        }
    }
}
