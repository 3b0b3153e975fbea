pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The Live header's playlist picker: a card right under the playlist switcher and as wide, with
// one row per playlist, a divider, "Add playlist" and "Add EPG". It answers once with a result:
// a playlist id, "__add_playlist__", "__add_epg__", or "" for nothing (dismissed, or the active
// playlist chosen). A row's pencil edits that playlist and leaves the picker open. While open it
// is registered with the navigator, so Back closes it.
Popup {
    id: picker

    // [{id, name, type, colour, icon, active}] in list order.
    property var rows: []
    // The switcher; when it has no laid-out box the card goes to the top left under the 68 px
    // header line, a quarter of the window wide.
    property Item anchorItem
    property real safeTop: 0
    property Navigator navigator

    signal answered(string result)
    signal editRequested(string playlistId)

    property bool settled: false
    function finish(result: string) {
        if (picker.settled)
            return
        picker.settled = true
        picker.answered(result)
        picker.close()
    }
    // Places the card and opens it.
    function show() {
        const overlay = Overlay.overlay
        const windowWidth = overlay ? overlay.width : 0
        const windowHeight = overlay ? overlay.height : 0
        let left = 0, top = safeTop + 68, width = windowWidth / 4, bottom = top
        if (anchorItem && overlay && anchorItem.width > 0 && anchorItem.height > 0 && anchorItem.visible) {
            const box = anchorItem.mapToItem(overlay, 0, 0, anchorItem.width, anchorItem.height)
            left = box.x
            top = box.y + box.height
            width = box.width
        }
        picker.x = left
        picker.y = top
        picker.width = width
        picker.maxHeight = Math.max(120, Math.min(windowHeight - top - 16, windowHeight))
        picker.settled = false
        picker.open()
    }

    property real maxHeight: 120

    parent: Overlay.overlay
    height: Math.min(list.implicitHeight + topPadding + bottomPadding, maxHeight)
    padding: 0
    topPadding: 8
    bottomPadding: 8
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    // A card under its switcher: the screen behind stays undimmed.
    Overlay.modal: Item {}

    QtObject {
        id: dismisser
        function close() { picker.finish("") }
    }

    onOpened: if (navigator) navigator.addDialog(dismisser)
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        picker.finish("")
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 150 }
    }

    background: Item {
        // Elevation 8: a soft shade under the card.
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
            objectName: "livePickerList"
            width: scroller.width
            height: column.implicitHeight
            implicitHeight: column.implicitHeight
            focus: true

            // Up and Down walk the rows and the two actions; Right and Left go between a
            // playlist row and its pencil.
            Keys.onPressed: (event) => {
                const stops = list.stops()
                const from = list.Window.activeFocusItem
                let at = -1, onEdit = false
                for (let i = 0; i < stops.length; ++i) {
                    if (stops[i].main === from) at = i
                    else if (stops[i].edit && stops[i].edit === from) { at = i; onEdit = true }
                }
                let target = null
                if (event.key === Qt.Key_Up)
                    target = at > 0 ? stops[at - 1].main : (at < 0 ? stops[0].main : null)
                else if (event.key === Qt.Key_Down)
                    target = at + 1 < stops.length ? stops[at + 1].main : null
                else if (event.key === Qt.Key_Right && at >= 0 && !onEdit)
                    target = stops[at].edit
                else if (event.key === Qt.Key_Left && onEdit)
                    target = stops[at].main
                else
                    return
                if (target)
                    DpadFocus.moveFocus(target)
                event.accepted = true
            }
            function stops(): var {
                const out = []
                for (let i = 0; i < repeater.count; ++i) {
                    const row = repeater.itemAt(i)
                    if (row)
                        out.push({ main: row.chooseItem, edit: row.editItem })
                }
                out.push({ main: addPlaylist, edit: null })
                out.push({ main: addEpg, edit: null })
                return out
            }

            Column {
                id: column
                width: parent.width

                Repeater {
                    id: repeater
                    model: picker.rows
                    delegate: PlaylistPickerRow {
                        required property var modelData
                        width: column.width
                        name: modelData.name
                        type: modelData.type
                        colour: modelData.colour
                        icon: modelData.icon
                        active: modelData.active
                        onChosen: picker.finish(modelData.active ? "" : modelData.id)
                        onEditRequested: picker.editRequested(modelData.id)
                    }
                }
                Rectangle {
                    objectName: "livePickerDivider"
                    width: column.width
                    height: 1
                    color: "#22FFFFFF"
                }
                PlaylistActionRow {
                    id: addPlaylist
                    objectName: "livePickerAddPlaylist"
                    width: column.width
                    icon: "add"
                    label: AppStringsX.tr("add_playlist")
                    onTap: picker.finish("__add_playlist__")
                }
                PlaylistActionRow {
                    id: addEpg
                    objectName: "livePickerAddEpg"
                    width: column.width
                    icon: "event_note"
                    label: AppStringsX.tr("add_epg")
                    onTap: picker.finish("__add_epg__")
                }
            }
        }
    }
}
