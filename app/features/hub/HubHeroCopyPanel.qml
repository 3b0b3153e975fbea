pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The hub hero's copy: the label, the title shrunk to fit one line, the blurb on two lines at
// most, the button and five page dots. The dots run left to right in every language, so the
// lit one moves the way the arrow pressed points.
//
//     HubHeroCopyPanel { hero: heroController; onOpen: heroController.open() }
Column {
    id: root

    required property HubHeroController hero
    readonly property alias button: button

    signal open()

    objectName: "hubHeroCopy"
    width: 360
    spacing: 10

    ZelvoText {
        objectName: "hubHeroLabel"
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.labelSmall
        font.weight: Font.Bold
        font.letterSpacing: 1.6
        color: ZelvoTheme.accent
        text: "ZELVOVIEW HUB"
    }
    Text {
        objectName: "hubHeroTitle"
        width: parent.width
        height: 40
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        font.family: ZelvoTheme.displaySmall.family
        font.pixelSize: 32
        font.weight: Font.Bold
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 14
        color: "white"
        text: root.hero.title
    }
    ZelvoText {
        objectName: "hubHeroBlurb"
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.bodyMedium
        color: Qt.rgba(1, 1, 1, 0.85)
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: root.hero.blurb
    }
    HubHeroButton {
        id: button
        focus: true
        label: root.hero.buttonLabel
        onTap: root.open()
    }
    HeroPageDots {
        objectName: "hubHeroDots"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        // The dot row keeps its place at the panel's start.
        anchors.left: parent.LayoutMirroring.enabled ? undefined : parent.left
        anchors.right: parent.LayoutMirroring.enabled ? parent.right : undefined
        count: root.hero.count
        currentIndex: root.hero.currentIndex
        dim: Qt.rgba(1, 1, 1, 0.45)
    }
}
