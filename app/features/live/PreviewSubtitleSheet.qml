pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The preview's subtitle choice: Off (focused first), then the engine's tracks in its order. A
// row hands its index (-1 for Off) to `choice` and answers yes; Escape, Back or a press outside
// answer no. While open it is registered with the navigator.
Popup {
    id: sheet

    // One map per track: {label, selected}.
    required property var tracks
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) - height
    width: Math.min(520, parent ? parent.width : 520)
    padding: 16

    function pick(index: int) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (choice)
            choice.choose(index)
        answered(true)
        close()
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        offRow.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(false)
        }
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 12
    }

    component TrackRow: ZelvoFocusable {
        id: row
        required property string icon
        required property string label
        width: parent ? parent.width : 0
        height: 44
        radius: 8
        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            spacing: 12
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: row.icon
                size: 22
                color: ZelvoTheme.textSecondary
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodyLarge
                text: row.label
            }
        }
    }

    contentItem: Column {
        spacing: 4
        ZelvoText {
            textStyle: ZelvoTheme.titleLarge
            text: "Subtitles"
        }
        TrackRow {
            id: offRow
            icon: "closed_caption_off"
            label: "Off"
            KeyNavigation.down: tracksList.count > 0 ? tracksList.itemAt(0) : null
            onTap: sheet.pick(-1)
        }
        Repeater {
            id: tracksList
            model: sheet.tracks
            TrackRow {
                required property int index
                required property var modelData
                icon: modelData.selected ? "check_circle" : "closed_caption"
                label: modelData.label
                KeyNavigation.up: index === 0 ? offRow : tracksList.itemAt(index - 1)
                KeyNavigation.down: tracksList.itemAt(index + 1)
                onTap: sheet.pick(index)
            }
        }
    }
}
