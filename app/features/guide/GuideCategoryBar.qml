pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The pill above a guide grid that names its category and opens the category picker. Without
// a pick action it still takes the focus, and OK does nothing.
Item {
    id: bar

    property string label
    property bool canPick: true
    readonly property alias pill: pill

    signal pick()

    implicitHeight: 4 + 40 + 8

    ZelvoFocusable {
        id: pill
        objectName: "guideBar"
        x: 16
        y: 4
        width: content.implicitWidth + 32
        height: 40
        radius: 24
        showRing: true
        scaleOnFocus: false
        onTap: if (bar.canPick) bar.pick()

        Rectangle {
            anchors.fill: parent
            radius: 24
            color: ZelvoTheme.bgSecondary
            border.width: 1
            border.color: ZelvoTheme.bgTertiary
        }
        Row {
            id: content
            x: 16
            height: parent.height
            spacing: 8

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "public"
                size: 18
                color: ZelvoTheme.accent
            }
            ZelvoText {
                objectName: "guideBarLabel"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                textFormat: Text.PlainText
                maximumLineCount: 1
                text: bar.label
            }
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
    }
}
