import QtQuick
import ZelvoView

// A value between a minus and a plus button; the label is a clock time, which reads left to
// right in every language.
Row {
    id: root

    property string label
    readonly property alias minusButton: minus
    readonly property alias plusButton: plus

    signal minusPressed()
    signal plusPressed()

    spacing: 8

    ScheduleSheetRoundButton {
        id: minus
        objectName: root.objectName + "Minus"
        anchors.verticalCenter: parent.verticalCenter
        icon: "remove"
        onPressed: root.minusPressed()
    }
    ZelvoText {
        objectName: root.objectName + "Label"
        anchors.verticalCenter: parent.verticalCenter
        width: 96
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.titleLarge
        text: root.label
    }
    ScheduleSheetRoundButton {
        id: plus
        objectName: root.objectName + "Plus"
        anchors.verticalCenter: parent.verticalCenter
        icon: "add"
        onPressed: root.plusPressed()
    }
}
