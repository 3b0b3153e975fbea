pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The search box. At rest a button showing the query; activating it edits the query in the
// keyboard panel (own keyboard on) or inline with the computer's keyboard. Ending the edit
// submits the trimmed query when it is not empty and puts the focus back on the button.
//
//     TvSearchField {
//         hint: AppStringsX.tr("search_channels")
//         text: screen.query
//         onEdited: (query) => screen.query = query
//         onSubmitted: (query) => screen.search(query)
//         downHandler: () => DpadFocus.moveFocus(grid.firstItem)
//     }
//
// Inline, Up and Down end the edit and then run upHandler / downHandler once the button has the
// focus again; on the button, Down runs downHandler (the key passes on unless it returns true),
// Up runs upHandler, Right goes to the clear button while there is a query.
FocusScope {
    id: root

    property string text
    property string hint
    property var downHandler: null
    property var upHandler: null
    readonly property Item buttonItem: button
    readonly property bool editing: ctl.editing

    signal edited(string text)
    signal submitted(string text)

    function startEditing() {
        if (ctl.editing)
            return
        if (ownKeyboard.value) {
            ctl.startEditing()
            TvKeyboard.show(button, {
                text: root.text,
                hint: root.hint,
                startUppercase: true,
                onChanged: (value) => root.setQuery(value),
                onClosed: () => ctl.finishEditing()
            })
            return
        }
        ctl.startEditing()
        Qt.callLater(() => { if (ctl.editing) input.forceActiveFocus() })
    }

    function setQuery(value: string) {
        root.text = value
        root.edited(value)
    }

    implicitWidth: 320
    implicitHeight: 44

    OwnKeyboardSwitch { id: ownKeyboard }

    TvSearchFieldController {
        id: ctl
        text: root.text
        bottomInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        onSubmitted: (query) => root.submitted(query)
        onEditingEnded: TvKeyboard.restoreFocus(button, 3)
        onHandOff: (down) => {
            const handler = down ? root.downHandler : root.upHandler
            if (typeof handler === "function")
                handler()
        }
    }

    // 1. The inline field, there only while editing.
    Rectangle {
        id: fieldBox
        objectName: "searchFieldBox"
        anchors.fill: parent
        opacity: ctl.editing ? 1 : 0
        enabled: ctl.editing
        radius: 4
        color: ZelvoTheme.bgTertiary

        Row {
            x: 12
            width: parent.width - 24
            height: parent.height
            spacing: 8

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 18
                color: ZelvoTheme.textTertiary
            }
            TextInput {
                id: input
                objectName: "searchInput"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 26 - (inlineClear.visible ? inlineClear.width + 8 : 0)
                height: parent.height
                verticalAlignment: TextInput.AlignVCenter
                // At rest the disabled box keeps it out of the focus chain.
                activeFocusOnTab: true
                clip: true
                readOnly: ownKeyboard.value
                color: "white"
                cursorDelegate: Rectangle { width: 2; color: "white"; visible: input.cursorVisible }
                font.family: ZelvoTheme.bodyMedium.family
                font.pixelSize: ZelvoTheme.bodyMedium.pixelSize
                font.weight: ZelvoTheme.bodyMedium.weight
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch

                Component.onCompleted: text = root.text
                onTextEdited: if (root.text !== text) root.setQuery(text)
                onAccepted: ctl.finishEditing()
                onActiveFocusChanged: ctl.fieldFocusChanged(activeFocus)

                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                        event.accepted = ctl.endByArrow(event.key === Qt.Key_Down)
                }

                Connections {
                    target: root
                    function onTextChanged() {
                        if (input.text !== root.text)
                            input.text = root.text
                    }
                }
            }
            ZelvoIcon {
                id: inlineClear
                objectName: "searchInlineClear"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.text.length > 0
                name: "close"
                size: 16
                color: ZelvoTheme.textSecondary

                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.setQuery("")
                }
            }
        }

        // Drawn inside the edge, over the content.
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: "transparent"
            border.width: input.activeFocus ? 3 : 0
            border.color: "white"
        }
    }

    // 2. The resting button.
    ZelvoFocusable {
        id: button
        objectName: "searchButton"
        anchors.fill: parent
        opacity: ctl.editing ? 0 : 1
        enabled: !ctl.editing
        focus: true
        radius: 4
        showRing: true
        onTap: root.startEditing()

        Keys.onPressed: (event) => {
            if (ctl.editing)
                return
            if (event.key === Qt.Key_Down) {
                event.accepted = typeof root.downHandler === "function" && root.downHandler() === true
            } else if (event.key === Qt.Key_Up) {
                if (typeof root.upHandler === "function") {
                    root.upHandler()
                    event.accepted = true
                }
            } else if (event.key === Qt.Key_Right) {
                event.accepted = root.text.length > 0 && clearButton.visible && DpadFocus.moveFocus(clearButton)
            }
        }

        Rectangle {
            width: button.width
            height: button.height
            radius: 4
            color: ZelvoTheme.bgTertiary

            Row {
                x: 12
                width: parent.width - 24 - (clearButton.visible ? clearButton.width : 0)
                height: parent.height
                spacing: 8

                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 18
                    color: ZelvoTheme.textTertiary
                }
                ZelvoText {
                    objectName: "searchButtonText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 26
                    textStyle: ZelvoTheme.bodyMedium
                    color: root.text.length > 0 ? "white" : ZelvoTheme.textTertiary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    // Starts where the layout starts, whatever the text's own direction.
                    horizontalAlignment: Text.AlignLeft
                    text: root.text.length > 0 ? root.text : root.hint
                }
            }
        }
    }

    // 3. The clear button, at rest with a query.
    ZelvoFocusable {
        id: clearButton
        objectName: "searchClear"
        anchors.right: parent.right
        height: parent.height
        width: 18 + 24
        visible: root.text.length > 0 && !ctl.editing
        radius: 4
        showRing: true
        onTap: {
            root.setQuery("")
            DpadFocus.moveFocus(button)
        }

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Left)
                event.accepted = DpadFocus.moveFocus(button)
        }

        ZelvoIcon {
            x: 12
            y: (clearButton.height - height) / 2
            name: "close"
            size: 18
            color: ZelvoTheme.textSecondary
        }
    }
}
