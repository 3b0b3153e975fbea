pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One day tab of the guide header: "Today" or the weekday over the date.
Rectangle {
    id: tab

    required property int index
    required property string topText
    required property string bottomText
    required property bool selected
    required property bool tabsFocused
    required property bool hasTouch

    signal tapped(int index)

    readonly property bool focusedTab: selected && tabsFocused

    radius: 6
    color: selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, focusedTab ? 1 : 0.72) : "#E60E141F"
    border.width: focusedTab ? 2 : 0
    border.color: "white"
    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }
    Behavior on border.width { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }

    Column {
        anchors.centerIn: parent
        ZelvoText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: ZelvoTheme.labelSmall
            font.weight: Font.Bold
            color: "white"
            text: tab.topText
        }
        ZelvoText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: ZelvoTheme.labelSmall
            color: tab.selected ? "white" : ZelvoTheme.textTertiary
            text: tab.bottomText
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: tab.hasTouch
        onClicked: tab.tapped(tab.index)
    }
}
