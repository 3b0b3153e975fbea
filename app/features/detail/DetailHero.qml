pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The head of a detail page: title, facts, plot and the actions under them (`actions`: the
// action bar, a retry button or a loading row). Narrow, a tall picture (the backdrop, else the
// poster) with the text over its lower part; wide, a text column over the page's backdrop band
// with the poster card beside it from 900 px.
//
//     DetailHero {
//         width: parent.width
//         backdrop: film.backdrop; poster: film.poster; title: film.name
//         facts: controller.facts; genres: controller.genres; plot: film.plot
//         DetailActionBar { actions: controller.actions }
//     }
Item {
    id: hero

    property string backdrop
    property string poster
    // The raw name; shown through its display form.
    property string title
    property var facts: []
    property var genres: []
    property string plot
    default property alias actions: actionSlot.data
    // Tells the whole-program tests once what the facts line says.
    property bool factsTraced: false
    onFactsChanged: {
        if (hero.factsTraced || !hero.facts || hero.facts.length === 0)
            return
        hero.factsTraced = true
        ScreenTrace.shown("detailFacts", hero.facts.join("  \u2022  "))
    }
    property real screenWidth: Window.width > 0 ? Window.width : width
    property real screenHeight: Window.height > 0 ? Window.height : 800
    readonly property bool wide: DetailMetrics.isWide(screenWidth)
    readonly property string heroImage: hero.backdrop !== "" ? hero.backdrop : hero.poster
    readonly property bool hasPlot: hero.plot.trim() !== ""
    readonly property bool showsPoster: hero.wide && hero.poster !== "" && hero.screenWidth >= 900
    readonly property real narrowHeight: Math.max(420, Math.min(680, 0.6 * hero.screenHeight))

    implicitHeight: hero.wide ? wideColumn.y + wideColumn.height + 12
                              : Math.max(hero.narrowHeight, textColumn.height + 24 + 58)

    // What the screen puts under the text takes the text column's width.
    Item {
        id: actionSlot
        objectName: "detailHeroActions"
        width: textColumn.width
        height: childrenRect.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => actionSlot.width)
        }
    }

    // Narrow: the picture under a scrim rising from the bottom.
    Item {
        id: narrowImage
        visible: !hero.wide
        width: hero.width
        height: hero.height

        Artwork {
            anchors.fill: parent
            url: hero.heroImage
            fallbackIcon: "movie_outlined"
            decodeWidth: 360
            fit: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.45; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.5) }
                GradientStop { position: 1; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.95) }
            }
        }
    }

    // Anchored, not placed by x: only anchors follow a mirrored layout, which puts the back
    // button, the text and the poster on the other side as a whole.
    DetailBackButton {
        id: back
        anchors.left: parent.left
        anchors.leftMargin: hero.wide ? 37 : 8
        y: hero.wide ? 16 : 8
    }

    // Wide: the back button, then a block at least 208 high whose text sits at its bottom.
    Item {
        id: wideColumn
        visible: hero.wide
        anchors.left: parent.left
        anchors.leftMargin: 37
        y: back.y + back.height + 10
        width: Math.max(0, hero.width - 37 - 40 - (hero.showsPoster ? 32 + 165 : 0))
        height: Math.max(208, textColumn.height)
    }

    Column {
        id: textColumn
        objectName: "detailHeroText"
        x: hero.wide ? wideColumn.x : 16
        y: hero.wide ? wideColumn.y + wideColumn.height - height : hero.height - 24 - height
        width: hero.wide ? wideColumn.width : Math.max(0, hero.width - 32)

        ZelvoText {
            id: titleText
            objectName: "detailHeroTitle"
            anchors.left: parent.left
            anchors.leftMargin: hero.wide ? 3 : 0
            width: parent.width - anchors.leftMargin
            horizontalAlignment: Text.AlignLeft
            text: DetailMetrics.displayTitle(hero.title)
            textStyle: hero.wide ? ZelvoTheme.displayLarge : ZelvoTheme.displaySmall
            lineHeight: Math.round(font.pixelSize * (hero.wide ? 1.12 : 1.05))
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Item { width: 1; height: hero.wide ? 6 : 12 }
        MetadataRow {
            objectName: "detailHeroMetadata"
            anchors.left: parent.left
            anchors.leftMargin: hero.wide ? 3 : 0
            width: parent.width - anchors.leftMargin
            facts: hero.facts
            genres: hero.genres
            screenWidth: hero.screenWidth
        }
        Item { width: 1; height: hero.hasPlot ? (hero.wide ? 10 : 12) : 0; visible: hero.hasPlot }
        ExpandableText {
            objectName: "detailHeroPlot"
            anchors.left: parent.left
            anchors.leftMargin: hero.wide ? 3 : 0
            width: parent.width - anchors.leftMargin
            visible: hero.hasPlot
            text: hero.plot.trim()
            maxLines: hero.wide ? 3 : 6
        }
        Item { width: 1; height: hero.wide ? 14 : 16 }
        Item {
            // Holds the place of the actions, which live in actionSlot.
            width: parent.width
            height: actionSlot.height
        }
    }

    Binding { target: actionSlot; property: "x"; value: textColumn.x }
    Binding { target: actionSlot; property: "y"; value: textColumn.y + textColumn.height - actionSlot.height }

    Rectangle {
        objectName: "detailHeroPoster"
        visible: hero.showsPoster
        anchors.right: parent.right
        anchors.rightMargin: 40
        y: 16 + 12
        width: 165
        height: 248
        radius: 8
        color: "transparent"

        Artwork {
            anchors.fill: parent
            url: hero.poster
            fallbackIcon: "movie_outlined"
            fit: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
    }
}
