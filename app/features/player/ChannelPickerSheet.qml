pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The zap list as a bottom sheet: the channel on screen is marked and focused, a row's
// activation chooses its index; Back, Escape or a press outside answer no. While open it is
// registered with the navigator.
Popup {
    id: sheet

    // One map per channel: {title, subtitle}.
    required property var channels
    required property int current
    // Where the list starts scrolled, so the current row shows near the top.
    property real initialOffset: 0
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    readonly property ListView list: rows

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(header.implicitHeight + rows.contentHeight + 24, (parent ? parent.height : 0) * 0.85)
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
        rows.forceLayout()
        rows.contentY = rows.originY + Math.min(sheet.initialOffset, Math.max(0, rows.contentHeight - rows.height))
        const currentRow = rows.itemAtIndex(sheet.current)
        if (currentRow)
            currentRow.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(false)
        }
    }

    // Rounded at the top only.
    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: ZelvoTheme.dark.surface
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: ZelvoTheme.dark.surface
        }
    }

    contentItem: DpadRescue {
        id: body

        ZelvoText {
            id: header
            objectName: "channelPickerHeader"
            x: 20
            y: 16
            width: body.width - 40
            bottomPadding: 8
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            text: AppStringsX.tr("channel_list")
        }

        ListView {
            id: rows
            objectName: "channelPickerRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            cacheBuffer: 240
            model: sheet.channels
            focus: true

            delegate: ZelvoFocusable {
                id: row

                required property int index
                required property var modelData
                readonly property bool isCurrent: index === sheet.current

                objectName: "channelRow" + index
                width: rows.width - 16
                x: 8
                height: Math.max(60, lines.implicitHeight + 16)
                radius: 8
                showRing: true
                scaleOnFocus: false
                onTap: sheet.pick(index)

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: row.isCurrent ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.16) : "transparent"
                }
                Column {
                    id: lines
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: playMark.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter

                    ZelvoText {
                        width: parent.width
                        textStyle: ZelvoTheme.bodyLarge
                        font.weight: row.isCurrent ? Font.Bold : Font.Normal
                        color: row.isCurrent ? "white" : ZelvoTheme.textSecondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: row.modelData.title ?? ""
                    }
                    ZelvoText {
                        visible: text !== ""
                        width: parent.width
                        textStyle: ZelvoTheme.bodySmall
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: row.modelData.subtitle ?? ""
                    }
                }
                ZelvoIcon {
                    id: playMark
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.isCurrent
                    name: "play_arrow"
                    size: 18
                    color: ZelvoTheme.accent
                }
            }
        }
    }
}
