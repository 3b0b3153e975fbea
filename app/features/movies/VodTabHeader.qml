pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The tab's header: six section chips filling the row, or below 600 px a dropdown whose sheet
// lists the sections (registered with the navigator, so Back closes it).
Item {
    id: root

    required property VodTabController controller
    // The tab screen the chips register their focus nodes with.
    required property var screen
    property Navigator navigator
    readonly property bool narrow: width < 600

    height: 56

    ListView {
        id: chips
        objectName: "sectionChips"
        visible: !root.narrow
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        orientation: ListView.Horizontal
        spacing: 8
        model: root.controller.sectionPairs
        readonly property real chipWidth: Math.max(0, (root.width - 72) / 6)
        delegate: SectionChip {
            id: chip
            required property var modelData
            required property int index
            objectName: root.controller.chipNode(modelData.section)
            y: (chips.height - height) / 2
            width: chips.chipWidth
            compact: true
            label: modelData.label
            selected: root.controller.section === modelData.section
            count: modelData.section === VodTabController.SharedWithMe ? root.controller.unseenShares : 0
            onTap: {
                root.controller.selectSection(modelData.section)
                Qt.callLater(() => DpadFocus.moveFocus(chip))
            }
            VodFocusNode { screen: root.screen; name: root.controller.chipNode(chip.modelData.section); target: chip }
        }
    }

    ZelvoFocusable {
        id: dropdown
        objectName: "sectionDropdown"
        visible: root.narrow
        x: 16
        width: root.width - 32
        height: 48
        anchors.verticalCenter: parent.verticalCenter
        radius: 24
        readonly property var pair: root.controller.sectionPairs[root.controller.headerPairIndex]
        onTap: sectionPicker.open()
        Rectangle {
            width: dropdown.width
            height: dropdown.height
            radius: 24
            color: ZelvoTheme.bgSecondary
        }
        ZelvoIcon {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: dropdown.pair.icon
            size: 20
            color: ZelvoTheme.accent
        }
        ZelvoText {
            objectName: "sectionDropdownLabel"
            x: 48
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleMedium
            text: dropdown.pair.label
        }
        ZelvoIcon {
            x: dropdown.width - 40
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
            color: ZelvoTheme.textSecondary
        }
    }

    // The section picker of the narrow header.
    Popup {
        id: sectionPicker
        objectName: "sectionPicker"
        parent: Overlay.overlay
        x: 0
        width: parent ? parent.width : 0
        height: pickerRows.contentHeight + 32
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        property int unseen: 0
        onAboutToShow: unseen = root.controller.unseenShares
        onOpened: if (root.navigator) root.navigator.addDialog(pickerDismisser)
        onClosed: if (root.navigator) root.navigator.removeDialog(pickerDismisser)

        QtObject {
            id: pickerDismisser
            function close() { sectionPicker.close() }
        }

        // Rounded at the top only.
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: ZelvoTheme.bgSecondary
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: ZelvoTheme.bgSecondary
            }
        }

        ListView {
            id: pickerRows
            anchors.fill: parent
            anchors.margins: 16
            focus: true
            interactive: false
            model: root.controller.sectionPairs
            delegate: ZelvoFocusable {
                id: pickerRow
                required property var modelData
                required property int index
                readonly property bool current: root.controller.section === modelData.section
                objectName: "sectionPickerRow" + index
                width: ListView.view ? ListView.view.width : 0
                height: 48
                onTap: {
                    sectionPicker.close()
                    root.controller.selectSection(modelData.section)
                }
                ZelvoIcon {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: pickerRow.modelData.icon
                    color: pickerRow.current ? ZelvoTheme.accent : ZelvoTheme.textSecondary
                }
                ZelvoText {
                    x: 48
                    anchors.verticalCenter: parent.verticalCenter
                    text: pickerRow.modelData.label
                    font.pixelSize: Math.round(14 * ZelvoTheme.textScale)
                    font.weight: 600
                    color: pickerRow.current ? ZelvoTheme.accent : "white"
                }
                Rectangle {
                    objectName: "pickerBadge"
                    visible: pickerRow.modelData.section === VodTabController.SharedWithMe && sectionPicker.unseen > 0
                    x: pickerRow.width - width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(24, badgeText.implicitWidth + 12)
                    height: 20
                    radius: 10
                    color: ZelvoTheme.accent
                    ZelvoText {
                        id: badgeText
                        anchors.centerIn: parent
                        font.pixelSize: Math.round(12 * ZelvoTheme.textScale)
                        color: ZelvoTheme.onAccent
                        text: sectionPicker.unseen
                    }
                }
                ZelvoIcon {
                    objectName: "pickerCheck"
                    visible: pickerRow.current
                             && !(pickerRow.modelData.section === VodTabController.SharedWithMe && sectionPicker.unseen > 0)
                    x: pickerRow.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    color: ZelvoTheme.accent
                }
            }
        }
    }
}
