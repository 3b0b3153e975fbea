pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The product logo at the height it is given; without the logo picture the wordmark stands in
// at 0.42 of that height, grown by the text scale.
Item {
    id: root

    property string label: "ZelvoView"
    readonly property bool pictureShown: picture.status === Image.Ready

    implicitHeight: 46
    implicitWidth: pictureShown ? picture.paintedWidth : wordmark.implicitWidth
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    Image {
        id: picture
        height: root.height
        source: KitAssets.url("assets/logo.png")
        fillMode: Image.PreserveAspectFit
        visible: root.pictureShown
    }
    ZelvoWordmark {
        id: wordmark
        objectName: "logoWordmark"
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.pictureShown
        fontSize: root.height * 0.42 * ZelvoTheme.textScale
    }
}
