pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The bar across the top of the navigation shell. The shell gives the shown tab and answers
// the requests:
//
//     ZelvoTopNav {
//         selectedIndex: shell.tab
//         onTabSelected: (index) => shell.selectTab(index)
//         onSearchRequested: shell.selectTab(6)
//         onFavouritesRequested: shell.openFavourites()
//         onSettingsRequested: shell.openSettings()
//     }
Rectangle {
    id: root

    property alias selectedIndex: nav.selectedIndex
    property alias friendRequests: nav.friendRequests
    readonly property alias controller: nav

    signal tabSelected(int index)
    signal searchRequested()
    signal favouritesRequested()
    signal settingsRequested()

    // The tab button at `index`, for the shell to hand the focus to.
    function tabAt(index: int): Item { return tabs.itemAt(index) }

    color: ZelvoTheme.bgPrimary
    implicitHeight: bar.implicitHeight + 16

    ZelvoTopNavController {
        id: nav
        onTabSelected: (index) => root.tabSelected(index)
        onSearchRequested: root.searchRequested()
        onFavouritesRequested: root.favouritesRequested()
        onSettingsRequested: root.settingsRequested()
    }

    NavEndGuard {
        id: guard
        objectName: "navEndGuard"
        layoutDirection: bar.effectiveLayoutDirection
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8

        Row {
            id: bar
            anchors.fill: parent
            spacing: 0

            ZelvoLogo {
                id: logo
                height: 46
                anchors.verticalCenter: parent.verticalCenter
                label: "ZelvoView"
            }
            Item { width: 16; height: 1 }

            // Takes the width the other pieces leave; the tabs shrink to it, never grow.
            Item {
                id: tabArea
                // Not from x: in a mirrored row x depends on this width. The pieces go one by
                // one when the shell is taken down (a playlist switch), and this is read meanwhile.
                width: bar && logo && trailing ? Math.max(0, bar.width - logo.width - 16 - trailing.width) : 0
                height: parent.height
                clip: false

                Row {
                    id: tabRow
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    // Shrinks towards the logo, on whichever side it is.
                    transformOrigin: tabRow.LayoutMirroring.enabled ? Item.Right : Item.Left
                    scale: implicitWidth > 0 ? Math.min(1, tabArea.width / implicitWidth) : 1

                    Repeater {
                        id: tabs
                        model: nav.tabs
                        delegate: Item {
                            id: slot
                            required property var modelData
                            readonly property int tabIndex: modelData.index
                            readonly property alias button: button
                            implicitWidth: button.implicitWidth + 4
                            implicitHeight: button.implicitHeight

                            ZelvoFocusable {
                                id: button
                                objectName: "tab" + slot.tabIndex
                                readonly property bool selected: nav.selectedIndex === slot.tabIndex
                                x: 2
                                radius: 24
                                showRing: false
                                scaleOnFocus: false
                                autofocus: slot.tabIndex === 0
                                width: face.implicitWidth
                                height: face.implicitHeight
                                onTap: nav.selectTab(slot.tabIndex)

                                Rectangle {
                                    id: face
                                    implicitWidth: content.implicitWidth + 28
                                    implicitHeight: content.implicitHeight + 20
                                    radius: 24
                                    color: button.focused ? ZelvoTheme.accent
                                         : button.selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.28) : "transparent"
                                    border.width: 2
                                    border.color: button.focused ? "white"
                                                : button.selected ? Qt.rgba(ZelvoTheme.accentHover.r, ZelvoTheme.accentHover.g, ZelvoTheme.accentHover.b, 0.7) : "transparent"
                                    Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }
                                    Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.OutCubic } }

                                    // Stacked rings stand in for the blurred glow.
                                    Repeater {
                                        model: 4
                                        Rectangle {
                                            required property int index
                                            z: -1
                                            anchors.fill: parent
                                            anchors.margins: -(1 + index * 3)
                                            radius: 24 + 1 + index * 3
                                            color: "transparent"
                                            border.width: 3
                                            border.color: Qt.rgba(ZelvoTheme.accentHover.r, ZelvoTheme.accentHover.g, ZelvoTheme.accentHover.b, 0.45 / (index + 2))
                                            opacity: button.focused || button.selected ? 1 : 0
                                            Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }
                                        }
                                    }

                                    Row {
                                        id: content
                                        anchors.centerIn: parent
                                        spacing: 8
                                        readonly property color ink: button.focused ? ZelvoTheme.onAccent
                                                                   : button.selected ? "white" : ZelvoTheme.textSecondary
                                        ZelvoIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 20
                                            name: button.selected ? slot.modelData.filledIcon : slot.modelData.icon
                                            color: content.ink
                                        }
                                        ZelvoText {
                                            objectName: "tabLabel"
                                            anchors.verticalCenter: parent.verticalCenter
                                            textStyle: ZelvoTheme.bodyMedium
                                            text: AppStringsX.tr(slot.modelData.key)
                                            color: content.ink
                                            font.weight: button.selected || button.focused ? Font.Bold : Font.Medium
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Row {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter

                NavClock { anchors.verticalCenter: parent.verticalCenter }
                Item { width: 8; height: 1 }

                CastNavButton {}

                NavIconButton {
                    objectName: "searchButton"
                    icon: "search"
                    tip: AppStringsX.tr("search")
                    onTap: nav.search()
                }
                NavIconButton {
                    objectName: "favouritesButton"
                    icon: "favorite_border"
                    tip: AppStringsX.tr("favourites")
                    onTap: nav.openFavourites()
                }
                NavIconButton {
                    id: settings
                    objectName: "settingsButton"
                    icon: "settings_outlined"
                    tip: AppStringsX.tr("settings")
                    onTap: nav.openSettings()

                    Rectangle {
                        objectName: "friendBadge"
                        visible: nav.badgeText !== ""
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.topMargin: 4
                        anchors.rightMargin: 4
                        width: Math.max(16, badgeLabel.implicitWidth + 10)
                        height: Math.max(16, badgeLabel.implicitHeight + 2)
                        radius: height / 2
                        color: ZelvoTheme.accent
                        ZelvoText {
                            id: badgeLabel
                            anchors.centerIn: parent
                            textStyle: ZelvoTheme.bodySmall
                            font.pixelSize: Math.round(10 * ZelvoTheme.textScale)
                            font.weight: Font.Bold
                            color: ZelvoTheme.onAccent
                            text: nav.badgeText
                        }
                    }
                }
            }
        }
    }
}
