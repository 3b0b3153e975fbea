pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Placeholder of the in-pane preview player with its agreed inputs: it shows the placeholder
// and plays nothing. The real view replaces this file.
Item {
    id: root

    property string streamUrl
    property string channelName
    property var streamHeaders
    property bool hasOwnStreamUrl
    property string playlistId
    property Component placeholder
    property bool allowHandoffAdoption
    property bool heroPreview: false
    readonly property QtObject player: null

    signal tapped()
    signal takenOver()

    Loader {
        anchors.fill: parent
        sourceComponent: root.placeholder
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
