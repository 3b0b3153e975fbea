pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZelvoView

// The playlist selector's list, under its chip where the selector places it: the all row where
// the screen offers it, one row per playlist with its edit button, and the add row. It answers
// once: true after a row was chosen (the selector holds the choice), false for Back or a press
// outside. While open it is registered with the navigator, so Back closes it.
Popup {
    id: popup

    required property PlaylistSelectorState selector
    property Navigator navigator

    signal answered(bool chose)

    function pick(value: string) {
        popup.selector.choose(value)
        popup.answered(true)
    }

    // The selector may go first (its screen went away); the popup follows it on the next turn.
    x: selector?.popupX ?? 0
    y: selector?.popupY ?? 0
    width: selector?.popupWidth ?? 0
    height: Math.min(list.implicitHeight + topPadding + bottomPadding, selector?.popupMaxHeight ?? 0)
    padding: 0
    topPadding: 8
    bottomPadding: 8
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside
    // A list under its chip, not a dialog: the screen behind stays undimmed.
    Overlay.modal: Item {}

    QtObject {
        id: dismisser
        function close() { popup.answered(false) }
    }

    onOpened: if (navigator) navigator.addDialog(dismisser)
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        popup.answered(false)
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 150 }
    }

    background: Item {
        // Elevation 8: a soft shade under the panel.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(index + 1) * 2
                anchors.topMargin: -(index + 1)
                radius: 8 + (index + 1) * 2
                color: Qt.rgba(0, 0, 0, 0.09)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: ZelvoTheme.bgSecondary
        }
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        FocusScope {
            id: list
            objectName: "playlistPopupList"
            width: scroller.width
            height: rows.implicitHeight
            implicitHeight: rows.implicitHeight
            focus: true

            Keys.onPressed: (event) => {
                const moves = {
                    [Qt.Key_Up]: DpadFocus.Up,
                    [Qt.Key_Down]: DpadFocus.Down,
                    [Qt.Key_Left]: DpadFocus.Left,
                    [Qt.Key_Right]: DpadFocus.Right
                }
                if (event.key in moves) {
                    popup.selector.moveFocus(list.Window.activeFocusItem, list, moves[event.key])
                    event.accepted = true
                }
            }

            Column {
                id: rows
                width: parent.width

                PlaylistActionRow {
                    objectName: "allPlaylistsRow"
                    width: rows.width
                    visible: popup.selector?.showAll ?? false
                    icon: "all_inclusive"
                    label: AppStringsX.tr("all_playlists")
                    selected: popup.selector?.allSelected ?? false
                    autofocus: visible && selected
                    onTap: popup.pick("__all__")
                }
                Repeater {
                    model: popup.selector?.playlistRows ?? []
                    delegate: PlaylistRow {
                        required property var modelData
                        width: rows.width
                        playlistId: modelData.playlistId
                        name: modelData.name
                        selected: modelData.selected
                        onChosen: popup.pick(playlistId)
                        onEditRequested: popup.selector.edit(playlistId)
                    }
                }
                Rectangle {
                    objectName: "playlistPopupDivider"
                    width: rows.width
                    height: 1
                    color: "#22FFFFFF"
                }
                PlaylistActionRow {
                    objectName: "addPlaylistRow"
                    width: rows.width
                    icon: "add"
                    label: AppStringsX.tr("add_playlist")
                    onTap: popup.pick("__add_playlist__")
                }
            }
        }
    }

    // One playlist: the part that chooses it, and its edit button.
    component PlaylistRow: Item {
        id: row

        required property string playlistId
        required property string name
        required property bool selected

        signal chosen()
        signal editRequested()

        objectName: "playlistRow"
        implicitHeight: Math.max(main.implicitHeight, editButton.implicitHeight)

        ZelvoFocusable {
            id: main
            objectName: "playlistRowMain"
            anchors.left: parent.left
            anchors.right: editButton.left
            height: parent.height
            implicitHeight: mainRow.implicitHeight + 24
            autofocus: row.selected
            showRing: true
            onTap: row.chosen()

            RowLayout {
                id: mainRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12

                PlaylistMark {
                    playlistId: row.playlistId
                    size: 13
                }
                ZelvoText {
                    objectName: "rowLabel"
                    Layout.fillWidth: true
                    textStyle: ZelvoTheme.bodyMedium
                    color: row.selected ? "white" : ZelvoTheme.textSecondary
                    font.weight: row.selected ? Font.Bold : Font.Normal
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: row.name
                }
                ZelvoIcon {
                    objectName: "selectedCheck"
                    visible: row.selected
                    name: "check"
                    size: 18
                    color: ZelvoTheme.accent
                }
            }
        }

        ZelvoFocusable {
            id: editButton
            objectName: "playlistRowEdit"
            anchors.right: parent.right
            width: implicitWidth
            height: parent.height
            implicitWidth: 18 + 24
            implicitHeight: 18 + 24
            showRing: true
            onTap: row.editRequested()

            ZelvoIcon {
                anchors.centerIn: parent
                name: "edit_outlined"
                size: 18
                color: ZelvoTheme.textSecondary
            }
        }
    }
}
