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

    height: 44

    Row {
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
                Keys.onLeftPressed: (event) => {
                    if (index > 0)
                        root.focusChip(index - 1)
                    event.accepted = true
                }
                Keys.onRightPressed: (event) => {
                    if (index < chips.count - 1)
                        root.focusChip(index + 1)
                    event.accepted = true
                }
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
