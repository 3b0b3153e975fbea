import QtQuick
import ZelvoView

// One line of the search screen's list: a section header, or a hit with its picture, its
// title and its kind, year and rating.
KeepFocusedInView {
    id: root

    // The list's roles. A delegate stays while the answers change, so each of these may change
    // under it, a header becoming a hit and back included.
    required property bool header
    required property string title
    required property string count
    required property string kind
    required property int hitIndex
    required property string subtitle
    required property string image
    required property bool first
    property bool current: false

    signal opened()

    height: header ? 36 : 76

    // The texts set their alignment: left unset, a title in Arabic or Hebrew would take its
    // script's side rather than the app's; a set alignment follows the layout's mirroring.
    Text {
        visible: root.header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: visible ? root.title + "  " + root.count : ""
        textFormat: Text.PlainText
        color: ZelvoTheme.textPrimary
        font.pixelSize: Math.round(18 * ZelvoTheme.textScale)
        font.bold: true
    }

    ZelvoFocusable {
        id: row
        visible: !root.header
        objectName: root.first ? "searchFirstResult" : "searchResultRow"
        width: root.width
        height: 72
        focus: root.current
        onTap: root.opened()
        Keys.onReturnPressed: root.opened()
        Keys.onEnterPressed: root.opened()

        Rectangle {
            width: row.width
            height: row.height
            radius: 8
            color: root.current ? ZelvoTheme.bgTertiary : ZelvoTheme.bgSecondary
            border.width: root.current ? 2 : 0
            border.color: ZelvoTheme.accent

            Artwork {
                id: picture
                objectName: "searchResultPicture"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: root.kind === "live" ? 96 : 42
                height: root.kind === "live" ? 54 : 62
                url: root.image
                decodeWidth: 360
                fit: root.kind === "live" ? Image.PreserveAspectFit : Image.PreserveAspectCrop
                fallbackIcon: root.kind === "live" ? "live_tv" : (root.kind === "movie" ? "movie" : "video_collection")
            }

            Column {
                anchors.left: picture.right
                anchors.leftMargin: 12
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "searchResultTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZelvoTheme.textPrimary
                    font.pixelSize: Math.round(16 * ZelvoTheme.textScale)
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: root.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: ZelvoTheme.textSecondary
                    font.pixelSize: Math.round(13 * ZelvoTheme.textScale)
                }
            }

            ZelvoIcon {
                id: chevron
                // Points on, away from the reading start: left when mirrored.
                name: row.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                size: 22
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
