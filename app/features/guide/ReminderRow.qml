pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One upcoming reminder as one focusable card: a ringing bell, the programme's title, its day,
// time and countdown, the channel when known and, off TV, a button that cancels it. Activating
// the card asks for its dialog. Left and Right leave the list through the actions the host
// gives; without them the keys pass on.
ZelvoFocusable {
    id: row

    required property int index
    required property string title
    required property string when
    required property string channelName
    required property bool hasChannel
    property bool tvMode: false
    // Functions from the host, or null: Left, Right, and whether Right may leave now.
    property var moveLeftAction: null
    property var moveRightAction: null
    property var mayMoveRight: null

    signal cancelRequested()
    signal dialogRequested()

    function leaveRight(): bool {
        if (!row.moveRightAction || (row.mayMoveRight && row.mayMoveRight() !== true))
            return false
        row.moveRightAction()
        return true
    }

    objectName: "reminderRow:" + index
    radius: 10
    showRing: true
    implicitHeight: face.implicitHeight
    onTap: row.dialogRequested()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left && row.moveLeftAction) {
            row.moveLeftAction()
            event.accepted = true
        } else if (event.key === Qt.Key_Right) {
            event.accepted = row.leaveRight()
        }
    }

    Rectangle {
        id: face
        width: row.width
        implicitHeight: Math.max(texts.implicitHeight, 40) + 24
        height: implicitHeight
        radius: 10
        color: ZelvoTheme.bgSecondary

        ZelvoIcon {
            id: bell
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "notifications_active"
            size: 22
            color: ZelvoTheme.accent
        }

        Column {
            id: texts
            anchors.left: bell.right
            anchors.leftMargin: 14
            anchors.right: cancelButton.visible ? cancelButton.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ZelvoText {
                objectName: "reminderTitle"
                width: parent.width
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                text: row.title
            }
            ZelvoText {
                objectName: "reminderWhen"
                width: parent.width
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: row.when
            }
            ZelvoText {
                objectName: "reminderChannel"
                visible: row.hasChannel
                width: parent.width
                maximumLineCount: 1
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                text: row.channelName
            }
        }

        ReminderCancelButton {
            id: cancelButton
            objectName: "reminderCancel"
            visible: !row.tvMode
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            onTap: row.cancelRequested()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Right)
                    event.accepted = row.leaveRight()
            }
        }
    }

    // Round, 40 px, a crossed-out bell.
    component ReminderCancelButton: ZelvoFocusable {
        id: button
        width: 40
        height: 40
        radius: 20
        showRing: true

        Rectangle {
            width: 40
            height: 40
            radius: 20
            color: button.focused ? ZelvoTheme.bgTertiary : "transparent"
            ZelvoIcon {
                anchors.centerIn: parent
                name: "notifications_off"
                size: 20
                color: ZelvoTheme.textSecondary
            }
        }
    }
}
