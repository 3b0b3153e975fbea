pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The wide billboard's copy and buttons for the current item, drawn once over the pages. The
// block is made of fixed slots (HeroLayout), so it keeps its height from slide to slide, and is
// scaled down as a whole on a short billboard, anchored at its bottom corner on the side lines
// start from. Mirrored, everything in it starts at the right: anchors and rows follow the
// layout direction, and the texts align to their start explicitly, since a title in a Latin
// script would keep to the left by its own direction.
Item {
    id: root

    required property HeroItem item
    // The window's height decides the compact layout.
    required property real windowHeight
    // The current slide shows a poster card: the text keeps clear of it.
    property bool showsFeatureArt: false

    // The first button: Down from the billboard lands here.
    readonly property Item watchNode: actionCount > 0
        ? (liveRepeater.count > 0 ? liveRepeater.itemAt(0) : null) : watchButton
    readonly property bool compact: HeroLayout.isCompact(windowHeight)
    readonly property var heights: HeroLayout.slotHeights(compact, hasSubtitle, hasProgress)
    readonly property bool hasSubtitle: item !== null && item.programmeTitle !== ""
    readonly property bool hasProgress: item !== null && item.hasProgress
    readonly property real leftInset: compact ? 24 : 36
    readonly property real blockScale: HeroLayout.blockScale(height - (compact ? 32 : 50), heights.block)
    readonly property real maxWidth: HeroLayout.maxTextWidth(width, compact)
    readonly property real textWidth: showsFeatureArt
        ? HeroLayout.textBudget(HeroLayout.posterWidth(height), blockScale, width, leftInset, maxWidth)
        : maxWidth
    readonly property color accent: item ? item.accentColor(ZelvoTheme.accent) : ZelvoTheme.accent
    readonly property int actionCount: item ? item.actions.length : 0
    readonly property bool mirrored: LayoutMirroring.enabled

    // Up on any button: the carousel gives the billboard the focus back.
    signal up()

    Item {
        id: block
        objectName: "heroCopyBlock"
        anchors.left: parent.left
        anchors.leftMargin: root.leftInset
        y: root.height - (root.compact ? 16 : 30) - height
        width: root.maxWidth
        height: root.heights.block
        scale: root.blockScale
        transformOrigin: root.mirrored ? Item.BottomRight : Item.BottomLeft

        Column {
            id: copy
            objectName: "heroCopy"
            anchors.left: parent.left
            width: root.textWidth

            // A new title fades the copy in.
            property string shownTitle: root.item ? root.item.title : ""
            onShownTitleChanged: fade.restart()
            NumberAnimation { id: fade; target: copy; property: "opacity"; from: 0; to: 1; duration: 350 }

            HeroBadges {
                anchors.left: parent.left
                height: root.compact ? 28 : 30
                item: root.item
                large: true
            }
            Item { width: 1; height: root.compact ? 8 : 10 }
            ZelvoText {
                objectName: "heroTitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                height: root.compact ? 22 : 36
                textStyle: root.compact ? ZelvoTheme.displaySmall : ZelvoTheme.displayLarge
                lineHeight: Math.round(font.pixelSize * 1.05)
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 1
                elide: Text.ElideRight
                text: root.item ? root.item.title : ""
            }
            Item { width: 1; height: root.compact ? 3 : 4 }
            Item {
                width: parent.width
                height: root.heights.subtitle
                ZelvoText {
                    objectName: "heroProgrammeTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.hasSubtitle
                    textStyle: ZelvoTheme.titleLarge
                    font.pixelSize: Math.round((root.compact ? 19 : 24) * ZelvoTheme.textScale)
                    font.weight: Font.Bold
                    lineHeight: Math.round(font.pixelSize * 1.2)
                    color: "white"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    text: root.item ? root.item.programmeTitle : ""
                }
            }
            Item { width: 1; height: 6 }
            Item {
                width: parent.width
                height: root.heights.progress
                Column {
                    objectName: "heroProgress"
                    visible: root.hasProgress
                    anchors.left: parent.left
                    width: Math.min(parent.width, root.compact ? 240 : 360)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: root.compact ? 3 : 5
                    Rectangle {
                        width: parent.width
                        height: 5
                        radius: 2.5
                        color: Qt.rgba(1, 1, 1, 0.24)
                        Rectangle {
                            objectName: "heroProgressFill"
                            anchors.left: parent.left
                            height: parent.height
                            radius: 2.5
                            width: parent.width * Math.max(0, Math.min(1, root.item ? root.item.progress : 0))
                            color: root.accent
                        }
                    }
                    ZelvoText {
                        objectName: "heroProgressLabel"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        visible: text !== ""
                        textStyle: ZelvoTheme.bodySmall
                        color: Qt.rgba(1, 1, 1, 0.7)
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: root.item ? root.item.progressLabel : ""
                    }
                }
            }
            Item { width: 1; height: 6 }
            Row {
                height: 34
                width: parent.width
                spacing: 0
                RatingChip {
                    id: chip
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.item !== null && RatingText.hasRealRating(root.item.rating)
                    rating: root.item ? root.item.rating : ""
                    large: true
                }
                Item { width: chip.visible ? 12 : 0; height: 1 }
                ZelvoText {
                    objectName: "heroMeta"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (chip.visible ? chip.width + 12 : 0)
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.bodyLarge
                    font.pixelSize: Math.round(19 * ZelvoTheme.textScale)
                    font.weight: Font.DemiBold
                    font.letterSpacing: root.item && root.item.isLive ? 0 : 1.2
                    color: ZelvoTheme.textSecondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    text: root.item ? root.item.shownMeta() : ""
                }
            }
            Item { width: 1; height: root.compact ? 0 : 10 }
            Item {
                width: parent.width
                height: root.heights.description
                visible: !root.compact
                ZelvoText {
                    objectName: "heroDescription"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.bodyLarge
                    font.pixelSize: Math.round(19 * ZelvoTheme.textScale)
                    lineHeight: Math.round(font.pixelSize * 1.3)
                    wrapMode: Text.WordWrap
                    maximumLineCount: Math.max(1, root.heights.descriptionLines)
                    elide: Text.ElideRight
                    text: root.item ? root.item.description.trim() : ""
                }
            }
            Item { width: 1; height: root.compact ? 12 : 14 }
        }

        // The buttons; Up on any of them returns to the billboard, every other key passes on.
        Item {
            id: buttons
            objectName: "heroButtons"
            y: copy.height
            width: root.maxWidth
            height: root.compact ? 38 : 40
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up) {
                    event.accepted = true
                    root.up()
                }
            }

            Row {
                anchors.left: parent.left
                visible: root.actionCount === 0
                spacing: root.compact ? 8 : 12
                HeroButton {
                    id: watchButton
                    objectName: root.actionCount > 0 ? "heroWatch" : "heroWatchNow"
                    primary: true
                    compact: root.compact
                    icon: "play_arrow"
                    label: root.item && root.item.watchLabel !== "" ? root.item.watchLabel : AppStringsX.tr("watch_now")
                    onPressed: if (root.item) root.item.watch()
                }
                HeroButton {
                    objectName: "heroMoreInfo"
                    visible: root.item !== null && root.item.hasMoreInfo
                    compact: root.compact
                    icon: "info_outline"
                    label: AppStringsX.tr("more_info")
                    onPressed: if (root.item) root.item.moreInfo()
                }
            }

            Flickable {
                id: liveRow
                objectName: "heroLiveActions"
                visible: root.actionCount > 0
                width: parent.width
                height: parent.height
                contentWidth: liveButtons.width
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                interactive: contentWidth > width
                clip: true

                Row {
                    id: liveButtons
                    // A short row starts at the side lines start from.
                    x: root.mirrored ? Math.max(0, liveRow.width - width) : 0
                    spacing: root.compact ? 6 : 8
                    Repeater {
                        id: liveRepeater
                        model: root.actionCount
                        HeroButton {
                            required property int index
                            readonly property HeroAction action: root.item && index < root.item.actions.length ? root.item.actions[index] : null
                            readonly property string actionIcon: action ? action.icon : ""
                            objectName: index === 0 ? "heroWatchNow" : "heroLiveAction"
                            compact: root.compact
                            minWidth: HeroLayout.liveActionWidth(root.actionCount, root.compact, root.maxWidth)
                            width: minWidth
                            primary: action !== null && action.emphasised
                            actionable: action !== null && action.hasAction
                            icon: actionIcon
                            label: action ? action.label : ""
                            onPressed: if (action) action.pressed()
                        }
                    }
                }
            }
        }
    }
}
