pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The compact bar of the shell's narrow layout: logo, clock, the caller's actions, the cast and
// notifications buttons, then My List, favourites and settings. The clock and the two buttons
// are pieces built elsewhere in the kit and passed in; tooltips come translated.
Item {
    id: root

    property Item clock
    property Item castButton
    property Item notificationsButton
    property alias actions: actionRow.data
    property string myListTooltip
    property string favouritesTooltip
    property string settingsTooltip

    signal myList()
    signal favourites()
    signal settings()

    implicitHeight: 56
    implicitWidth: bar.implicitWidth

    component BarButton: ZelvoFocusable {
        id: button
        required property string icon
        required property string tooltip
        width: 40
        height: 40
        radius: 20
        ToolTip.visible: (hovered || focused) && tooltip !== ""
        ToolTip.text: tooltip
        ZelvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 24
            color: ZelvoTheme.textSecondary
        }
    }

    Row {
        id: bar
        anchors.fill: parent
        spacing: 8

        ZelvoLogo {
            anchors.verticalCenter: parent.verticalCenter
            height: 34
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            // The clock gives way first when the bar is narrow.
            width: root.clock ? Math.min(root.clock.implicitWidth, Math.max(0, root.width - fixedPart.width - 34 * 4)) : 0
            height: root.clock ? root.clock.implicitHeight : 0
            clip: true
            children: root.clock ? [root.clock] : []
        }
    }

    Row {
        id: fixedPart
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Row {
            id: actionRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: root.castButton ? root.castButton.width : 0
            height: root.castButton ? root.castButton.height : 0
            children: root.castButton ? [root.castButton] : []
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: root.notificationsButton ? root.notificationsButton.width : 0
            height: root.notificationsButton ? root.notificationsButton.height : 0
            children: root.notificationsButton ? [root.notificationsButton] : []
        }
        BarButton {
            objectName: "myListButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "bookmark_border"
            tooltip: root.myListTooltip
            onTap: root.myList()
        }
        BarButton {
            objectName: "favouritesButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "favorite_border"
            tooltip: root.favouritesTooltip
            onTap: root.favourites()
        }
        BarButton {
            objectName: "settingsButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "settings"
            tooltip: root.settingsTooltip
            onTap: root.settings()
        }
    }
}
