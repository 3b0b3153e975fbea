pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Two live channels side by side, pushed over the player: the player's channel on the start
// side, a picked one beside it, the sound on one of them. Back or the exit button closes it.
// No control takes the focus by itself; the first arrow press goes to the exit button.
FocusScope {
    id: page

    property Navigator navigator
    property var playable
    property var channels: []
    readonly property alias controller: controller

    focus: true
    LayoutMirroring.enabled: AppStringsX.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: ScreenTrace.shown("multiView")
    // While no control has the focus, the first arrow gives it to the exit button.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                || event.key === Qt.Key_Down) {
            exitButton.forceActiveFocus()
            event.accepted = true
        }
    }

    MultiViewScreenController {
        id: controller
        objectName: "multiViewController"
        context: page
        channels: page.channels
        playable: page.playable
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    DpadRescue {
        anchors.fill: parent
        onLost: exitButton.forceActiveFocus()

        // Two equal panes and a 2 px gap, anchored so that a mirrored layout swaps them.
        Item {
            id: panes
            readonly property real paneWidth: (width - 2) / 2
            anchors.fill: parent

            MultiViewTile {
                id: leftTile
                objectName: "multiViewLeft"
                anchors.left: parent.left
                width: panes.paneWidth
                height: panes.height
                pane: controller.left
                index: 0
                chipInset: 116
                onActivated: controller.setActive(0)
                onRetried: controller.retry(0)
            }

            Item {
                anchors.right: parent.right
                width: panes.paneWidth
                height: panes.height

                MultiViewTile {
                    id: rightTile
                    objectName: "multiViewRight"
                    anchors.fill: parent
                    visible: controller.right.engine !== null
                    pane: controller.right
                    index: 1
                    chipInset: 8
                    onActivated: controller.setActive(1)
                    onRetried: controller.retry(1)

                    MultiViewGlassButton {
                        id: changeButton
                        objectName: "multiViewChange"
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 16
                        icon: "swap_horiz"
                        tooltip: AppStringsX.tr("change_channel")
                        onClicked: controller.addOrChangeB()
                    }
                }

                MultiViewAddPanel {
                    id: addPanel
                    objectName: "multiViewAdd"
                    anchors.fill: parent
                    visible: controller.right.engine === null
                    onAdd: controller.addOrChangeB()
                    // Once the second channel plays the add button goes: its focus, also one a
                    // closing picker hands back to it, moves on to the change button.
                    onVisibleChanged: if (!visible && button.activeFocus) changeButton.forceActiveFocus()
                    Connections {
                        target: addPanel.button
                        function onActiveFocusChanged() {
                            if (addPanel.button.activeFocus && !addPanel.visible)
                                changeButton.forceActiveFocus()
                        }
                    }
                }
            }
        }

        MultiViewGlassButton {
            id: exitButton
            objectName: "multiViewExit"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 16
            icon: "close"
            tooltip: AppStringsX.tr("exit_multi_view")
            onClicked: if (page.navigator) page.navigator.maybePop()
        }
    }
}
