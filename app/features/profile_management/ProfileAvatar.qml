pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A profile's avatar: its letter or icon in white on a circle of the token's colour. A token
// that cannot be read shows a person on the palette's muted accent.
Rectangle {
    id: root

    property string token
    property real size: 48

    readonly property string letter: ProfileAvatarStyle.letterOf(token)

    width: size
    height: size
    radius: size / 2
    color: ProfileAvatarStyle.readable(token) ? ProfileAvatarStyle.fillOf(token) : ZelvoTheme.accentMuted

    ZelvoText {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: root.letter !== ""
        text: root.letter
        textStyle: ZelvoTheme.displaySmall
        font.pixelSize: root.size * 0.4 * ZelvoTheme.textScale
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        color: "white"
    }

    ZelvoIcon {
        objectName: "avatarIcon"
        anchors.centerIn: parent
        visible: root.letter === ""
        name: ProfileAvatarStyle.iconOf(root.token)
        size: root.size * 0.5
        color: "white"
    }
}
