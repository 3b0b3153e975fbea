pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The app bar of the view-all pages: Back, the title and, for a list of one playlist, that
// playlist's name below it on one line.
Item {
    id: bar

    property string title
    property string playlistName
    property Navigator navigator
    readonly property Item backButton: back

    implicitHeight: Math.max(56, titles.implicitHeight + 16)

    ZelvoFocusable {
        id: back
        objectName: "viewAllBack"
        // Anchored, not placed: the titles are anchored to it, and only anchors follow a
        // mirrored layout.
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        onTap: if (bar.navigator) bar.navigator.maybePop()
        ZelvoIcon {
            objectName: "viewAllBackIcon"
            anchors.centerIn: parent
            // Back points towards the reading start: right when mirrored.
            name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            size: 24
            color: ZelvoTheme.textSecondary
        }
    }
    Column {
        id: titles
        anchors.left: back.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter

        ZelvoText {
            objectName: "viewAllTitle"
            width: parent.width
            // Stated, so a mirrored layout flips it: an implicit one follows the text's own
            // direction.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displaySmall
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            text: bar.title
        }
        ZelvoText {
            objectName: "viewAllPlaylistName"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            visible: bar.playlistName !== ""
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            elide: Text.ElideRight
            maximumLineCount: 1
            text: bar.playlistName
        }
    }
}
