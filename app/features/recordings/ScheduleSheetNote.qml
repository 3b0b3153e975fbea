import QtQuick
import ZelvoView

// A small icon and a line of text; amber when it warns.
Row {
    id: root

    property string icon
    property string text
    property bool warning: false
    readonly property color tone: warning ? "#FFB020" : ZelvoTheme.textSecondary

    spacing: 8

    ZelvoIcon {
        id: glyph
        name: root.icon
        size: 18
        color: root.tone
    }
    ZelvoText {
        objectName: root.objectName + "Text"
        width: root.width - glyph.width - root.spacing
        wrapMode: Text.Wrap
        // Stated, so that the mirroring flips it.
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.bodySmall
        color: root.tone
        text: root.text
    }
}
