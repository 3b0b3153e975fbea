pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Renames a playlist and chooses its colour and icon. Save answers yes (the state holds the
// name and the choices); Cancel, Escape, Back or a press outside answer no. Choosing changes
// only the state. While open it is registered with the navigator.
Popup {
    id: dialog

    required property PlaylistEditDialogState state
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool save)

    function answer(save: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(save)
        close()
    }

    // The colour circles may wrap; Up and Down step a whole line of them.
    function moveInColours(from: int, step: int): bool {
        const to = from + step
        if (to < 0 || to >= colourRepeater.count)
            return false
        colourRepeater.itemAt(to).forceActiveFocus()
        return true
    }
    function focusSelectedColour() {
        colourRepeater.itemAt(dialog.state.colourIndex).forceActiveFocus()
    }
    function focusIcons() {
        iconList.forceActiveFocus()
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    // 80 % of the window, within 280..560.
    contentWidth: Math.max(280, Math.min(560, (parent ? parent.width : 0) * 0.8))
    padding: 24

    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        ScreenTrace.shown("playlistEditDialog")
        if (navigator)
            navigator.addDialog(dismisser)
        nameField.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer(false)
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    contentItem: Column {
        id: content
        spacing: 16

        ZelvoText {
            width: content.width
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.tr("rename")
        }

        TvTextField {
            id: nameField
            objectName: "nameField"
            width: content.width
            label: AppStringsX.tr("playlist_name")
            maxLength: 30
            text: dialog.state.name
            onEdited: (value) => dialog.state.name = value
            Keys.onDownPressed: (event) => {
                event.accepted = true
                dialog.focusSelectedColour()
            }
        }

        Flow {
            id: colourRow
            objectName: "colourRow"
            readonly property int perLine: Math.max(1, Math.floor((width + spacing) / (30 + spacing)))
            width: content.width
            spacing: 8

            Repeater {
                id: colourRepeater
                model: dialog.state.colours

                ZelvoFocusable {
                    id: swatch
                    required property int index
                    required property color modelData
                    readonly property bool selected: dialog.state.colourIndex === index
                    readonly property int line: Math.floor(index / colourRow.perLine)
                    readonly property int lastLine: Math.floor((colourRepeater.count - 1) / colourRow.perLine)

                    objectName: "colour" + index
                    width: 30
                    height: 30
                    radius: 15
                    showRing: false
                    onTap: dialog.state.selectColour(index)

                    Keys.onLeftPressed: (event) => event.accepted = dialog.moveInColours(index, -1)
                    Keys.onRightPressed: (event) => event.accepted = dialog.moveInColours(index, 1)
                    Keys.onUpPressed: (event) => {
                        event.accepted = true
                        if (!dialog.moveInColours(index, -colourRow.perLine))
                            nameField.forceActiveFocus()
                    }
                    Keys.onDownPressed: (event) => {
                        event.accepted = true
                        if (line >= lastLine)
                            dialog.focusIcons()
                        else
                            dialog.moveInColours(index, Math.min(colourRow.perLine, colourRepeater.count - 1 - index))
                    }

                    FocusHalo {
                        shown: swatch.focused
                        radius: 19
                    }
                    Rectangle {
                        objectName: "colourFace"
                        anchors.fill: parent
                        radius: 15
                        color: swatch.modelData
                        border.width: swatch.selected ? 3 : 0
                        border.color: "white"
                    }
                }
            }
        }

        ZelvoText {
            width: content.width
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textTertiary
            text: "Icon (optional)"
        }

        ListView {
            id: iconList
            objectName: "iconList"
            width: content.width
            height: 34 + 8
            topMargin: 4
            bottomMargin: 4
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 120
            // The "—" square, then every icon.
            model: dialog.state.iconNames.length + 1
            Component.onCompleted: {
                currentIndex = dialog.state.iconIndex + 1
                positionViewAtIndex(currentIndex, ListView.Contain)
            }
            Keys.onUpPressed: (event) => {
                event.accepted = true
                dialog.focusSelectedColour()
            }
            Keys.onDownPressed: (event) => {
                event.accepted = true
                saveButton.forceActiveFocus()
            }

            delegate: ZelvoFocusable {
                id: square
                required property int index
                readonly property int icon: index - 1
                readonly property string glyphName: icon >= 0 ? dialog.state.iconNames[icon] : ""
                readonly property bool selected: dialog.state.iconIndex === icon

                objectName: "icon" + icon
                width: 34
                height: 34
                focus: ListView.isCurrentItem
                showRing: false
                onTap: {
                    iconList.currentIndex = index
                    dialog.state.selectIcon(icon)
                }

                FocusHalo {
                    shown: square.focused
                    radius: 8
                }
                Rectangle {
                    objectName: "iconFace"
                    anchors.fill: parent
                    radius: 6
                    color: "transparent"
                    border.width: 2
                    border.color: square.selected ? "white" : ZelvoTheme.bgTertiary
                }
                ZelvoText {
                    anchors.centerIn: parent
                    visible: square.icon < 0
                    textStyle: ZelvoTheme.titleMedium
                    color: ZelvoTheme.textSecondary
                    text: "—"
                }
                ZelvoIcon {
                    objectName: "iconGlyph"
                    anchors.centerIn: parent
                    visible: square.icon >= 0
                    name: square.glyphName
                    size: 22
                    color: dialog.state.colour
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: saveButton
                Keys.onUpPressed: (event) => {
                    event.accepted = true
                    dialog.focusIcons()
                }
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: saveButton
                objectName: "saveButton"
                label: AppStringsX.tr("save")
                KeyNavigation.left: cancelButton
                Keys.onUpPressed: (event) => {
                    event.accepted = true
                    dialog.focusIcons()
                }
                onPressed: dialog.answer(true)
            }
        }
    }

    // Where the keys are, drawn round the square or circle outside its face.
    component FocusHalo: Rectangle {
        property bool shown: false
        anchors.fill: parent
        anchors.margins: -4
        color: "transparent"
        border.width: 2
        border.color: ZelvoTheme.accent
        visible: shown
    }
}
