pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What was on a shared channel, centred: the title, the times with the time left (or that it
// has ended) and, while it runs, how far it has got.
Column {
    id: root

    required property SharedProgrammeLineState line

    spacing: 0

    ZelvoText {
        objectName: "sharedProgrammeTitle"
        width: root.width
        textStyle: ZelvoTheme.titleMedium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: root.line.ended ? ZelvoTheme.textSecondary : "white"
        text: root.line.title
    }
    Item { width: 1; height: 4 }
    ZelvoText {
        objectName: "sharedProgrammeTimes"
        width: root.width
        textStyle: ZelvoTheme.bodyMedium
        horizontalAlignment: Text.AlignHCenter
        maximumLineCount: 1
        elide: Text.ElideRight
        color: root.line.ended ? ZelvoTheme.textTertiary : ZelvoTheme.accent
        text: root.line.timesText
    }
    Item { width: 1; height: 8; visible: bar.visible }
    Rectangle {
        id: bar
        objectName: "sharedProgrammeBar"
        visible: root.line.hasProgress
        width: root.width
        height: 4
        radius: 2
        color: ZelvoTheme.bgTertiary

        Rectangle {
            objectName: "sharedProgrammeBarFill"
            // Fills from the reading start.
            anchors.left: parent.left
            width: parent.width * root.line.progress
            height: parent.height
            radius: 2
            color: ZelvoTheme.accent
        }
    }
}
