pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The button form of TvTextField: shows the value and edits it in the keyboard panel. Not meant
// to be used on its own; TvTextField builds it while the own keyboard is switched on.
ZelvoFocusable {
    id: root

    property bool ownKeyboard: true
    property string text
    property string label
    property string hint
    property bool obscure: false
    property bool numeric: false
    property int maxLength: 0
    property bool hasError: false
    // The text a user sees: bullets for a secret, one per character (not per UTF-16 unit).
    readonly property string shownText: text.length === 0 ? hint
                                      : obscure ? "\u2022".repeat(Array.from(text).length) : text

    signal edited(string text)

    radius: 4
    showRing: true
    implicitWidth: 320
    implicitHeight: box.implicitHeight

    onTap: root.open()

    function open() {
        if (!root.enabled)
            return
        TvKeyboard.show(root, {
            text: root.text,
            hint: root.hint,
            label: root.label,
            maxLength: root.maxLength,
            numeric: root.numeric,
            obscure: root.obscure,
            onChanged: (value) => root.edited(value)
        })
    }

    Rectangle {
        id: box
        objectName: "fieldButtonBox"
        width: root.width
        implicitHeight: content.implicitHeight + 24
        radius: 4
        color: ZelvoTheme.bgTertiary
        border.width: 1.5
        border.color: root.hasError ? "#E53935" : "transparent"

        Column {
            id: content
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 2

            ZelvoText {
                objectName: "fieldButtonLabel"
                width: parent.width
                visible: root.label.length > 0
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.textTertiary
                elide: Text.ElideRight
                // Stated, so a right-to-left page mirrors it (the English fallbacks would keep
                // to the left).
                horizontalAlignment: Text.AlignLeft
                text: root.label
            }
            Row {
                width: parent.width
                spacing: 8

                ZelvoText {
                    objectName: "fieldButtonValue"
                    width: parent.width - icon.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyLarge
                    color: root.text.length === 0 ? ZelvoTheme.textTertiary : "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    text: root.shownText
                }
                ZelvoIcon {
                    id: icon
                    objectName: "fieldButtonIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.numeric ? "dialpad" : "keyboard"
                    size: 18
                    color: ZelvoTheme.textTertiary
                }
            }
        }
    }
}
