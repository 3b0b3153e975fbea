pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The player's audio and subtitle choice: the audio tracks, then Off and the subtitle tracks,
// each in the engine's order. A row hands {kind, index} to `choice` and answers yes; Back,
// Escape or a press outside answer no. While open it is registered with the navigator.
Popup {
    id: sheet

    // One map per track: {label, selected}.
    required property var audio
    required property var subtitles
    // The row that takes the focus first: "audio", "off", "subtitle" or "" for none.
    property string focusKind: ""
    property int focusIndex: 0
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: ((parent ? parent.width : 0) - width) / 2
    width: Math.min(560, parent ? parent.width : 560)
    height: Math.min(list.contentHeight + 32, (parent ? parent.height : 0) * 0.85)
    y: (parent ? parent.height : 0) - height
    padding: 16

    function pick(kind: string, index: int) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (choice)
            choice.choose({ kind: kind, index: index })
        answered(true)
        close()
    }

    function focusTarget(): Item {
        if (focusKind === "audio")
            return audioRows.itemAt(focusIndex)
        if (focusKind === "off")
            return offRow
        if (focusKind === "subtitle")
            return subtitleRows.itemAt(focusIndex)
        return null
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        const target = focusTarget()
        if (target)
            target.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(false)
        }
    }

    background: Rectangle {
        color: ZelvoTheme.dark.surface
        radius: 16
    }

    component Heading: ZelvoText {
        width: parent ? parent.width : 0
        topPadding: 8
        bottomPadding: 6
        textStyle: ZelvoTheme.titleMedium
        color: "white"
    }
    component NoTracksLine: ZelvoText {
        width: parent ? parent.width : 0
        leftPadding: 16
        topPadding: 8
        bottomPadding: 8
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textTertiary
    }

    contentItem: DpadRescue {
        Flickable {
            id: list
            anchors.fill: parent
            clip: true
            contentHeight: rowsColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rowsColumn
                width: list.width
                spacing: 2

                Heading {
                    objectName: "audioHeading"
                    text: AppStringsX.tr("audio")
                }
                NoTracksLine {
                    objectName: "noAudioTracks"
                    visible: sheet.audio.length === 0
                    text: AppStringsX.tr("no_audio_tracks")
                }
                Repeater {
                    id: audioRows
                    model: sheet.audio
                    PlayerOptionRow {
                        required property int index
                        required property var modelData
                        objectName: "audioRow" + index
                        width: rowsColumn.width
                        icon: "audiotrack"
                        label: modelData.label
                        selected: modelData.selected === true
                        onChosen: sheet.pick("audio", index)
                    }
                }
                Rectangle {
                    width: rowsColumn.width
                    height: 1
                    color: ZelvoTheme.bgTertiary
                }
                Heading {
                    objectName: "subtitlesHeading"
                    text: AppStringsX.tr("subtitles")
                }
                NoTracksLine {
                    objectName: "noSubtitles"
                    visible: sheet.subtitles.length === 0
                    text: AppStringsX.tr("no_subtitles_available")
                }
                PlayerOptionRow {
                    id: offRow
                    objectName: "subtitlesOffRow"
                    visible: sheet.subtitles.length > 0
                    width: rowsColumn.width
                    icon: "closed_caption_off"
                    label: AppStringsX.tr("subtitles_off")
                    selected: !sheet.subtitles.some(track => track.selected === true)
                    onChosen: sheet.pick("off", -1)
                }
                Repeater {
                    id: subtitleRows
                    model: sheet.subtitles
                    PlayerOptionRow {
                        required property int index
                        required property var modelData
                        objectName: "subtitleRow" + index
                        width: rowsColumn.width
                        icon: "closed_caption"
                        label: modelData.label
                        selected: modelData.selected === true
                        onChosen: sheet.pick("subtitle", index)
                    }
                }
            }
        }
    }
}
