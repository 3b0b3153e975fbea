pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One key of the on-screen keyboard. Its size comes from the keyboard's layout (a wide key is as
// wide as that many single keys and their gaps); the colours follow its variant.
ZelvoFocusable {
    id: root

    property string keyId
    property string label
    property string icon
    property int variant: TvKeyboardController.Normal
    property bool large: false
    // Sees every key press before the key itself turns it into an activation: true when used.
    property var keyHandler: null

    readonly property color fill: variant === TvKeyboardController.Accent || variant === TvKeyboardController.ToggleActive ? ZelvoTheme.accent
                                : variant === TvKeyboardController.Danger ? Qt.rgba(0xE5 / 255, 0x39 / 255, 0x35 / 255, 0.18)
                                : variant === TvKeyboardController.Toggle ? ZelvoTheme.accentMuted
                                : ZelvoTheme.bgTertiary
    readonly property color contentColor: variant === TvKeyboardController.Accent || variant === TvKeyboardController.ToggleActive ? ZelvoTheme.onAccent
                                        : variant === TvKeyboardController.Danger ? "#E53935"
                                        : "white"

    radius: 4
    showRing: true
    scaleOnFocus: false
    implicitWidth: 48
    implicitHeight: 48

    Keys.priority: Keys.BeforeItem
    Keys.onPressed: (event) => {
        if (typeof root.keyHandler === "function")
            event.accepted = root.keyHandler(event)
    }

    Rectangle {
        objectName: "keyFill"
        width: root.width
        height: root.height
        radius: 4
        color: root.fill

        Row {
            anchors.centerIn: parent
            spacing: keyIcon.visible && keyLabel.visible ? 6 : 0

            ZelvoIcon {
                id: keyIcon
                objectName: "keyIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.icon.length > 0
                name: root.icon
                size: 20
                color: root.contentColor
            }
            ZelvoText {
                id: keyLabel
                objectName: "keyLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.label.length > 0
                textStyle: root.large ? ZelvoTheme.titleLarge : ZelvoTheme.titleMedium
                font.weight: 600
                color: root.contentColor
                text: root.label
            }
        }
    }
}
