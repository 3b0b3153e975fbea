pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// "Switch playlist": every playlist as a row with a radio mark, the active one greyed; the
// first other playlist has the focus. It answers once: true after a row was chosen (the state
// holds the choice), false for Back or a press outside. While open it is registered with the
// navigator, so Back closes it.
Popup {
    id: dialog

    required property PlaylistExpiredEmptyState state
    property Navigator navigator

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    padding: 0
    topPadding: 20
    bottomPadding: 12

    QtObject {
        id: dismisser
        function close() { dialog.answered(false) }
    }

    onOpened: if (navigator) navigator.addDialog(dismisser)
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        dialog.answered(false)
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    contentItem: Column {
        id: rows
        spacing: 8

        ZelvoText {
            x: 24
            width: rows.width - 48
            textStyle: ZelvoTheme.titleMedium
            font.weight: 700
            text: "Switch playlist"
        }
        FocusScope {
            id: list
            width: rows.width
            height: column.implicitHeight
            focus: true

            Keys.onUpPressed: (event) => {
                event.accepted = true
                const at = column.focusedRow()
                if (at > 0)
                    repeater.itemAt(at - 1).forceActiveFocus()
            }
            Keys.onDownPressed: (event) => {
                event.accepted = true
                const at = column.focusedRow()
                if (at >= 0 && at + 1 < repeater.count)
                    repeater.itemAt(at + 1).forceActiveFocus()
            }

            Column {
                id: column
                width: parent.width

                function focusedRow(): int {
                    for (let i = 0; i < repeater.count; ++i) {
                        if (repeater.itemAt(i)?.activeFocus)
                            return i
                    }
                    return -1
                }

                Repeater {
                    id: repeater
                    model: dialog.state?.switchRows ?? []
                    delegate: ZelvoFocusable {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "switchPlaylistRow"
                        readonly property string name: modelData.name
                        readonly property bool active: modelData.active
                        width: column.width
                        implicitHeight: rowContent.implicitHeight + 24
                        showRing: true
                        scaleOnFocus: false
                        autofocus: index === (dialog.state?.switchFocusRow ?? -1)
                        onTap: {
                            if (dialog.state)
                                dialog.state.choose(row.active ? "" : row.modelData.playlistId)
                            dialog.answered(true)
                        }

                        Row {
                            id: rowContent
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32
                            spacing: 12
                            ZelvoIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.active ? "radio_button_checked" : "radio_button_off"
                                size: 20
                                color: row.active ? ZelvoTheme.textSecondary : "white"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 32
                                textFormat: Text.PlainText
                                font.family: "Inter"
                                font.pixelSize: Math.round(16 * ZelvoTheme.textScale)
                                font.weight: 400
                                lineHeight: 1.5
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                color: row.active ? ZelvoTheme.textSecondary : "white"
                                text: row.name
                            }
                        }
                    }
                }
            }
        }
    }
}
