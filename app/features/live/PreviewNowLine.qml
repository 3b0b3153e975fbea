pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The programme on air under the preview: "Now: …" from the line's start, wrapping, with the
// time left at its end, both sides turned over in a mirrored layout.
Item {
    id: line

    property string title
    property string remaining
    property bool compact: false

    implicitHeight: nowText.height

    ZelvoText {
        id: nowText
        objectName: "nowText"
        anchors.left: parent.left
        anchors.right: remainingText.left
        anchors.rightMargin: 8
        wrapMode: Text.Wrap
        maximumLineCount: line.compact ? 2 : 4
        elide: Text.ElideRight
        // Stated, so that a mirrored layout starts it on the right whatever the title's script.
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.bodyMedium
        text: AppStringsX.tr("now_prefix") + ": " + line.title
    }
    ZelvoText {
        id: remainingText
        objectName: "nowRemaining"
        anchors.right: parent.right
        anchors.top: parent.top
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textSecondary
        text: line.remaining
    }
}
