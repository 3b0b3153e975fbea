import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// The film and series card of catalogue rails and grids: a 2:3 poster with its badges, the
// title line and an optional subtitle line, chosen and activated like any ZelvoFocusable:
//
//     PosterCard {
//         width: 140
//         name: film.name; posterUrl: film.poster; rating: film.rating
//         contentId: film.streamId
//         onTap: openDetails(film)
//         onMore: menu.openFor(film)
//     }
//
// A grid lays the card over its cell instead (the poster takes the cell's width). Without a
// poster of its own the card finds one (PosterCardState); the artwork shows its fallback
// meanwhile. The card draws its own focus look, so the focusable's ring and zoom stay off.
ZelvoFocusable {
    id: root

    property alias name: cardState.name
    // Shown instead of the display form of the name.
    property alias titleOverride: cardState.titleOverride
    property alias posterUrl: cardState.posterUrl
    property string subtitle
    property string rating
    // The watched fraction, drawn clamped to 0..1; NaN draws no bar.
    property real progress: NaN
    // The provider's stream or series id, for the poster fallback.
    property alias contentId: cardState.contentId
    property alias isSeries: cardState.isSeries
    // The title a friend's share carried.
    property alias sharedTitle: cardState.sharedTitle
    // The device the item was last watched on.
    property string deviceBadge
    property string playlistId
    property bool showPlaylistMark: false
    property bool selectionMode: false
    property bool selected: false
    // Adult artwork is never fetched: the placeholder stands in for it.
    property alias adult: cardState.adult
    readonly property alias card: cardState

    implicitWidth: 140
    implicitHeight: plainTitle.y + plainTitle.implicitHeight + (root.subtitle !== "" ? subtitleLine.height : 0)
    radius: 8
    showRing: false
    scaleOnFocus: false

    // The card's inputs are its own, aliased, so none is copied over by a binding.
    PosterCardState {
        id: cardState
    }

    Item {
        id: poster
        objectName: "posterBox"

        // 0 unfocused, 1 focused; the focus look follows it over 130 ms.
        property real focusLook: root.focused ? 1 : 0

        width: root.width
        height: Math.round(width * 1.5)
        Behavior on focusLook { NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        // The accent glow, made only while it shows.
        Loader {
            anchors.fill: parent
            active: poster.focusLook > 0
            sourceComponent: GlowRings {
                ringName: "posterGlow"
                cornerRadius: 8
                level: poster.focusLook
            }
        }

        ArtworkBase {
            id: artwork
            objectName: "posterArtwork"
            anchors.fill: parent
            url: cardState.artworkUrl
            fallbackIcon: "movie_outlined"
            fit: Image.PreserveAspectCrop
            alignment: Qt.AlignCenter
            logoFallback: true
            decodeWidth: 360
            keepFullWidth: false
            adult: root.adult
        }

        Rectangle {
            objectName: "posterFocusBorder"
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(1, 1, 1, poster.focusLook)
        }

        Loader {
            objectName: "ratingSlot"
            x: 6
            y: 6
            active: RatingText.hasRealRating(root.rating)
            sourceComponent: RatingChip {
                objectName: "posterRating"
                rating: root.rating
            }
        }

        Loader {
            objectName: "playlistMarkSlot"
            x: poster.width - 6 - width
            y: 6
            active: root.showPlaylistMark && root.playlistId.trim() !== ""
            sourceComponent: PlaylistMark {
                objectName: "posterPlaylistMark"
                playlistId: root.playlistId
                size: 14
            }
        }

        Loader {
            objectName: "progressSlot"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 3
            active: !isNaN(root.progress)
            sourceComponent: Rectangle {
                objectName: "progressTrack"
                color: "#CC000000"

                Rectangle {
                    objectName: "progressBar"
                    width: parent.width * Math.min(1, Math.max(0, root.progress))
                    height: parent.height
                    color: ZelvoTheme.accent
                }
            }
        }

        Loader {
            objectName: "deviceBadgeSlot"
            x: 6
            y: 6
            active: root.deviceBadge !== ""
            sourceComponent: Rectangle {
                objectName: "deviceBadge"
                implicitWidth: badgeRow.implicitWidth + 12
                implicitHeight: badgeRow.implicitHeight + 6
                radius: 4
                color: "#E60E141F"
                border.width: 1
                border.color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.85)

                Row {
                    id: badgeRow
                    x: 6
                    y: 3
                    spacing: 3

                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "devices_other"
                        size: 10
                        color: ZelvoTheme.accentHover
                    }
                    ZelvoText {
                        objectName: "deviceBadgeText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, root.width * 0.62)
                        font.pixelSize: Math.round(9 * ZelvoTheme.textScale)
                        font.weight: Font.Bold
                        color: "white"
                        wrapMode: Text.NoWrap
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: root.deviceBadge
                    }
                }
            }
        }

        // The selection look: the tint once selected and the check box, made in selection mode.
        Loader {
            anchors.fill: parent
            active: root.selectionMode
            sourceComponent: Item {
                Rectangle {
                    objectName: "selectionTint"
                    anchors.fill: parent
                    visible: root.selected
                    color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.28)
                }

                Rectangle {
                    objectName: "selectionBox"
                    x: poster.width - 6 - 22
                    y: poster.height - 10 - 22
                    width: 22
                    height: 22
                    radius: 4
                    color: root.selected ? ZelvoTheme.accent : "#E60E141F"
                    border.width: 1
                    border.color: root.selected ? ZelvoTheme.accent : Qt.rgba(1, 1, 1, 0.75)

                    ZelvoIcon {
                        objectName: "selectionCheck"
                        anchors.centerIn: parent
                        visible: root.selected
                        name: "check"
                        size: 16
                        color: ZelvoTheme.onAccent
                    }
                }
            }
        }
    }

    // The title: scrolling while the card has the focus, else cut with an ellipsis.
    ZelvoText {
        id: plainTitle
        objectName: "posterTitle"
        anchors.top: poster.bottom
        anchors.topMargin: 8
        width: root.width
        visible: !root.focused
        textStyle: ZelvoTheme.titleMedium
        // Stated, so that a mirrored layout starts it on the right like the focused card's
        // scrolling line, whatever the title's script.
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        text: cardState.title
    }
    Loader {
        objectName: "posterMarqueeSlot"
        anchors.fill: plainTitle
        active: root.focused
        sourceComponent: ScrollingText {
            objectName: "posterMarquee"
            textStyle: ZelvoTheme.titleMedium
            text: cardState.title
        }
    }

    ZelvoText {
        id: subtitleLine
        objectName: "posterSubtitle"
        anchors.top: plainTitle.bottom
        width: root.width
        visible: root.subtitle !== ""
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textTertiary
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        elide: Text.ElideRight
        text: root.subtitle
    }
}
