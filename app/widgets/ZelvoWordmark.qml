pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The product name as type: "Zelvo" in white, the rest in the palette's accent.
Row {
    id: root

    // A name, not a sentence: it reads the same in right-to-left languages.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    property real fontSize: ZelvoTheme.displayLarge.pixelSize

    ZelvoText {
        objectName: "wordmarkHead"
        textStyle: ZelvoTheme.displayLarge
        font.pixelSize: root.fontSize
        text: "Zelvo"
    }
    ZelvoText {
        objectName: "wordmarkTail"
        textStyle: ZelvoTheme.displayLarge
        font.pixelSize: root.fontSize
        color: ZelvoTheme.accent
        text: "View"
    }
}
