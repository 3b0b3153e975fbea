pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Along the bottom of a guide: the status band while there is a message, and under it the keys
// of the pane that has them (only on a TV-style device).
Column {
    id: hints

    required property int pane
    property string status

    readonly property var keyRows: GuideHintTable.rowsFor(pane)

    Rectangle {
        objectName: "statusBand"
        visible: hints.status.length > 0
        width: hints.width
        height: statusText.implicitHeight + 16
        color: ZelvoTheme.accent
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 18
                color: ZelvoTheme.onAccent
            }
            ZelvoText {
                id: statusText
                objectName: "statusText"
                width: hints.width - 64
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.onAccent
                text: hints.status
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
    }
    Rectangle {
        objectName: "keyHints"
        visible: hints.keyRows.length > 0
        width: hints.width
        height: 30
        color: "#E6070B12"
        Row {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 18
            Repeater {
                model: hints.keyRows
                delegate: Row {
                    id: hint
                    required property var modelData
                    spacing: 6
                    ZelvoText {
                        textStyle: ZelvoTheme.labelSmall
                        font.weight: Font.Bold
                        color: "white"
                        text: hint.modelData.key
                    }
                    ZelvoText {
                        textStyle: ZelvoTheme.labelSmall
                        color: ZelvoTheme.textSecondary
                        text: hint.modelData.action
                    }
                }
            }
        }
    }
}
