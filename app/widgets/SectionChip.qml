pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The chip of section, category and group bars: an icon, a label and a count badge, filled with
// the accent while its section is the one shown.
//
//     SectionChip { label: "Drama"; selected: screen.section === "drama"; count: 12
//                   onTap: screen.section = "drama" }
//
// A bar that sends the focus back to its selected chip keeps the chip items themselves (see
// SectionChipFocus.handleChipContentUp).
ZelvoFocusable {
    id: root

    required property string label
    property bool selected: false
    property int count: 0
    property string icon
    // Transparent: the chip's own text colour.
    property color iconColor: "transparent"
    property bool compact: false

    readonly property color toneColor: selected ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary
    readonly property real sideSpace: compact ? 8 : 16
    readonly property bool hasIcon: icon !== ""
    readonly property bool hasLabel: label !== ""
    readonly property bool hasBadge: count > 0
    readonly property real iconPart: hasIcon ? 20 + (hasLabel ? 8 : 0) : 0
    readonly property real badgePart: hasBadge ? 8 + badge.width : 0

    radius: 8
    showRing: true
    scaleOnFocus: false
    implicitWidth: 2 * sideSpace + iconPart + (hasLabel ? labelText.implicitWidth : 0) + badgePart
    // One height for every chip of a bar, badge or not.
    implicitHeight: 40

    Rectangle {
        objectName: "chipFace"
        anchors.fill: parent
        radius: 8
        color: root.selected ? ZelvoTheme.accent : ZelvoTheme.bgSecondary
        border.width: 1
        border.color: root.selected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
    }

    Row {
        objectName: "chipContent"
        anchors.centerIn: parent

        ZelvoIcon {
            objectName: "chipIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasIcon
            name: root.icon
            size: 20
            color: root.iconColor.a > 0 ? root.iconColor : root.toneColor
        }
        Item {
            objectName: "chipIconGap"
            visible: root.hasIcon && root.hasLabel
            width: 8
            height: 1
        }
        ZelvoText {
            id: labelText
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasLabel
            // The compact chip gives its label what is left and lets it shrink to fit.
            width: root.compact ? Math.max(0, Math.min(implicitWidth, root.width - 2 * root.sideSpace - root.iconPart - root.badgePart))
                                : implicitWidth
            textStyle: ZelvoTheme.titleMedium
            color: root.toneColor
            maximumLineCount: 1
            fontSizeMode: root.compact ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 1
            text: root.label
        }
        Item {
            visible: root.hasBadge
            width: 8
            height: 1
        }
        Rectangle {
            id: badge
            objectName: "chipBadge"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasBadge
            height: 24
            width: root.count > 9 ? badgeText.implicitWidth + 14 : 24
            radius: 12
            color: root.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent

            ZelvoText {
                id: badgeText
                objectName: "chipBadgeText"
                anchors.centerIn: parent
                textStyle: ZelvoTheme.labelSmall
                font.weight: Font.Bold
                color: root.selected ? ZelvoTheme.accent : ZelvoTheme.onAccent
                text: root.count > 9 ? "9+" : String(root.count)
            }
        }
    }
}
