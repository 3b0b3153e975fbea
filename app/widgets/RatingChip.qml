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

    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.large ? 5 : 3

        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "star"
            size: root.large ? 22 : 12
            color: "#FFFFB020"
        }
        ZelvoText {
            objectName: "ratingText"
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
