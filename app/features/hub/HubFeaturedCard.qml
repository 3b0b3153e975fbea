pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A featured collection: its logo from the network over a plain block, the title and
// "Official Channel" with a verified badge. Activating it opens the collection's category.
//
//     HubFeaturedCard { entry: hub.featured[0]; onTap: hub.openFeatured(0) }
ZelvoFocusable {
    id: root

    // A map of id, title and logo.
    required property var entry

    objectName: "hubFeatured"
    width: 200
    height: 168
    radius: 12
    showRing: false
    scaleOnFocus: false
    activeFocusOnTab: true

    Item {
        width: root.width
        height: root.height
        scale: root.focused ? 1.05 : 1
        Behavior on scale { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: ZelvoTheme.bgSecondary
            clip: true

            Rectangle {
                id: logoBox
                x: 0
                y: 0
                width: parent.width
                height: parent.height - texts.height - 16
                color: ZelvoTheme.bgTertiary
                Artwork {
                    objectName: "hubFeaturedLogo"
                    anchors.fill: parent
                    visible: url !== ""
                    opacity: pictureShown ? 1 : 0
                    url: String(root.entry.logo ?? "")
                    fit: Image.PreserveAspectCrop
                    decodeWidth: 300
                }
            }
            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                spacing: 2
                ZelvoText {
                    objectName: "hubFeaturedTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.bodyMedium
                    font.weight: Font.Bold
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: String(root.entry.title ?? "")
                }
                Row {
                    spacing: 4
                    ZelvoText {
                        objectName: "hubFeaturedOfficial"
                        textStyle: ZelvoTheme.labelSmall
                        color: ZelvoTheme.textSecondary
                        text: "Official Channel"
                    }
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "verified"
                        size: 14
                        color: ZelvoTheme.accent
                    }
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: root.focused ? 2 : 1
            border.color: root.focused ? "white" : Qt.rgba(1, 1, 1, 0.12)
        }
    }
}
