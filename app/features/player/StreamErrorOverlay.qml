pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The card that tells why the stream stopped: an icon, the title, the message and its
// buttons, left to right. The primary button is filled and takes the focus; each button hands
// its action number to `action`.
FocusScope {
    id: root

    focus: true

    // {devicesIcon: bool, title, message, buttons: [{icon, label, action: int, primary: bool}]}
    required property var card

    readonly property Item firstButton: primaryButton
    property Item primaryButton: null

    signal action(int action)

    readonly property string message: root.card.message ?? ""

    Rectangle {
        objectName: "errorCard"
        anchors.centerIn: parent
        width: Math.min(560, root.width - 48)
        height: content.implicitHeight + 56
        radius: 16
        color: ZelvoTheme.bgSecondary

        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width - 56
            spacing: 12

            ZelvoIcon {
                objectName: "errorIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.card.devicesIcon ? "devices" : "error"
                size: 56
                color: root.card.devicesIcon ? ZelvoTheme.accent : "#FFE53935"
            }
            ZelvoText {
                objectName: "errorTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.titleLarge
                color: "white"
                wrapMode: Text.Wrap
                text: root.card.title ?? ""
            }
            ZelvoText {
                objectName: "errorMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodyMedium
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: root.message.indexOf("\n") >= 0 ? 20 : 8
                text: root.message
            }
            Item { width: 1; height: 4 }
            Row {
                objectName: "errorButtons"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                Repeater {
                    id: buttonList
                    model: root.card.buttons ?? []

                    ZelvoFocusable {
                        id: button

                        required property int index
                        required property var modelData
                        readonly property bool primary: modelData.primary === true
                        readonly property string label: modelData.label

                        objectName: "errorButton" + index
                        autofocus: primary
                        radius: height / 2
                        showRing: true
                        scaleOnFocus: false
                        onTap: root.action(modelData.action)
                        Component.onCompleted: if (primary) root.primaryButton = button
                        Component.onDestruction: if (root.primaryButton === button) root.primaryButton = null

                        // Takes the press for itself, so a click here is not also a tap on the screen behind.
                        TapHandler {
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: button.activate()
                        }

                        Rectangle {
                            implicitWidth: face.implicitWidth + 40
                            implicitHeight: face.implicitHeight + 20
                            radius: height / 2
                            color: button.primary ? ZelvoTheme.accent : "transparent"
                            border.width: button.primary ? 0 : 1.5
                            border.color: ZelvoTheme.accent

                            Row {
                                id: face
                                anchors.centerIn: parent
                                spacing: 8
                                ZelvoIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: button.modelData.icon
                                    size: 20
                                    color: button.primary ? ZelvoTheme.onAccent : ZelvoTheme.accent
                                }
                                ZelvoText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    textStyle: ZelvoTheme.bodyMedium
                                    font.weight: 600
                                    color: button.primary ? ZelvoTheme.onAccent : ZelvoTheme.accent
                                    text: button.label
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
