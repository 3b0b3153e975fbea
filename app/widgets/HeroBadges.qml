pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// An item's badges: its tag in the tag colour (or the accent), then its second tag in the
// accent, both upper-cased.
Row {
    id: root

    required property HeroItem item
    property bool large: false

    readonly property color accent: item ? item.accentColor(ZelvoTheme.accent) : ZelvoTheme.accent

    spacing: 8

    component Badge: Item {
        id: badge
        required property string label
        required property color fill
        property bool large: false

        implicitWidth: pill.width
        implicitHeight: pill.height
        visible: label !== ""

        // Stacked rings stand in for the glow of the badge's colour.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.fill: pill
                anchors.margins: -(1 + index * 2)
                radius: 6 + 1 + index * 2
                color: Qt.rgba(badge.fill.r, badge.fill.g, badge.fill.b, 0.5 / (index + 2))
            }
        }
        Rectangle {
            id: pill
            width: text.implicitWidth + 14
            height: text.implicitHeight + 4
            radius: 6
            color: badge.fill

            ZelvoText {
                id: text
                objectName: "heroBadgeText"
                anchors.centerIn: parent
                textStyle: ZelvoTheme.labelSmall
                font.weight: Font.ExtraBold
                font.letterSpacing: 1.4
                font.pixelSize: badge.large ? Math.round(15 * ZelvoTheme.textScale) : ZelvoTheme.labelSmall.pixelSize
                lineHeight: Math.round(font.pixelSize * (badge.large ? 1.2 : ZelvoTheme.labelSmall.lineHeight))
                color: ZelvoTheme.onAccent
                text: badge.label.toUpperCase()
            }
        }
    }

    Badge {
        objectName: "heroTag"
        large: root.large
        label: root.item ? root.item.tag : ""
        fill: root.item ? root.item.tagColorOr(root.accent) : root.accent
    }
    Badge {
        objectName: "heroSecondTag"
        large: root.large
        label: root.item ? root.item.secondTag : ""
        fill: root.accent
    }
}
