pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The framed picker of the detail screens (a season, a sort order). `model` lists maps
// {value, label}; the selected one is the entry whose value equals `value`, else the first.
// The button shows `caption` when given, else the selected label, after `icon`; its menu lists
// the entries with a tick at the selected one, registered with the navigator so Back closes
// it. Picking an entry emits picked(value). Without entries it takes no room. The focus frame
// shows only while keys drive the focus. Given the focus as a whole (moveFocus), its button
// takes it.
//
//     DetailDropdown { model: seasons; value: controller.season; onPicked: v => controller.pickSeason(v) }
FocusScope {
    id: root

    property var model: []
    property var value
    property string caption
    property string icon
    property Navigator navigator: DetailMetrics.rootNavigator()
    readonly property var entries: root.model || []
    readonly property int selectedIndex: {
        for (let i = 0; i < root.entries.length; ++i)
            if (root.entries[i].value === root.value)
                return i
        return 0
    }
    readonly property var selectedValue: root.entries.length > 0 ? root.entries[root.selectedIndex].value : undefined
    readonly property string selectedLabel: root.entries.length > 0 ? String(root.entries[root.selectedIndex].label ?? "") : ""
    readonly property bool focused: button.focused
    readonly property alias menuOpen: menu.visible

    signal picked(var value)

    function openMenu() {
        if (root.entries.length > 0)
            menu.open()
    }
    function takeFocus() {
        button.forceActiveFocus()
    }

    visible: root.entries.length > 0
    implicitWidth: visible ? button.implicitWidth : 0
    implicitHeight: visible ? button.implicitHeight : 0

    ZelvoFocusable {
        id: button
        objectName: "detailDropdownButton"
        focus: true
        radius: 11
        showRing: false
        scaleOnFocus: false
        onTap: root.openMenu()

        Accessible.role: Accessible.ComboBox
        Accessible.name: shown.text

        HubCardFrame {
            focused: button.focused && FocusHighlight.traditional
            radius: 11

            Item {
                width: body.width + 6
                height: body.height + 6

                Rectangle {
                    id: body
                    x: 3
                    y: 3
                    width: line.implicitWidth + 12 + 8
                    height: 38
                    radius: 8
                    color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.55)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.3)

                    Row {
                        id: line
                        x: 12
                        height: 36
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0

                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.icon !== ""
                            name: root.icon
                            size: 18
                        }
                        Item { width: root.icon !== "" ? 8 : 0; height: 1 }
                        ZelvoText {
                            id: shown
                            objectName: "detailDropdownText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.caption !== "" ? root.caption : root.selectedLabel
                            textStyle: ZelvoTheme.bodyMedium
                            color: "white"
                            font.weight: 600
                            maximumLineCount: 1
                            wrapMode: Text.NoWrap
                        }
                        Item { width: 4; height: 1 }
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "expand_more"
                            size: 20
                        }
                    }
                }
            }
        }
    }

    Popup {
        id: menu
        objectName: "detailDropdownMenu"

        property bool pickedOne: false

        parent: Overlay.overlay
        width: Math.max(root.width, 220)
        height: Math.min(list.contentHeight + 16, (parent ? parent.height : 600) * 0.6)
        padding: 8
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        QtObject {
            id: dismisser
            function close() { menu.close() }
        }

        // Under the button, kept inside the window.
        onAboutToShow: {
            const at = root.mapToItem(null, 0, root.height)
            const room = parent ? parent.width : width
            const tall = parent ? parent.height : height
            menu.x = Math.max(8, Math.min(at.x, room - width - 8))
            menu.y = Math.max(8, Math.min(at.y + 4, tall - height - 8))
        }

        onOpened: {
            if (root.navigator)
                root.navigator.addDialog(dismisser)
            list.positionViewAtIndex(root.selectedIndex, ListView.Contain)
            const current = list.itemAtIndex(root.selectedIndex)
            if (current)
                current.forceActiveFocus()
        }
        onClosed: {
            if (root.navigator)
                root.navigator.removeDialog(dismisser)
            button.forceActiveFocus()
        }

        background: Rectangle {
            radius: 8
            color: ZelvoTheme.bgSecondary
        }

        contentItem: ListView {
            id: list
            objectName: "detailDropdownEntries"
            clip: true
            model: root.entries
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            Keys.onUpPressed: event => { event.accepted = true; list.moveBy(-1) }
            Keys.onDownPressed: event => { event.accepted = true; list.moveBy(1) }

            function moveBy(step: int) {
                const at = root.activeIndex()
                const next = Math.max(0, Math.min(list.count - 1, at + step))
                list.positionViewAtIndex(next, ListView.Contain)
                const item = list.itemAtIndex(next)
                if (item)
                    item.forceActiveFocus()
            }

            delegate: ZelvoFocusable {
                id: entry

                required property var modelData
                required property int index
                readonly property bool selected: entry.index === root.selectedIndex

                objectName: "detailDropdownEntry"
                width: ListView.view ? ListView.view.width : 200
                height: 40
                radius: 8
                onTap: {
                    if (entry.modelData.value !== undefined)
                        root.picked(entry.modelData.value)
                    menu.close()
                }
                onFocusedChanged: if (entry.focused) list.currentIndex = entry.index

                Row {
                    x: 8
                    height: 40
                    spacing: 8

                    Item {
                        width: 20
                        height: 40
                        ZelvoIcon {
                            anchors.centerIn: parent
                            visible: entry.selected
                            name: "check"
                            size: 18
                            color: ZelvoTheme.accent
                        }
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: entry.width - 8 - 20 - 8 - 8
                        text: String(entry.modelData.label ?? "")
                        textStyle: ZelvoTheme.bodyMedium
                        color: "white"
                        font.weight: entry.selected ? 700 : 400
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
    }

    function activeIndex(): int {
        for (let i = 0; i < list.count; ++i) {
            const item = list.itemAtIndex(i)
            if (item && item.activeFocus)
                return i
        }
        return root.selectedIndex
    }
}
