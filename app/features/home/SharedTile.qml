import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): made from SharedWithMeBelt's component.
// One share a friend sent: its picture (or a film icon on the card colour), a dark fade, the
// title and "From <sender>".
ZelvoFocusable {
    id: tile

    required property var share

    radius: 12
    showRing: true
    scaleOnFocus: false

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ZelvoTheme.bgTertiary
        clip: true

        Artwork {
            objectName: "sharedTilePicture"
            anchors.fill: parent
            visible: (tile.share.pictureUrl ?? "") !== ""
            url: tile.share.pictureUrl ?? ""
            fallbackIcon: "movie_outlined"
            fit: Image.PreserveAspectCrop
            decodeWidth: 220
        }
        ZelvoIcon {
            objectName: "sharedTilePlaceholder"
            anchors.centerIn: parent
            visible: (tile.share.pictureUrl ?? "") === ""
            name: "movie_outlined"
            size: 40
            color: ZelvoTheme.textSecondary
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0.45; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
            }
        }
        Column {
            x: 8
            width: parent.width - 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8

            ZelvoText {
                objectName: "sharedTileTitle"
                width: parent.width
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                font.weight: Font.DemiBold
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                text: tile.share.title ?? ""
            }
            ZelvoText {
                objectName: "sharedTileSender"
                width: parent.width
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: Qt.rgba(1, 1, 1, 0.7)
                elide: Text.ElideRight
                maximumLineCount: 1
                text: tile.share.sender ?? ""
            }
        }
    }
}
