pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Plain text in one of the app's text styles. A caller may still set its own colour, size or
// weight; the line height keeps the style's proportion to the size.
Text {
    property zelvoTextStyle textStyle: ZelvoTheme.bodyMedium

    font.family: textStyle.family
    font.pixelSize: textStyle.pixelSize
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    color: textStyle.color
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(font.pixelSize * textStyle.lineHeight)
    textFormat: Text.PlainText
}
