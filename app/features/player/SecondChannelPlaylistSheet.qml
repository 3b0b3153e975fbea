pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The playlist of the second channel, as a bottom sheet: the left channel's playlist first,
// marked "same_playlist" and focused, then every other one. A row's activation chooses its
// index; Back, Escape or a press outside answer no. While open it is registered with the
// navigator.
Popup {
    id: sheet
    objectName: "secondChannelPlaylistSheet"

    // One map per playlist: {name, samePlaylist}.
    required property var rows
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    readonly property ListView list: playlistRows

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + playlistRows.contentHeight + 40, (parent ? parent.height : 0) * 0.8)
    y: (parent ? parent.height : 0) - height
    padding: 0

    function pick(index: int) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (choice)
            choice.choose(index)
        answered(true)
        close()
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        playlistRows.forceLayout()
        const first = playlistRows.itemAtIndex(0)
        if (first)
            first.button.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(false)
        }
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

    // A modal sheet: an arrow with nothing of the sheet that way stays in it.
    contentItem: DpadRescue {
        id: body
        upMove: () => true
        rightMove: () => true
        downMove: () => true
        leftMove: () => true
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true

        ZelvoText {
            id: header
            objectName: "secondChannelPlaylistTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            y: 16
            bottomPadding: 8
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            horizontalAlignment: Text.AlignLeft
            text: AppStringsX.tr("pick_second_channel")
        }

        ListView {
            id: playlistRows
            objectName: "secondChannelPlaylistRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            model: sheet.rows
            focus: true

            delegate: Item {
                id: slot

                required property int index
                required property var modelData
                readonly property bool home: slot.modelData.samePlaylist === true

                width: playlistRows.width
                height: row.height + (slot.home && playlistRows.count > 1 ? 17 : 0)

                readonly property Item button: row

                ZelvoFocusable {
                    id: row
                    objectName: "secondChannelPlaylistRow" + slot.index
                    x: 8
                    width: parent.width - 16
                    height: Math.max(60, lines.implicitHeight + 16)
                    radius: 8
                    showRing: true
                    onTap: sheet.pick(slot.index)

                    ZelvoIcon {
                        id: mark
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: slot.home ? "live_tv" : "playlist_play"
                        size: 22
                        color: slot.home ? ZelvoTheme.accent : ZelvoTheme.textSecondary
                    }
                    Column {
                        id: lines
                        anchors.left: mark.right
                        anchors.leftMargin: 14
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter

                        ZelvoText {
                            width: parent.width
                            textStyle: ZelvoTheme.bodyLarge
                            color: "white"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: slot.modelData.name ?? ""
                        }
                        ZelvoText {
                            objectName: "secondChannelSamePlaylist"
                            visible: slot.home
                            width: parent.width
                            textStyle: ZelvoTheme.bodySmall
                            color: ZelvoTheme.textSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            text: AppStringsX.tr("same_playlist")
                        }
                    }
                }
                Rectangle {
                    visible: slot.home && playlistRows.count > 1
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 8
                    x: 20
                    width: parent.width - 40
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
            }
        }
    }
}
