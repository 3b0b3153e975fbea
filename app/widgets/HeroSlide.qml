// No bound components here: Qt 6.4 cannot hand them to a Loader or a view.
import QtQuick
import QtQuick.Shapes
import ZelvoView

// One page of the hero: the item's background art under two scrims, the poster card on wide
// screens, and on narrow screens the item's own copy and buttons.
Item {
    id: root

    required property HeroItem item
    property bool wide: true
    // Wide, the billboard has focus and this is the current page: the white outline.
    property bool focused: false
    // Narrow and wider than high.
    property bool landscape: false
    property bool current: false

    // Which background draws, first that applies: "background", "asset", "backdrop", "featureArt".
    readonly property string backgroundKind: !item ? ""
        : item.background ? "background"
        : item.assetImage !== "" ? "asset"
        : item.gradient.length === 0 ? "backdrop"
        : "featureArt"
    readonly property color accent: item ? item.accentColor(ZelvoTheme.accent) : ZelvoTheme.accent
    readonly property bool showsCopy: !wide && (!landscape || current)
    // Mirrored, the copy lies at the right: the side scrim and the poster card change sides.
    readonly property bool mirrored: LayoutMirroring.enabled

    Item {
        id: art
        anchors.fill: parent
        clip: true

        Loader {
            objectName: "heroBackground"
            anchors.fill: parent
            active: root.backgroundKind === "background"
            sourceComponent: root.item ? root.item.background : null
        }

        Loader {
            objectName: "heroAssetImage"
            anchors.fill: parent
            active: root.backgroundKind === "asset"
            sourceComponent: Item {
                // Until (or unless) the picture loads, a plain palette gradient.
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0; color: ZelvoTheme.bgSecondary }
                        GradientStop { position: 1; color: ZelvoTheme.bgTertiary }
                    }
                }
                Image {
                    id: asset
                    readonly property real aspect: implicitHeight > 0 ? implicitWidth / implicitHeight : 16 / 9
                    // Cover, a little above centre.
                    width: Math.max(parent.width, parent.height * aspect)
                    height: width / aspect
                    x: (parent.width - width) / 2
                    y: (parent.height - height) * (1 - 0.15) / 2
                    source: root.item ? KitAssets.url(root.item.assetImage) : ""
                    sourceSize.width: 1100
                    asynchronous: true
                    visible: status === Image.Ready
                }
            }
        }

        Loader {
            objectName: "heroBackdrop"
            anchors.fill: parent
            active: root.backgroundKind === "backdrop"
            sourceComponent: Artwork {
                url: root.item ? root.item.backdropUrl : ""
                fallbackIcon: "movie_outlined"
                alignment: root.wide ? Qt.AlignTop : Qt.AlignCenter
                decodeWidth: root.wide ? 1100 : 540
                keepFullWidth: true
            }
        }

        Loader {
            objectName: "heroFeatureArt"
            anchors.fill: parent
            active: root.backgroundKind === "featureArt"
            sourceComponent: Item {
                id: feature
                // Qt 6.4 has no list of colours in QML.
                readonly property var colors: root.item ? root.item.gradient : []
                readonly property string motif: root.item ? root.item.icon : ""
                DiagonalGradientBox {
                    anchors.fill: parent
                    startColor: feature.colors.length > 0 ? feature.colors[0] : ZelvoTheme.bgSecondary
                    endColor: feature.colors.length > 0 ? feature.colors[feature.colors.length - 1] : ZelvoTheme.bgTertiary
                }
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeWidth: -1
                        fillGradient: RadialGradient {
                            centerX: feature.width * (root.mirrored ? 0.075 : 0.925)
                            centerY: feature.height / 2
                            centerRadius: Math.min(feature.width, feature.height) * 1.15
                            focalX: centerX
                            focalY: centerY
                            GradientStop { position: 0; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.55) }
                            GradientStop { position: 1; color: "transparent" }
                        }
                        PathLine { x: feature.width; y: 0 }
                        PathLine { x: feature.width; y: feature.height }
                        PathLine { x: 0; y: feature.height }
                        PathLine { x: 0; y: 0 }
                    }
                }
                ZelvoIcon {
                    visible: root.item !== null && root.item.icon !== ""
                    name: feature.motif
                    size: 260
                    color: Qt.rgba(1, 1, 1, 0.18)
                    x: (feature.width - width) * (1 + (root.mirrored ? -0.92 : 0.92)) / 2
                    y: (feature.height - height) * (1 + 0.12) / 2
                }
            }
        }

        TapHandler {
            onTapped: {
                if (!root.item)
                    return
                if (root.item.hasMoreInfo)
                    root.item.moreInfo()
                else
                    root.item.watch()
            }
        }

        // The scrims: from the edge lines start at, and from the bottom to the middle.
        Rectangle {
            objectName: "heroSideScrim"
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: root.mirrored ? 1 : 0; color: "#D9000000" }
                GradientStop { position: root.mirrored ? 0.45 : 0.55; color: "#4D000000" }
                GradientStop { position: root.mirrored ? 0 : 1; color: "#00000000" }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.height / 2
            gradient: Gradient {
                GradientStop { position: 0; color: "#00000000" }
                GradientStop { position: 1; color: "#CC000000" }
            }
        }
    }

    // The poster card of the wide layout, 2:3 at the end lines run to.
    Item {
        objectName: "heroPosterCard"
        visible: root.wide && root.item !== null && root.item.posterUrl !== ""
        height: Math.max(0, root.height - 56)
        width: height * 2 / 3
        anchors.right: parent.right
        anchors.rightMargin: 48
        y: 28

        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(2 + index * 3)
                anchors.topMargin: -(index * 2)
                radius: 10 + index * 3
                color: Qt.rgba(0, 0, 0, 0.12)
            }
        }
        Artwork {
            anchors.fill: parent
            url: root.item && parent.visible ? root.item.posterUrl : ""
            fallbackIcon: "movie_outlined"
            decodeWidth: 400
            keepFullWidth: true
        }
    }

    // Narrow landscape: the pages beside the current one are veiled.
    Rectangle {
        objectName: "heroVeil"
        anchors.fill: parent
        visible: !root.wide && root.landscape && !root.current
        radius: 8
        color: "#80000000"
    }

    Loader {
        objectName: "heroNarrowCopy"
        active: root.showsCopy
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.landscape ? 12 : 16
        sourceComponent: Column {
            id: copy
            readonly property real gap: root.landscape ? 4 : 8

            HeroBadges { item: root.item }
            Item { width: 1; height: root.landscape ? 6 : 10 }
            ZelvoText {
                objectName: "heroTitle"
                width: copy.width
                textStyle: root.landscape ? ZelvoTheme.titleLarge : ZelvoTheme.displaySmall
                color: "white"
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.item ? root.item.title : ""
            }
            Item { width: 1; height: copy.gap; visible: progress.visible }
            Rectangle {
                id: progress
                visible: root.item !== null && root.item.hasProgress
                width: Math.min(copy.width, root.landscape ? 220 : 320)
                height: 5
                radius: 2.5
                color: Qt.rgba(1, 1, 1, 0.24)
                Rectangle {
                    height: parent.height
                    radius: 2.5
                    width: parent.width * Math.max(0, Math.min(1, root.item ? root.item.progress : 0))
                    color: root.accent
                }
            }
            Item { width: 1; height: copy.gap; visible: facts.visible }
            Row {
                id: facts
                readonly property bool realRating: root.item !== null && RatingText.hasRealRating(root.item.rating)
                visible: realRating || (root.item !== null && root.item.facts !== "")
                spacing: 8
                RatingChip {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: facts.realRating
                    rating: root.item ? root.item.rating : ""
                }
                ZelvoText {
                    objectName: "heroFacts"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodySmall
                    font.letterSpacing: 1.2
                    color: ZelvoTheme.textSecondary
                    maximumLineCount: 1
                    text: root.item ? root.item.facts : ""
                }
            }
            Item { width: 1; height: copy.gap; visible: description.visible }
            ZelvoText {
                id: description
                objectName: "heroDescription"
                width: copy.width
                visible: text !== ""
                textStyle: ZelvoTheme.bodySmall
                lineHeight: Math.round(font.pixelSize * 1.3)
                wrapMode: Text.WordWrap
                maximumLineCount: root.landscape ? 2 : 3
                elide: Text.ElideRight
                text: root.item ? root.item.description.trim() : ""
            }
            Item { width: 1; height: root.landscape ? 12 : 16 }
            // The buttons, shrunk to fit the width.
            Item {
                width: copy.width
                height: buttons.height * buttons.scale
                Row {
                    id: buttons
                    objectName: "heroNarrowButtons"
                    readonly property bool hasActions: root.item !== null && root.item.actions.length > 0
                    spacing: hasActions ? 8 : (root.landscape ? 8 : 12)
                    scale: implicitWidth > 0 ? Math.min(1, copy.width / implicitWidth) : 1
                    transformOrigin: Item.TopLeft

                    Repeater {
                        model: buttons.hasActions ? root.item.actions.length : 0
                        HeroButton {
                            required property int index
                            readonly property HeroAction action: root.item ? root.item.actions[index] : null
                            readonly property string actionIcon: action ? action.icon : ""
                            objectName: "heroLiveAction"
                            compact: true
                            primary: action !== null && action.emphasised
                            actionable: action !== null && action.hasAction
                            icon: actionIcon
                            label: action ? action.label : ""
                            onPressed: if (action) action.pressed()
                        }
                    }
                    HeroButton {
                        objectName: "heroWatch"
                        visible: !buttons.hasActions
                        compact: root.landscape
                        primary: true
                        icon: "play_arrow"
                        label: root.item && root.item.watchLabel !== "" ? root.item.watchLabel : AppStringsX.tr("watch_now")
                        onPressed: if (root.item) root.item.watch()
                    }
                    HeroButton {
                        objectName: "heroMoreInfo"
                        visible: !buttons.hasActions && root.item !== null && root.item.hasMoreInfo
                        compact: root.landscape
                        icon: "info_outline"
                        label: AppStringsX.tr("more_info")
                        onPressed: if (root.item) root.item.moreInfo()
                    }
                    HeroButton {
                        objectName: "heroMyList"
                        visible: !buttons.hasActions && root.landscape && root.item !== null && root.item.hasMyList
                        compact: true
                        icon: "add"
                        label: AppStringsX.tr("my_list")
                        onPressed: if (root.item) root.item.myList()
                    }
                }
            }
        }
    }

    // The frame: the white outline while focused.
    Rectangle {
        objectName: "heroSlideFrame"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1.5
        border.color: root.focused ? "white" : "transparent"
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
}
