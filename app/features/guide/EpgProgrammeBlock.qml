pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A programme clipped to the grid's window: its fill says live, ended or to come; the focused
// one has a white border and an accent glow. Never a focus target: keys move the grid's cursor.
Item {
    id: block

    required property int index
    required property int blockX
    required property int blockWidth
    required property string title
    required property string kind
    required property bool focused

    signal tapped(int index)

    objectName: "programmeBlock"
    x: blockX
    width: blockWidth

    Rectangle {
        objectName: "blockGlow"
        x: -3
        y: -1
        width: block.width - 2 + 6
        height: block.height + 2
        radius: 7
        visible: block.focused
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.5)
    }
    Rectangle {
        id: fill
        y: 2
        width: Math.max(0, block.width - 2)
        height: block.height - 4
        radius: 4
        color: block.kind === "live" ? ZelvoTheme.accent : (block.kind === "ended" ? ZelvoTheme.bgSecondary : ZelvoTheme.bgTertiary)
        border.width: block.focused ? 2.5 : 0
        border.color: "white"
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.width { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

        ZelvoText {
            objectName: "blockTitle"
            anchors.fill: parent
            leftPadding: 6
            rightPadding: 6
            topPadding: 4
            bottomPadding: 4
            visible: fill.width > 14
            textStyle: ZelvoTheme.bodySmall
            color: block.kind === "ended" ? ZelvoTheme.textTertiary : "white"
            // Stated: left alone, a title would align by its own script.
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: block.title
        }
        TapHandler {
            onTapped: block.tapped(block.index)
        }
    }
}
