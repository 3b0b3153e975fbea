pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One episode of the series page: the thumbnail with its progress, the code and meta line, the
// title and the plot. Activating it plays the episode; the more-options gesture (context-menu
// key, Shift+F10, long press, secondary click) marks it as watched. Focus shows as the accent
// frame alone: the card does not grow.
ZelvoFocusable {
    id: card

    property string image
    property string code
    property var meta: []
    property string title
    property string plot
    // Below 0: no progress bar.
    property real progress: -1
    property real thumbWidth: 136
    property real textScale: 1
    // The theme's styles carry the interface text scale already; the fonts add the rest.
    readonly property real fontScale: textScale / ZelvoTheme.textScale

    signal play()
    signal markWatched()

    radius: 8
    scaleOnFocus: false
    showRing: false
    onTap: card.play()
    onFocusedChanged: if (focused) ScreenTrace.shown("detailFocus", "episode " + card.code)
    onMore: card.markWatched()

    HubCardFrame {
        width: card.width
        height: card.height
        focused: card.focused
        radius: 8
        zoom: 1.0
        ringColor: ZelvoTheme.accent

        Rectangle {
            width: card.width
            height: card.height
            radius: 8
            color: ZelvoTheme.bgSecondary
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)

            Row {
                x: 7
                y: 7
                width: parent.width - 14
                height: parent.height - 14
                spacing: 14

                Item {
                    id: thumb
                    width: card.thumbWidth
                    height: card.thumbWidth * 9 / 16
                    clip: true

                    Artwork {
                        anchors.fill: parent
                        url: card.image
                        fit: Image.PreserveAspectCrop
                        decodeWidth: 360
                        fallbackIcon: "movie_outlined"
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: Qt.rgba(0, 0, 0, 0.55)
                        ZelvoIcon {
                            anchors.centerIn: parent
                            name: "play_arrow"
                            size: 22
                        }
                    }
                    Rectangle {
                        objectName: "episodeProgress"
                        visible: card.progress >= 0
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 3
                        color: Qt.rgba(0, 0, 0, 0.6)
                        Rectangle {
                            height: parent.height
                            width: parent.width * Math.max(0, Math.min(1, card.progress))
                            color: ZelvoTheme.accent
                        }
                    }
                }

                Column {
                    width: parent.width - thumb.width - parent.spacing
                    spacing: 3

                    Row {
                        width: parent.width
                        height: EpisodeCardMetrics.codeLineHeight(card.textScale)
                        clip: true
                        ZelvoText {
                            id: codeText
                            textStyle: ZelvoTheme.bodySmall
                            font.pixelSize: ZelvoTheme.bodySmall.pixelSize * card.fontScale
                            font.weight: Font.Bold
                            color: ZelvoTheme.accent
                            text: card.code
                        }
                        ZelvoText {
                            width: parent.width - codeText.width
                            textStyle: ZelvoTheme.bodySmall
                            font.pixelSize: ZelvoTheme.bodySmall.pixelSize * card.fontScale
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: (card.meta || []).map(item => "   " + item).join("")
                        }
                    }
                    ZelvoText {
                        objectName: "episodeTitle"
                        width: parent.width
                        height: EpisodeCardMetrics.nameLineHeight(card.textScale)
                        textStyle: ZelvoTheme.titleMedium
                        font.pixelSize: ZelvoTheme.titleMedium.pixelSize * card.fontScale
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: card.title
                    }
                    Item {
                        width: parent.width
                        height: EpisodeCardMetrics.plotBoxHeight(card.textScale)
                        ZelvoText {
                            width: parent.width
                            visible: text.length > 0
                            textStyle: ZelvoTheme.bodySmall
                            font.pixelSize: ZelvoTheme.bodySmall.pixelSize * card.fontScale
                            color: ZelvoTheme.textTertiary
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                            text: card.plot.trim()
                        }
                    }
                }
            }
        }
    }
}
