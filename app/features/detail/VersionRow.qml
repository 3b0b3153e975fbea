pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One row of the versions sheet: the poster thumbnail, the badge, the shown title over its sub
// line, and a chevron. Every text comes from the sheet model's row map.
ZelvoFocusable {
    id: row

    required property int index
    required property var modelData
    readonly property string title: row.modelData.title
    readonly property string badge: row.modelData.badge
    readonly property bool accentBadge: row.modelData.accentBadge
    readonly property string sub: row.modelData.sub
    readonly property string artUrl: row.modelData.artUrl

    signal chosen(int index)

    objectName: "versionRow" + row.index
    height: 85
    radius: 8
    showRing: true
    scaleOnFocus: false
    onTap: row.chosen(row.index)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: ZelvoTheme.accent
        opacity: row.focused || row.hovered ? 0.14 : 0
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8

        Rectangle {
            id: thumb
            objectName: "versionThumb"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 46
            height: 69
            radius: 4
            clip: true
            color: ZelvoTheme.bgPrimary

            Artwork {
                id: art
                anchors.fill: parent
                visible: row.artUrl !== ""
                opacity: art.pictureShown ? 1 : 0
                url: row.artUrl
                decodeWidth: 140
                fit: Image.PreserveAspectCrop
            }
            ZelvoIcon {
                objectName: "versionThumbIcon"
                anchors.centerIn: parent
                visible: row.artUrl === "" || art.controller.stage === ArtworkController.GaveUp
                name: "movie_outlined"
                size: 22
                color: ZelvoTheme.textTertiary
            }
        }

        Rectangle {
            id: badgePill
            objectName: "versionBadge"
            anchors.left: thumb.right
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(48, badgeText.implicitWidth + 16)
            height: badgeText.implicitHeight + 8
            radius: height / 2
            color: row.accentBadge ? ZelvoTheme.accent : ZelvoTheme.bgPrimary
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)

            ZelvoText {
                id: badgeText
                objectName: "versionBadgeText"
                anchors.centerIn: parent
                textStyle: ZelvoTheme.labelSmall
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                color: row.accentBadge ? ZelvoTheme.onAccent : "white"
                textFormat: Text.PlainText
                text: row.badge
            }
        }

        Column {
            anchors.left: badgePill.right
            anchors.leftMargin: 12
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            ZelvoText {
                objectName: "versionTitle"
                width: parent.width
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.title
            }
            ZelvoText {
                objectName: "versionSub"
                width: parent.width
                visible: row.sub !== ""
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.sub
            }
        }

        ZelvoIcon {
            id: chevron
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 22
            color: ZelvoTheme.textSecondary
        }
    }
}
