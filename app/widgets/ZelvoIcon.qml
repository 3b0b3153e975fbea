pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// An icon by its Material Design name ("refresh", "star"), drawn in `color` at `size`.
Text {
    property string name
    property real size: 24

    width: size
    height: size
    text: ZelvoIcons.glyph(name)
    textFormat: Text.PlainText
    font.family: ZelvoIcons.hasIconFont ? ZelvoIcons.family : ZelvoTheme.bodyMedium.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: "white"
}
