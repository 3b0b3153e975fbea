pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A programme clipped to the grid's window: one box whose fill says live, ended or to come,
// with its title. In the grid the focus is drawn once for all blocks (its frame moves with the
// cursor, so a key press touches no block) and taps go to the row, which finds the block under
// them; `focused` is for a block shown on its own. Never a focus target.
Rectangle {
    id: block

    required property int index
    required property int blockX
    required property int blockWidth
    required property string title
    required property string kind
    property bool focused: false

    objectName: "programmeBlock"
    x: blockX
    // A 2 px gap on the right.
    width: Math.max(0, blockWidth - 2)
    radius: 4
    color: kind === "live" ? ZelvoTheme.accent : (kind === "ended" ? ZelvoTheme.bgSecondary : ZelvoTheme.bgTertiary)
    border.width: focused ? 2.5 : 0
    border.color: "white"
    // A hidden block is one the grid is handing another programme: its fill is set, not faded.
    Behavior on color {
        enabled: block.visible
        ColorAnimation { duration: 200 }
    }

    ZelvoText {
        objectName: "blockTitle"
        anchors.fill: parent
        leftPadding: 6
        rightPadding: 6
        topPadding: 4
        bottomPadding: 4
        visible: block.width > 14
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
}
