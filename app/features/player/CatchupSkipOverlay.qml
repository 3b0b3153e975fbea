pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Covers the picture while a past programme moves to another point: a new slice of it opens.
Item {
    id: root

    // Where the programme is going, as a clock ("09:07", "1:02:05").
    required property string clock

    Rectangle {
        objectName: "catchupSkipBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.72
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        PlayerProgressRing {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 34
        }
        ZelvoText {
            objectName: "catchupSkipText"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: ZelvoTheme.bodyLarge
            color: ZelvoTheme.textPrimary
            text: AppStringsX.tr("catch_up_skipping") + " " + root.clock
        }
    }
}
