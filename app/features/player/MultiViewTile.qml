pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// One pane: the channel's picture fitted on black, what its engine is doing over it, and its
// chip. A click anywhere on it gives it the sound.
Item {
    id: root

    required property MultiViewPane pane
    required property int index
    // From the pane's start edge to its chip.
    property real chipInset: 8
    readonly property Item chip: chip
    readonly property Item retryButton: errorLayer.retryButton

    signal activated()
    signal retried()

    clip: true

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MpvVideoItem {
        objectName: "multiViewVideo"
        anchors.fill: parent
        engine: root.pane.engine
    }

    TapHandler {
        onTapped: root.activated()
    }

    Column {
        objectName: "multiViewBuffering"
        anchors.centerIn: parent
        spacing: 8
        visible: root.pane.buffering
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            running: parent.visible
        }
        ZelvoText {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.pane.titleUnderSpinner
            width: Math.min(implicitWidth, root.width - 32)
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: ZelvoTheme.bodyMedium
            color: "white"
            text: root.pane.title
        }
    }

    MultiViewErrorLayer {
        id: errorLayer
        objectName: "multiViewError"
        anchors.fill: parent
        visible: root.pane.hasError
        onRetried: root.retried()
    }

    MultiViewChip {
        id: chip
        objectName: "multiViewChip"
        anchors.top: parent.top
        anchors.topMargin: 22
        anchors.left: parent.left
        anchors.leftMargin: root.chipInset
        visible: root.pane.hasItem
        title: root.pane.title
        soundOn: root.pane.soundOn
        onTap: root.activated()
    }
}
