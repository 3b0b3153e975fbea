pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The small picture of a share on the sharing rows: a channel's logo fitted in a 64 × 48 box,
// a film's or series' poster covering a 54 × 72 one; the kind's icon while there is no
// picture or it fails to load.
Item {
    id: root

    required property string kind
    required property string title
    property string refId
    property string logo
    readonly property alias state: thumb

    implicitWidth: thumb.isChannel ? 64 : 54
    implicitHeight: thumb.isChannel ? 48 : 72
    width: implicitWidth
    height: implicitHeight

    ShareThumbState {
        id: thumb
        kind: root.kind
        title: root.title
        refId: root.refId
        logo: root.logo
    }

    Rectangle {
        id: box
        objectName: "shareThumbBox"
        anchors.fill: parent
        radius: 8
        color: ZelvoTheme.bgTertiary
        clip: true

        Artwork {
            id: picture
            objectName: "shareThumbPicture"
            anchors.fill: parent
            // Kept in the scene while it loads, drawn only once the picture is there: the box and
            // the kind's icon stand in until then.
            opacity: pictureShown ? 1 : 0
            url: thumb.imageUrl
            fit: thumb.isChannel ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            fallbackIcon: thumb.kindIcon
            decodeWidth: thumb.isChannel ? 128 : 108
        }
        ZelvoIcon {
            objectName: "shareThumbIcon"
            anchors.centerIn: parent
            visible: !picture.pictureShown
            name: thumb.kindIcon
            size: 24
            color: ZelvoTheme.textTertiary
        }
    }
}
