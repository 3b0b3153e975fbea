pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The active palette's backdrop, darkened, under the whole shell. A palette without a picture
// adds nothing; while its picture is not available a gradient of the palette stands in for it.
// It takes no pointer input.
Item {
    id: root

    readonly property bool hasPicture: ZelvoTheme.backgroundImage !== ""

    visible: hasPicture
    enabled: false

    Image {
        id: picture
        anchors.fill: parent
        source: root.hasPicture ? KitAssets.url(ZelvoTheme.backgroundImage) : ""
        fillMode: Image.PreserveAspectCrop
        verticalAlignment: Image.AlignTop
        sourceSize.width: 1280
        asynchronous: true
    }

    Rectangle {
        objectName: "backdropStandIn"
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        gradient: Gradient {
            GradientStop { position: 0; color: ZelvoTheme.accentMuted }
            GradientStop { position: 1; color: ZelvoTheme.bgPrimary }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#C4000000"
    }
}
