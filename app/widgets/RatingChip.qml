pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A star and the rating text on a dark translucent chip; it shows whatever text it is given
// (callers check RatingText.hasRealRating first).
Rectangle {
    id: root

    required property string rating
    property bool large: false

    implicitWidth: row.implicitWidth + (large ? 18 : 12)
    implicitHeight: row.implicitHeight + (large ? 6 : 4)
    radius: large ? 6 : 4
    color: "#66000000"

    // Laid out by hand, as a row would: the star, the gap, the text.
    Item {
        id: row
        readonly property real spacing: root.large ? 5 : 3
        anchors.centerIn: parent
        implicitWidth: star.width + spacing + label.width
        implicitHeight: Math.max(star.height, label.height)

        ZelvoIcon {
            id: star
            anchors.verticalCenter: parent.verticalCenter
            name: "star"
            size: root.large ? 22 : 12
            color: "#FFFFB020"
        }
        ZelvoText {
            id: label
            objectName: "ratingText"
            x: star.width + row.spacing
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.bodySmall
            color: "white"
            font.pixelSize: root.large ? Math.round(19 * ZelvoTheme.textScale) : ZelvoTheme.bodySmall.pixelSize
            font.weight: root.large ? Font.Bold : ZelvoTheme.bodySmall.weight
            lineHeight: Math.round(font.pixelSize * (root.large ? 1.2 : ZelvoTheme.bodySmall.lineHeight))
            text: root.rating
        }
    }
}
