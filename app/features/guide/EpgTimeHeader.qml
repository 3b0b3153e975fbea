pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The 32 px time header: a label every half hour, 4 px right of its tick.
Item {
    id: header

    // {x, text} per half hour.
    required property var labels

    height: 32

    Repeater {
        model: header.labels
        ZelvoText {
            required property var modelData
            x: modelData.x + 4
            height: header.height
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Math.round(12 * ZelvoTheme.textScale)
            font.weight: Font.Medium
            color: ZelvoTheme.textSecondary
            text: modelData.text
        }
    }
}
