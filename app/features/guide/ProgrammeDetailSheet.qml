pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The bottom sheet about one programme of the grid: channel, title, times, description and the
// actions that fit its state (watch, record, remind; only Close when none does). A chosen action
// is handed to `choice` before the sheet answers yes; Close, Back, Escape or a press outside
// answer no. At most 80 % of the window high; while open it is registered with the navigator.
Popup {
    id: sheet

    required property string channelName
    required property string title
    required property string times
    property string description
    property bool live: false
    property bool offersWatch: false
    property bool offersRecord: false
    property bool offersRemind: false
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    readonly property bool offersNone: !offersWatch && !offersRecord && !offersRemind
    readonly property real stageHeight: parent ? parent.height : 0

    signal answered(bool chose)

    objectName: "programmeDetailSheet"
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(column.implicitHeight + topPadding + bottomPadding, stageHeight * 0.8)
    y: stageHeight - height
    leftPadding: 20
    topPadding: 16
    rightPadding: 20
    bottomPadding: 20
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function answer(value: string) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (value !== "" && choice)
            choice.choose(value)
        answered(value !== "")
        close()
    }
    function firstButton(): Item {
        if (offersWatch) return watchButton
        if (offersRecord) return recordButton
        if (offersRemind) return remindButton
        return closeButton
    }

    QtObject {
        id: dismisser
        function close() { sheet.answer("") }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        firstButton().forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer("")
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: ZelvoTheme.bgSecondary
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: ZelvoTheme.bgSecondary
        }
    }

    contentItem: Column {
        id: column

        ZelvoText {
            objectName: "sheetChannel"
            width: parent.width
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            elide: Text.ElideRight
            text: sheet.channelName
        }
        Item { width: 1; height: 4 }
        ZelvoText {
            objectName: "sheetTitle"
            width: parent.width
            textStyle: ZelvoTheme.titleLarge
            color: "white"
            wrapMode: Text.Wrap
            text: sheet.title
        }
        Item { width: 1; height: 6 }
        Row {
            spacing: 8
            LiveBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.live
            }
            ZelvoText {
                objectName: "sheetTimes"
                anchors.verticalCenter: parent.verticalCenter
                color: ZelvoTheme.textSecondary
                text: sheet.times
            }
        }
        Item { width: 1; height: 14; visible: description.visible }
        Flickable {
            id: description
            objectName: "sheetDescription"
            visible: sheet.description !== ""
            width: parent.width
            height: Math.min(descriptionText.implicitHeight, Math.max(48, sheet.stageHeight * 0.8 - 220))
            contentHeight: descriptionText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ZelvoText {
                id: descriptionText
                width: description.width
                color: ZelvoTheme.textSecondary
                wrapMode: Text.Wrap
                text: sheet.description
            }
        }
        Item { width: 1; height: 18 }
        Flow {
            width: parent.width
            spacing: 12

            EpgSheetButton {
                id: watchButton
                objectName: "sheetWatch"
                visible: sheet.offersWatch
                icon: "play_arrow"
                label: AppStringsX.tr("watch_now")
                KeyNavigation.right: sheet.offersRecord ? recordButton : null
                onTap: sheet.answer("watch")
            }
            EpgSheetButton {
                id: recordButton
                objectName: "sheetRecord"
                visible: sheet.offersRecord
                icon: "fiber_manual_record"
                label: AppStringsX.tr("record")
                KeyNavigation.left: sheet.offersWatch ? watchButton : null
                KeyNavigation.right: sheet.offersRemind ? remindButton : null
                onTap: sheet.answer("record")
            }
            EpgSheetButton {
                id: remindButton
                objectName: "sheetRemind"
                visible: sheet.offersRemind
                icon: "notifications_none"
                label: AppStringsX.tr("remind_me")
                KeyNavigation.left: sheet.offersRecord ? recordButton : null
                onTap: sheet.answer("remind")
            }
            EpgSheetButton {
                id: closeButton
                objectName: "sheetClose"
                visible: sheet.offersNone
                icon: "close"
                label: AppStringsX.tr("close")
                onTap: sheet.answer("")
            }
        }
    }
}
