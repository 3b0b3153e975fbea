pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The search row over a guide column: the query (or the hint) and, when focused with a query,
// "OK to edit". It is edited through the host's OK key, so it takes no taps.
Rectangle {
    id: row

    required property string query
    required property string hint
    required property bool focusedRow

    height: 38
    radius: 5
    color: focusedRow ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.92) : Qt.rgba(1, 1, 1, 0.06)
    border.width: focusedRow ? 2 : 0
    border.color: "white"

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8
        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: row.focusedRow ? "white" : ZelvoTheme.textTertiary
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26 - (editNote.visible ? editNote.width + 8 : 0)
            textStyle: ZelvoTheme.bodyMedium
            text: row.query.length > 0 ? row.query : row.hint
            font.weight: row.query.length > 0 ? Font.Bold : Font.Normal
            color: row.focusedRow ? "white" : (row.query.length > 0 ? ZelvoTheme.textSecondary : ZelvoTheme.textTertiary)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    ZelvoText {
        id: editNote
        objectName: "okToEdit"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: row.focusedRow && row.query.length > 0
        textStyle: ZelvoTheme.labelSmall
        color: "white"
        text: "OK to edit"
    }
}
