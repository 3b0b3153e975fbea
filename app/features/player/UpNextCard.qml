pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The card that offers the next episode near the end of one: its picture when there is one,
// the countdown heading, its title, and Play now and Dismiss. The player's key handler moves
// `focusedButton` (0 Play now, 1 Dismiss, -1 neither); the card only draws it.
Rectangle {
    id: card

    required property string title
    required property string imageUrl
    // "NEXT EPISODE · 15s"
    required property string heading
    required property int focusedButton

    signal playNow()
    signal dismiss()

    width: 340
    implicitHeight: content.implicitHeight + 2 * 14
    height: implicitHeight
    radius: 12
    color: Qt.rgba(0.06, 0.06, 0.07, 0.92)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    // A press on the card is not a tap on the picture behind it.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
    }

    component UpNextButton: Item {
        id: button

        required property string icon
        required property string label
        required property bool primary
        required property bool focused
        signal tapped()

        implicitWidth: row.implicitWidth + 2 * 14
        implicitHeight: 40

        // The accent glow: stacked rings stand in for a blur.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(2 + index * 3)
                radius: 8 + 2 + index * 3
                color: ZelvoTheme.accent
                opacity: button.focused ? 0.12 : 0
                Behavior on opacity { NumberAnimation { duration: 120 } }
            }
        }

        Rectangle {
            objectName: "upNextButtonFace"
            anchors.fill: parent
            radius: 8
            color: button.primary ? ZelvoTheme.accent : Qt.rgba(1, 1, 1, 0.12)
            border.width: 2
            border.color: button.focused ? "white" : "transparent"
            Behavior on border.color { ColorAnimation { duration: 120 } }
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 18
                color: button.primary ? "black" : "white"
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.bodyMedium
                font.weight: Font.DemiBold
                color: button.primary ? "black" : "white"
                text: button.label
            }
        }

        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: button.tapped()
        }
    }

    Column {
        id: content
        x: 14
        y: 14
        width: card.width - 2 * 14
        spacing: 12

        Row {
            width: parent.width
            spacing: 12

            Rectangle {
                objectName: "upNextPicture"
                visible: card.imageUrl !== ""
                width: 96
                height: 54
                radius: 6
                color: Qt.rgba(1, 1, 1, 0.06)
                clip: true
                Artwork {
                    anchors.fill: parent
                    url: card.imageUrl
                    fallbackIcon: ""
                    fit: Image.PreserveAspectCrop
                    decodeWidth: 192
                }
            }

            Column {
                width: parent.width - (card.imageUrl !== "" ? 96 + parent.spacing : 0)
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter

                ZelvoText {
                    objectName: "upNextHeading"
                    width: parent.width
                    textStyle: ZelvoTheme.bodySmall
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: ZelvoTheme.accent
                    elide: Text.ElideRight
                    text: card.heading
                }
                ZelvoText {
                    objectName: "upNextTitle"
                    width: parent.width
                    textStyle: ZelvoTheme.bodyMedium
                    color: "white"
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: card.title
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8

            UpNextButton {
                objectName: "upNextPlayNow"
                width: parent.width - parent.spacing - dismissButton.implicitWidth
                icon: "play_arrow"
                label: AppStringsX.tr("play_now")
                primary: true
                focused: card.focusedButton === 0
                onTapped: card.playNow()
            }
            UpNextButton {
                id: dismissButton
                objectName: "upNextDismiss"
                icon: "close"
                label: AppStringsX.tr("dismiss")
                primary: false
                focused: card.focusedButton === 1
                onTapped: card.dismiss()
            }
        }
    }
}
