pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One credit line ("Director: …"): the label and ":" in the tertiary colour, then the value,
// wrapping freely under the label. Two plain-text runs; a blank value takes no room.
//
//     CreditRow { width: parent.width; label: AppStringsX.tr("director"); value: film.director }
Item {
    id: root

    property string label
    property string value
    readonly property string shownValue: root.value.trim()
    readonly property bool shown: shownValue !== ""
    // Between the label and the value, drawn as room rather than a space: a space ending a label
    // of the other script than the layout would land on the far side of the label.
    readonly property real gap: 6

    visible: shown
    implicitHeight: shown ? 8 + valueText.height : 0

    ZelvoText {
        id: labelText
        objectName: "creditLabel"
        // Anchored, so the label starts the line on the right in a mirrored layout too.
        anchors.left: parent.left
        y: 8
        // The mark sets the label's own direction to the layout's, so that the colon ends it on
        // the value's side whatever the label's script.
        text: (root.LayoutMirroring.enabled ? "\u200F" : "\u200E") + root.label + ":"
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textTertiary
        wrapMode: Text.NoWrap
    }

    ZelvoText {
        id: valueText
        objectName: "creditValue"
        y: 8
        width: root.width
        text: root.shownValue
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        // The first line starts after the label, to its left when mirrored; the rest use the
        // whole width.
        onLineLaidOut: line => {
            if (line.number === 0) {
                const indent = Math.min(labelText.implicitWidth + root.gap, width)
                line.x = root.LayoutMirroring.enabled ? 0 : indent
                line.width = Math.max(0, width - indent)
            }
        }
    }
}
