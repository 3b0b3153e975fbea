import QtQuick
import ZelvoView

// The four tab chips of the search screen, with their counts; a focused chip is outlined white.
FocusScope {
    id: root

    property var labels: []
    property int selected: 0

    signal picked(int index)
    signal upRequested()
    signal downRequested()

    function focusChip(index) {
        const chip = chips.itemAt(index)
        if (chip)
            chip.forceActiveFocus()
    }
    // Left and Right go the way they point: the chips start on the right when mirrored.
    function stepFrom(index, key) {
        const to = index + DpadFocus.logicalStep(key, root.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight)
        if (to >= 0 && to < chips.count)
            root.focusChip(to)
    }

    height: 44

    Row {
        // As wide as the screen, so a mirrored row starts at its right edge.
        width: root.width
        spacing: 8
        Repeater {
            id: chips
            model: root.labels
            delegate: ZelvoFocusable {
                id: chip
                required property string modelData
                required property int index
                objectName: "searchTab" + ["All", "Live", "Movies", "Series"][index]
                showRing: false
                radius: 20
                onTap: root.picked(index)
                Keys.onLeftPressed: (event) => { root.stepFrom(index, event.key); event.accepted = true }
                Keys.onRightPressed: (event) => { root.stepFrom(index, event.key); event.accepted = true }
                Keys.onUpPressed: (event) => { root.upRequested(); event.accepted = true }
                Keys.onDownPressed: (event) => { root.downRequested(); event.accepted = true }

                Rectangle {
                    width: label.implicitWidth + 32
                    height: 40
                    radius: 20
                    color: chip.index === root.selected ? ZelvoTheme.accent : ZelvoTheme.bgSecondary
                    border.width: chip.focused ? 3 : 0
                    border.color: "white"
                    Text {
                        id: label
                        objectName: "searchTabLabel"
                        anchors.centerIn: parent
                        text: chip.modelData
                        textFormat: Text.PlainText
                        color: chip.index === root.selected ? ZelvoTheme.onAccent : ZelvoTheme.textPrimary
                        font.pixelSize: Math.round(15 * ZelvoTheme.textScale)
                    }
                }
            }
        }
    }
}
