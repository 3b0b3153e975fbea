pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// The Live header's playlist box: the active playlist's mark and name, how many playlists
// there are, and an arrow; activating it opens the playlist picker.
ZelvoFocusable {
    id: root

    // "" when no playlist is active.
    property string name
    property int count: 0
    property color colour: "white"
    property string icon

    radius: 8
    showRing: true
    scaleOnFocus: false

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: ZelvoTheme.bgPrimary
        border.width: 1
        border.color: ZelvoTheme.bgTertiary
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 8
        spacing: 8

        PlaylistDot {
            colour: root.colour
            icon: root.icon
            filled: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            ScrollingText {
                objectName: "switcherName"
                Layout.fillWidth: true
                // The bold one-line style.
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                text: root.name !== "" ? root.name : AppStringsX.tr("playlists")
            }
            ZelvoText {
                objectName: "switcherCount"
                Layout.fillWidth: true
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                elide: Text.ElideRight
                maximumLineCount: 1
                // Stated, so a right-to-left page mirrors it (the English fallbacks would keep
                // to the left).
                horizontalAlignment: Text.AlignLeft
                text: root.count === 1 ? AppStringsX.tr("playlist_one")
                                       : root.count + " " + AppStringsX.tr("playlists").toLowerCase()
            }
        }
        ZelvoIcon {
            name: "expand_more"
            size: 20
            color: ZelvoTheme.textSecondary
        }
    }
}
