pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import ZelvoView

// One entry of the top-ten belt: its rank as a large outlined number beside the poster, the
// two standing on one bottom line. The whole row is one focus target.
//
//     RankedPoster { rank: 1; image: cell.image; fallbackIcon: "movie"; height: 260; onActivated: open(0) }
ZelvoFocusable {
    id: root

    required property int rank
    property string image
    property string fallbackIcon: "movie"
    readonly property real rankBoxWidth: rank >= 10 ? 64 : 40
    readonly property real posterWidth: Math.round(height * 2 / 3)

    signal activated()

    width: rankBox.width + 4 + posterWidth
    showRing: true
    scaleOnFocus: false
    onTap: root.activated()

    Row {
        anchors.fill: parent
        spacing: 4

        Item {
            id: rankBox
            objectName: "rankBox"
            width: root.rankBoxWidth
            // The style's line height of 1.0: one font size tall.
            height: Math.min(root.height, outline.font.pixelSize)
            anchors.bottom: parent.bottom

            TextMetrics {
                id: measured
                font: outline.font
                text: outline.text
            }
            // Drawn before the poster, so a wide number runs under it rather than over it.
            // PathText sets the top of the glyphs at its y, so the digits stand on the box's
            // bottom edge.
            Shape {
                objectName: "rankOutline"
                width: rankBox.width
                height: rankBox.height
                ShapePath {
                    strokeWidth: 2
                    strokeColor: ZelvoTheme.accent
                    fillColor: "transparent"
                    fillRule: ShapePath.WindingFill
                    PathText {
                        id: outline
                        x: (rankBox.width - measured.tightBoundingRect.width) / 2 - measured.tightBoundingRect.x
                        y: rankBox.height - measured.tightBoundingRect.height
                        text: String(root.rank)
                        font.family: ZelvoTheme.displayLarge.family
                        font.pixelSize: Math.round(96 * ZelvoTheme.textScale)
                        font.weight: 800
                    }
                }
            }
        }

        RoundedArtwork {
            objectName: "rankedPosterArt"
            width: root.posterWidth
            height: root.height
            anchors.bottom: parent.bottom
            url: root.image
            fallbackIcon: root.fallbackIcon
        }
    }
}
