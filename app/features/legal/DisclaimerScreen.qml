pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What ZelvoView Pro is and is not. The first-run gate shows it with the acknowledge button;
// the settings show it without one, under a title bar instead.
// The colours are plain properties until the theme's palette takes their place.
FocusScope {
    id: screen

    property bool acknowledgeable: false

    property color bgPrimary: "#0b0d12"
    property color accent: "#3d7bfd"
    property color textOnAccent: "#ffffff"
    property color textPrimary: "#ffffff"
    property color textSecondary: "#aab2c0"

    signal acknowledged()

    Rectangle {
        anchors.fill: parent
        color: screen.bgPrimary
    }

    Item {
        id: titleBar
        objectName: "disclaimerTitleBar"
        visible: !screen.acknowledgeable
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: visible ? 72 : 0

        Text {
            objectName: "disclaimerBarTitle"
            anchors { left: parent.left; leftMargin: 24; right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            text: AppStringsX.tr("about_zelvoview")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
            // direction, and the English fallback would stay at the left.
            horizontalAlignment: Text.AlignLeft
            color: screen.textPrimary
            font.pixelSize: Math.round(36 * ZelvoTheme.textScale)
        }
    }

    Flickable {
        id: scroller
        anchors { top: titleBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)

        Column {
            id: content
            width: Math.min(640, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - implicitHeight) / 2

            LiveTvGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                colour: screen.accent
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "disclaimerTitle"
                width: parent.width
                text: AppStringsX.tr("disclaimer_title")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: screen.textPrimary
                font.pixelSize: Math.round(36 * ZelvoTheme.textScale)
            }
            Item { width: 1; height: 16 }
            Text {
                objectName: "disclaimerBody"
                width: parent.width
                text: AppStringsX.tr("disclaimer_body")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.5
                color: screen.textSecondary
                font.pixelSize: Math.round(16 * ZelvoTheme.textScale)
            }
            Item { width: 1; height: 32; visible: screen.acknowledgeable }
            Rectangle {
                id: understand
                objectName: "understandButton"
                visible: screen.acknowledgeable
                focus: screen.acknowledgeable
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: label.implicitWidth + 64
                implicitHeight: label.implicitHeight + 32
                radius: 8
                color: screen.accent

                Accessible.role: Accessible.Button
                Accessible.name: label.text
                Accessible.onPressAction: screen.acknowledged()

                Keys.onReturnPressed: screen.acknowledged()
                Keys.onEnterPressed: screen.acknowledged()
                Keys.onSelectPressed: screen.acknowledged()
                Keys.onSpacePressed: screen.acknowledged()

                Text {
                    id: label
                    anchors.centerIn: parent
                    text: AppStringsX.tr("i_understand")
                    textFormat: Text.PlainText
                    color: screen.textOnAccent
                    font.pixelSize: Math.round(22 * ZelvoTheme.textScale)
                }
                // The focus ring, drawn just outside the button.
                Rectangle {
                    anchors { fill: parent; margins: -4 }
                    radius: understand.radius + 4
                    color: "transparent"
                    border.color: screen.textPrimary
                    border.width: 2
                    visible: understand.activeFocus
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: screen.acknowledged()
                }
            }
        }
    }

    Component.onCompleted: {
        if (screen.acknowledgeable) {
            understand.forceActiveFocus()
            ScreenTrace.shown("disclaimer")
        }
    }

    // A television with two antennae, 56 pixels wide.
    component LiveTvGlyph: Item {
        id: glyph
        property color colour
        width: 56
        height: 56

        Rectangle {
            x: 17; y: 4; width: 3; height: 14; radius: 1.5
            color: glyph.colour
            rotation: -35
        }
        Rectangle {
            x: 36; y: 4; width: 3; height: 14; radius: 1.5
            color: glyph.colour
            rotation: 35
        }
        Rectangle {
            x: 4; y: 16; width: 48; height: 34; radius: 5
            color: "transparent"
            border.color: glyph.colour
            border.width: 4
        }
        Rectangle {
            x: 12; y: 24; width: 32; height: 18; radius: 2
            color: glyph.colour
            opacity: 0.35
        }
    }
}
