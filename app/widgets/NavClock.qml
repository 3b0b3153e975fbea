pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The bar's clock; its state ticks for exactly as long as the clock exists.
Row {
    id: root

    property real windowWidth: Window.width
    readonly property alias state: clock

    leftPadding: 12
    rightPadding: 12
    spacing: 8

    NavClockState { id: clock }

    ZelvoText {
        objectName: "clockTime"
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZelvoTheme.titleMedium
        color: "white"
        font.weight: Font.Bold
        text: clock.timeText
    }
    ZelvoText {
        objectName: "clockDate"
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textSecondary
        text: clock.dateText(root.windowWidth)
    }
}
