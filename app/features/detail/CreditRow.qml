pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One credit line ("Director: …"): the label and ": " in the tertiary colour, then the value,
// wrapping freely under the label. Two plain-text runs; a blank value takes no room.
//
//     CreditRow { width: parent.width; label: AppStringsX.tr("director"); value: film.director }
Item {
    id: root

    property string label
    property string value
    readonly property string shownValue: root.value.trim()
    readonly property bool shown: shownValue !== ""

    visible: shown
    implicitHeight: shown ? 8 + valueText.height : 0

    ZelvoText {
        id: labelText
        objectName: "creditLabel"
        // Anchored, so the label starts the line on the right in a mirrored layout too.
        anchors.left: parent.left
        y: 8
        text: root.label + ": "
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
                const indent = Math.min(labelText.implicitWidth, width)
                line.x = root.LayoutMirroring.enabled ? 0 : indent
                line.width = Math.max(0, width - indent)
            }
        }
    }
}
