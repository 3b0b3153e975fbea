pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One upcoming reminder as one focusable card: a ringing bell, the programme's title, its day,
// time and countdown, the channel when known and, off TV, a button that cancels it. Activating
// the card asks for its dialog. Left and Right leave the list through the actions the host
// gives, the one pointing before the list in the layout's direction through the back action;
// without them the keys pass on.
ZelvoFocusable {
    id: row

    required property int index
    required property string title
    required property string when
    required property string channelName
    required property bool hasChannel
    property bool tvMode: false
    // Functions from the host, or null: the arrow before the list, the one after it, and whether
    // the one after may leave now.
    property var moveBackAction: null
    property var moveOnAction: null
    property var mayMoveOn: null

    signal cancelRequested()
    signal dialogRequested()

    function step(key: int): int {
        return DpadFocus.logicalStep(key, row.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight)
    }
    function moveOn(): bool {
        if (!row.moveOnAction || (row.mayMoveOn && row.mayMoveOn() !== true))
            return false
        row.moveOnAction()
        return true
    }

    objectName: "reminderRow:" + index
    radius: 10
    showRing: true
    implicitHeight: face.implicitHeight
    onTap: row.dialogRequested()

    Keys.onPressed: (event) => {
        const step = row.step(event.key)
        if (step < 0 && row.moveBackAction) {
            row.moveBackAction()
            event.accepted = true
        } else if (step > 0) {
            event.accepted = row.moveOn()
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
            objectName: "reminderBell"
            // Anchored, not placed at x 14: only anchors follow a mirrored layout.
            anchors.left: parent.left
            anchors.leftMargin: 14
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
                horizontalAlignment: Text.AlignLeft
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
                horizontalAlignment: Text.AlignLeft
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
                horizontalAlignment: Text.AlignLeft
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
                if (row.step(event.key) > 0)
                    event.accepted = row.moveOn()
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
