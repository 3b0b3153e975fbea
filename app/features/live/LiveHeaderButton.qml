pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// A button of the Live header: icon and one-line label, drawn from its focus (accent filled
// when focused), with a red count badge above 0.
ZelvoFocusable {
    id: root

    required property string label
    property string icon
    // The icon's own colour; transparent for the label's.
    property color iconColour: "transparent"
    property int badge: 0

    radius: 8
    showRing: false
    scaleOnFocus: false
    implicitHeight: 44

    readonly property color ink: focused ? "white" : ZelvoTheme.textSecondary

    Rectangle {
        objectName: "headerButtonFace"
        anchors.fill: parent
        radius: 8
        color: root.focused ? ZelvoTheme.accent : ZelvoTheme.bgSecondary
        border.width: 1
        border.color: root.focused ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        Item { Layout.fillWidth: true }
        ZelvoIcon {
            visible: root.icon !== ""
            name: root.icon
            size: 18
            color: root.iconColour.a > 0 ? root.iconColour : root.ink
        }
        ZelvoText {
            objectName: "headerButtonLabel"
            Layout.maximumWidth: Math.max(0, root.width - 20 - (root.icon !== "" ? 24 : 0) - (badgePill.visible ? badgePill.width + 6 : 0))
            textStyle: ZelvoTheme.bodyMedium
            font.weight: Font.DemiBold
            color: root.ink
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            text: root.label
        }
        Rectangle {
            id: badgePill
            objectName: "headerButtonBadge"
            visible: root.badge > 0
            implicitWidth: Math.max(18, badgeText.implicitWidth + 10)
            implicitHeight: 18
            radius: 9
            color: "#E53935"
            ZelvoText {
                id: badgeText
                anchors.centerIn: parent
                textStyle: ZelvoTheme.labelSmall
                color: "white"
                text: String(root.badge)
            }
        }
        Item { Layout.fillWidth: true }
    }
}
