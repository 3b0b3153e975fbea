pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The sort button's menu: the four orders, 48 px each, under the button. The current order is
// tinted, bold, shows its arrow and has the focus when the menu opens. Choosing an entry hands
// it to the grid model (the current one too) and closes the menu; Back or a press outside
// chooses nothing. It answers once, when it has closed. While open it is registered with the
// navigator, so Back closes it.
Popup {
    id: menu

    required property CatalogGridModel grid
    property Navigator navigator
    // The button's lower left corner and width, in window coordinates.
    property real anchorX: 0
    property real anchorY: 0
    property real anchorWidth: 0
    property bool chose: false
    property bool answeredOnce: false
    property Item returnFocusTo: null
    readonly property ListView entries: list

    signal answered(bool chose)

    function choose(index: int) {
        menu.grid.chooseSort(index)
        menu.chose = true
        menu.close()
    }
    function focusWentNowhere(item: Item): bool {
        return item === null || item === Overlay.overlay || item === (menu.parent ? menu.parent.Window.contentItem : null)
    }

    width: 240
    height: list.contentHeight + 16
    x: Math.max(8, Math.min(anchorX + anchorWidth - width, (parent ? parent.width : width) - width - 8))
    y: Math.min(anchorY + 4, (parent ? parent.height : height) - height - 8)
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QtObject {
        id: dismisser
        function close() { menu.close() }
    }

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        const current = list.itemAtIndex(menu.grid ? menu.grid.sortIndex : 0)
        if (current)
            current.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (returnFocusTo && returnFocusTo.visible && focusWentNowhere(parent ? parent.Window.activeFocusItem : null))
            returnFocusTo.forceActiveFocus()
        if (!answeredOnce) {
            answeredOnce = true
            answered(chose)
        }
    }

    background: Rectangle {
        radius: 12
        color: ZelvoTheme.bgSecondary
        border.width: 1
        border.color: ZelvoTheme.bgTertiary
    }

    contentItem: DpadRescue {
        ListView {
            id: list
            objectName: "catalogSortEntries"
            anchors.fill: parent
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            interactive: false
            keyNavigationEnabled: false
            model: menu.grid ? menu.grid.sortLabels : []
            delegate: ZelvoFocusable {
                id: entry

                required property int index
                required property string modelData
                readonly property bool current: menu.grid && entry.index === menu.grid.sortIndex

                objectName: "catalogSortEntry:" + entry.index
                width: list.width
                height: 48
                radius: 0
                showRing: false
                onTap: menu.choose(entry.index)

                Rectangle {
                    anchors.fill: parent
                    color: ZelvoTheme.accent
                    opacity: entry.current ? 0.30 : 0
                }
                Rectangle {
                    anchors.fill: parent
                    color: "white"
                    opacity: entry.focused ? 0.08 : 0
                }
                Row {
                    x: 16
                    height: parent.height
                    spacing: 12

                    // The arrow of the current order; an empty space of its size elsewhere.
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: menu.grid && menu.grid.reverse ? "arrow_upward" : "arrow_downward"
                        size: 18
                        color: ZelvoTheme.accent
                        opacity: entry.current ? 1 : 0
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodyLarge
                        font.weight: entry.current ? Font.Bold : Font.Normal
                        color: "white"
                        text: entry.modelData
                    }
                }
            }
        }
    }
}
