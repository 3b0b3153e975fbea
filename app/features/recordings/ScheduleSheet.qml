pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The schedule sheet of one channel (see ScheduleSheetController): a modal bottom sheet whose
// plus button of the start takes the focus on open. It answers once, when it has closed; Back,
// Escape and a press outside close it without booking. While open it is registered with the
// navigator.
Popup {
    id: sheet
    objectName: "scheduleSheet"

    required property ScheduleSheetController controller
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool done)

    readonly property real stageHeight: parent ? parent.height : 0

    x: 0
    width: parent ? parent.width : 0
    height: Math.min(column.implicitHeight + topPadding + bottomPadding, stageHeight * 0.9)
    y: stageHeight - height
    topPadding: 16
    bottomPadding: 20
    leftPadding: 24
    rightPadding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The length the room cut is set after the frame that showed it, and only while open.
    function askTrim() {
        if (sheet.opened && sheet.controller.pendingTrim > 0)
            Qt.callLater(sheet.trimNow)
    }
    function trimNow() {
        if (sheet.opened)
            sheet.controller.applyTrim()
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }
    Connections {
        target: sheet.controller
        function onCloseRequested() { sheet.close() }
        function onChanged() { sheet.askTrim() }
        // A chip the room took away may have held the focus.
        function onPresetsChanged() { Qt.callLater(sheet.keepFocusInside) }
    }
    function keepFocusInside() {
        const focused = sheet.parent ? sheet.parent.Window.activeFocusItem : null
        if (sheet.opened && (focused === null || focused === sheet.contentItem.parent))
            customChip.forceActiveFocus()
    }

    onOpened: {
        ScreenTrace.shown(objectName)
        controller.shown = true
        if (navigator)
            navigator.addDialog(dismisser)
        startStepper.plusButton.forceActiveFocus()
        askTrim()
    }
    onClosed: {
        controller.shown = false
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120 }
    }

    // Rounded at the top only.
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

    // A modal sheet: an arrow with nothing of the sheet that way stays in it.
    contentItem: DpadRescue {
        upMove: () => true
        rightMove: () => true
        downMove: () => true
        leftMove: () => true
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true

        Flickable {
            id: body
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: body.width
                spacing: 12

                Column {
                    width: parent.width
                    spacing: 2
                    ZelvoText {
                        objectName: "scheduleTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.titleLarge
                        text: AppStringsX.tr("schedule_recording")
                    }
                    ZelvoText {
                        objectName: "scheduleChannel"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: sheet.controller.title
                    }
                }

                ZelvoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textSecondary
                    text: AppStringsX.tr("starts_at")
                }
                // Full width, so that a mirrored row starts at the right.
                Row {
                    width: parent.width
                    spacing: 16
                    ScheduleSheetStepper {
                        id: startStepper
                        objectName: "startStepper"
                        anchors.verticalCenter: parent.verticalCenter
                        label: sheet.controller.startLabel
                        onMinusPressed: sheet.controller.earlier()
                        onPlusPressed: sheet.controller.later()
                    }
                    ScheduleSheetChip {
                        objectName: "dayChip"
                        anchors.verticalCenter: parent.verticalCenter
                        label: AppStringsX.tr(sheet.controller.tomorrow ? "tomorrow" : "today")
                        selected: sheet.controller.tomorrow
                        onPressed: sheet.controller.toggleDay()
                    }
                }
                ZelvoText {
                    objectName: "pastText"
                    width: parent.width
                    visible: sheet.controller.past
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    textStyle: ZelvoTheme.bodyMedium
                    color: "#E53935"
                    text: AppStringsX.tr("time_in_past")
                }

                ZelvoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textSecondary
                    text: AppStringsX.tr("record_for")
                }
                Flow {
                    objectName: "lengthChips"
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: sheet.controller.presets
                        ScheduleSheetChip {
                            required property int modelData
                            objectName: "lengthChip:" + modelData
                            label: sheet.controller.lengthLabel(modelData)
                            selected: !sheet.controller.custom && sheet.controller.durationMinutes === modelData
                            onPressed: sheet.controller.choosePreset(modelData)
                        }
                    }
                    ScheduleSheetChip {
                        id: customChip
                        objectName: "customChip"
                        label: AppStringsX.tr("custom")
                        selected: sheet.controller.custom
                        // The last chip: the row ends here (mirrored, at its left).
                        KeyNavigation.right: customChip
                        // The end's stepper lies below, though not under the chip.
                        KeyNavigation.down: sheet.controller.custom ? endStepper.minusButton : scheduleButton
                        onPressed: sheet.controller.chooseCustom()
                    }
                }
                Row {
                    objectName: "customRow"
                    width: parent.width
                    visible: sheet.controller.custom
                    spacing: 12
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.bodyMedium
                        text: AppStringsX.tr("ends_at") + "   "
                    }
                    ScheduleSheetStepper {
                        id: endStepper
                        objectName: "endStepper"
                        anchors.verticalCenter: parent.verticalCenter
                        label: sheet.controller.endLabel
                        onMinusPressed: sheet.controller.shorten()
                        onPlusPressed: sheet.controller.lengthen()
                    }
                    ZelvoText {
                        objectName: "customLength"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textTertiary
                        text: sheet.controller.durationLabel
                    }
                }

                ScheduleSheetNote {
                    objectName: "storageNote"
                    width: parent.width
                    icon: sheet.controller.storageIcon
                    text: sheet.controller.storageText
                    warning: sheet.controller.storageWarning
                }
                ScheduleSheetNote {
                    objectName: "overlapNote"
                    width: parent.width
                    visible: sheet.controller.overlapText !== ""
                    icon: "warning"
                    text: sheet.controller.overlapText
                    warning: true
                }
                ScheduleSheetNote {
                    objectName: "inexactNote"
                    width: parent.width
                    visible: sheet.controller.inexact
                    icon: "schedule"
                    text: AppStringsX.tr("inexact_alarm_warning")
                    warning: true
                }
                ScheduleSheetNote {
                    objectName: "desktopNote"
                    width: parent.width
                    icon: "computer"
                    text: sheet.controller.desktopNote
                }

                ZelvoFocusable {
                    id: scheduleButton
                    objectName: "scheduleButton"
                    // Past, without a target or without room it looks off; busy keeps the look.
                    readonly property bool inactive: !sheet.controller.schedulable && !sheet.controller.busy
                    width: parent.width
                    height: 48
                    radius: 24
                    onTap: sheet.controller.submit()

                    Rectangle {
                        objectName: "scheduleButtonFace"
                        anchors.fill: parent
                        radius: 24
                        color: scheduleButton.inactive ? ZelvoTheme.bgTertiary : ZelvoTheme.accent

                        ZelvoText {
                            objectName: "scheduleButtonLabel"
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            textStyle: ZelvoTheme.titleMedium
                            font.weight: Font.Bold
                            color: scheduleButton.inactive ? ZelvoTheme.textTertiary : "white"
                            text: AppStringsX.tr("schedule")
                        }
                    }
                }
            }
        }
    }
}
