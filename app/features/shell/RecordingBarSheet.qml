pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The sheet of one recording chip: "Recording now · <title>", Watch (only with a relay, then
// focused first) and Stop recording. It answers once, when it has closed; Back, Escape and a
// press outside close it without a choice. While open it is registered with the navigator.
Popup {
    id: sheet
    objectName: "recordingBarSheet"

    required property RecordingBarPrompt prompt
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool done)

    function choose(choice: string) {
        if (prompt)
            prompt.choose(choice)
        close()
    }

    readonly property real stageHeight: parent ? parent.height : 0
    x: 0
    width: parent ? parent.width : 0
    y: stageHeight - height
    topPadding: 16
    bottomPadding: 20
    leftPadding: 24
    rightPadding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }

    onOpened: {
        ScreenTrace.shown(objectName, prompt ? prompt.heading : "")
        if (navigator)
            navigator.addDialog(dismisser)
        if (prompt && prompt.hasWatch)
            watchEntry.forceActiveFocus()
        else
            stopEntry.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 12
    }

    // On the window's overlay, outside the mirrored root: mirrored here for right-to-left.
    contentItem: Column {
        spacing: 8
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true

        ZelvoText {
            objectName: "recordingSheetHeading"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleMedium
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            text: sheet.prompt ? sheet.prompt.heading : ""
        }

        RecordingBarSheetEntry {
            id: watchEntry
            objectName: "recordingSheetWatch"
            width: parent.width
            visible: sheet.prompt ? sheet.prompt.hasWatch : false
            icon: "play_arrow"
            iconColor: ZelvoTheme.textPrimary
            label: AppStringsX.tr("watch")
            KeyNavigation.down: stopEntry
            onTap: sheet.choose("watch")
        }
        RecordingBarSheetEntry {
            id: stopEntry
            objectName: "recordingSheetStop"
            width: parent.width
            icon: "stop"
            iconColor: "#E23B3B"
            label: AppStringsX.tr("stop_recording")
            KeyNavigation.up: watchEntry.visible ? watchEntry : null
            onTap: sheet.choose("stop")
        }
    }
}
