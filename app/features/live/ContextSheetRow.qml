pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One row of a live context sheet: an icon, a one-line text and an optional subtitle. A
// disabled row is dimmed and cannot take the focus.
ZelvoFocusable {
    id: row

    required property string icon
    // "" for the text colour, "accent" or "danger".
    required property string iconColor
    required property string text
    required property string subtitle

    implicitHeight: subtitle !== "" ? 64 : 52
    radius: 8
    showRing: true
    scaleOnFocus: false
    opacity: enabled ? 1 : 0.4

    Row {
        x: 16
        width: parent.width - 32
        height: parent.height
        spacing: 16

        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.icon
            size: 22
            color: row.iconColor === "accent" ? ZelvoTheme.accent
                 : row.iconColor === "danger" ? ZelvoTheme.dark.error
                 : ZelvoTheme.textSecondary
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 38

            ZelvoText {
                objectName: "rowText"
                width: parent.width
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodyLarge
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.text
            }
            ZelvoText {
                visible: row.subtitle !== ""
                width: parent.width
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                elide: Text.ElideRight
                text: row.subtitle
            }
        }
    }
}
