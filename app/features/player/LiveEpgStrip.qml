pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The programme strip of a live channel's control bar: one programme at a time with its times,
// the LIVE badge and progress while it is on air, and a second line with the next programme
// or, for a later one, when it starts. Everything it shows and every key it takes go through
// `strip` (the player's LiveEpgStripState); keys it leaves pass on to the player.
Item {
    id: root

    required property QtObject strip
    readonly property bool hasFocus: activeFocus
    readonly property color surface: ZelvoTheme.bgSecondary

    objectName: "liveEpgStrip"
    activeFocusOnTab: true
    implicitHeight: content.implicitHeight + 16

    onActiveFocusChanged: root.strip.setFocused(activeFocus)
    Component.onDestruction: root.strip.setFocused(false)
    Keys.onPressed: (event) => { event.accepted = root.strip.onKey(event.key, event.isAutoRepeat) }

    Rectangle {
        objectName: "stripFocusFrame"
        anchors.fill: parent
        radius: 10
        color: root.hasFocus ? Qt.rgba(root.surface.r, root.surface.g, root.surface.b, 0.94) : "transparent"
        border.width: 2
        border.color: root.hasFocus ? ZelvoTheme.accent : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10

        ZelvoIcon {
            objectName: "stripPrevious"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasFocus
            name: "chevron_right"
            rotation: 180
            size: 22
            opacity: root.strip.previousDimmed ? 0.3 : 1
        }

        Item {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            width: root.strip.onAir ? badge.implicitWidth : clockIcon.width
            height: Math.max(badge.implicitHeight, clockIcon.height)
            LiveBadge {
                id: badge
                objectName: "stripLiveBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.strip.onAir
            }
            ZelvoIcon {
                id: clockIcon
                objectName: "stripClockIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.strip.onAir
                name: "schedule"
                size: 18
                color: ZelvoTheme.textSecondary
            }
        }

        Column {
            id: lines
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - mark.width - content.spacing
                   - (root.hasFocus ? 2 * (22 + content.spacing) : 0)
            spacing: 4

            Row {
                width: parent.width
                spacing: 8
                ZelvoText {
                    objectName: "stripTitle"
                    anchors.baseline: times.baseline
                    width: Math.min(implicitWidth, parent.width - times.implicitWidth - parent.spacing)
                    textStyle: ZelvoTheme.bodyMedium
                    font.weight: Font.DemiBold
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    text: root.strip.title
                }
                ZelvoText {
                    id: times
                    objectName: "stripTimes"
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    text: root.strip.timesText
                }
            }

            Rectangle {
                objectName: "stripProgress"
                visible: root.strip.progressShown
                width: parent.width
                height: 3
                radius: 1.5
                color: Qt.rgba(1, 1, 1, 0.25)
                Rectangle {
                    width: parent.width * root.strip.progress
                    height: parent.height
                    radius: parent.radius
                    color: ZelvoTheme.accent
                }
            }

            ZelvoText {
                objectName: "stripSecondLine"
                visible: text !== ""
                width: parent.width
                textStyle: ZelvoTheme.bodySmall
                color: root.strip.secondLineAccent ? ZelvoTheme.accent : ZelvoTheme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                text: root.strip.secondLine
            }
        }

        ZelvoIcon {
            objectName: "stripNext"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasFocus
            name: "chevron_right"
            size: 22
            opacity: root.strip.nextDimmed ? 0.3 : 1
        }
    }
}
