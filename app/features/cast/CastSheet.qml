pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The cast sheet over CastSheetController: the connected receiver with its stop button, or the
// search, the error line and the receivers found. Back, Escape or a press outside dismiss it;
// while open it is registered with the navigator.
Popup {
    id: sheet
    objectName: "castSheet"

    required property CastSheetController controller
    property Navigator navigator
    property bool answeredOnce: false

    readonly property color amber: "#FFB020"
    readonly property color green: "#1DB954"
    readonly property color red: "#E53935"

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(body.implicitHeight + 32, (parent ? parent.height : 0) * 0.9)
    y: (parent ? parent.height : 0) - height
    padding: 0

    // The first thing that takes keys: the stop button, a receiver, the search buttons.
    function focusFirst() {
        if (sheet.controller.connected) {
            stopButton.forceActiveFocus()
            return
        }
        const first = receivers.itemAt(0)
        if (first && !sheet.controller.searching && !sheet.controller.connecting)
            first.forceActiveFocus()
        else if (emptySearch.visible)
            emptySearch.forceActiveFocus()
        else
            body.forceActiveFocus()
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }
    Connections {
        target: sheet.controller
        function onCloseRequested() { sheet.close() }
        function onChanged() {
            if (!sheet.activeFocusItem || sheet.activeFocusItem === body || !sheet.activeFocusItem.visible)
                Qt.callLater(sheet.focusFirst)
        }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        focusFirst()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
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

    contentItem: FocusScope {
        id: body
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        implicitHeight: column.implicitHeight

        Column {
            id: column
            x: 20
            y: 16
            width: parent.width - 40
            spacing: 12

            // Header.
            Item {
                width: parent.width
                height: 44

                ZelvoIcon {
                    id: headerIcon
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    name: "cast"
                    size: 24
                    color: "white"
                }
                ZelvoText {
                    objectName: "castSheetTitle"
                    anchors.left: headerIcon.right
                    anchors.leftMargin: 12
                    anchors.right: searchButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.titleMedium
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: AppStringsX.tr(sheet.controller.connected ? "casting" : "cast_to_device")
                }
                NavIconButton {
                    id: searchButton
                    objectName: "castSearchAgain"
                    anchors.right: parent.right
                    visible: !sheet.controller.connected
                    enabled: !sheet.controller.searching
                    icon: sheet.controller.searching ? "hourglass_empty" : "refresh"
                    tip: AppStringsX.tr("search_again")
                    KeyNavigation.down: receivers.count > 0 ? receivers.itemAt(0) : emptySearch
                    onTap: sheet.controller.search()
                }
            }

            // A miss this device's decoder had with the item.
            Rectangle {
                objectName: "castWarning"
                visible: sheet.controller.warningKey !== ""
                width: parent.width
                height: visible ? warningText.implicitHeight + 24 : 0
                radius: 10
                color: Qt.rgba(sheet.amber.r, sheet.amber.g, sheet.amber.b, 0.12)
                border.color: Qt.rgba(sheet.amber.r, sheet.amber.g, sheet.amber.b, 0.4)
                border.width: 1

                ZelvoIcon {
                    id: warningIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "warning"
                    size: 22
                    color: sheet.amber
                }
                ZelvoText {
                    id: warningText
                    anchors.left: warningIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyMedium
                    color: sheet.amber
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: sheet.controller.warningKey !== "" ? AppStringsX.tr(sheet.controller.warningKey) : ""
                }
            }

            // Connected.
            Column {
                objectName: "castConnectedTile"
                visible: sheet.controller.connected
                width: parent.width
                spacing: 12

                Row {
                    spacing: 14
                    width: parent.width
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "cast_connected"
                        size: 32
                        color: sheet.green
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 46
                        ZelvoText {
                            objectName: "castConnectedName"
                            width: parent.width
                            textStyle: ZelvoTheme.titleMedium
                            color: "white"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: sheet.controller.connectedName
                        }
                        ZelvoText {
                            width: parent.width
                            textStyle: ZelvoTheme.bodySmall
                            color: ZelvoTheme.textSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: AppStringsX.tr("cast_playing_here")
                        }
                    }
                }
                ZelvoFocusable {
                    id: stopButton
                    objectName: "castStopButton"
                    width: parent.width
                    height: 48
                    radius: 24
                    onTap: sheet.controller.stop()

                    Rectangle {
                        anchors.fill: parent
                        radius: 24
                        color: sheet.red
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "stop"
                            size: 22
                            color: "white"
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZelvoTheme.bodyLarge
                            color: "white"
                            textFormat: Text.PlainText
                            text: AppStringsX.tr("stop_casting")
                        }
                    }
                }
            }

            // Searching.
            Column {
                objectName: "castSearching"
                visible: !sheet.controller.connected && sheet.controller.searching
                width: parent.width
                spacing: 10
                topPadding: 12
                bottomPadding: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                    width: 40
                    height: 40
                }
                ZelvoText {
                    width: parent.width
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: AppStringsX.tr("searching_tvs")
                }
            }

            ZelvoText {
                objectName: "castErrorLine"
                visible: !sheet.controller.connected && !sheet.controller.searching && sheet.controller.errorLine !== ""
                width: parent.width
                textStyle: ZelvoTheme.bodyMedium
                color: sheet.red
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                text: sheet.controller.errorLine
            }

            // Nothing found.
            Column {
                objectName: "castEmptyState"
                visible: !sheet.controller.connected && !sheet.controller.searching && sheet.controller.receivers.length === 0
                width: parent.width
                spacing: 8
                bottomPadding: 8
                ZelvoIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "tv_off"
                    size: 40
                    color: ZelvoTheme.textSecondary
                }
                ZelvoText {
                    width: parent.width
                    textStyle: ZelvoTheme.titleMedium
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: AppStringsX.tr("no_tvs_found")
                }
                ZelvoText {
                    width: parent.width
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: AppStringsX.tr("cast_empty_hint")
                }
                ZelvoFocusable {
                    id: emptySearch
                    objectName: "castEmptySearch"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: emptyRow.implicitWidth + 32
                    height: 42
                    radius: 21
                    KeyNavigation.up: searchButton
                    onTap: sheet.controller.search()

                    Rectangle {
                        anchors.fill: parent
                        radius: 21
                        color: "transparent"
                        border.color: ZelvoTheme.textSecondary
                        border.width: 1
                    }
                    Row {
                        id: emptyRow
                        anchors.centerIn: parent
                        spacing: 6
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "refresh"
                            size: 20
                            color: "white"
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZelvoTheme.bodyLarge
                            color: "white"
                            textFormat: Text.PlainText
                            text: AppStringsX.tr("search_again")
                        }
                    }
                }
            }

            // One tile per receiver.
            Column {
                objectName: "castReceivers"
                visible: !sheet.controller.connected && !sheet.controller.searching
                onVisibleChanged: if (visible)
                    ScreenTrace.shown("castReceivers", sheet.controller.receivers.map(r => r.name).join(", "))
                width: parent.width
                spacing: 4

                Repeater {
                    id: receivers
                    model: sheet.controller.receivers

                    delegate: ZelvoFocusable {
                        id: tile
                        required property var modelData
                        required property int index
                        objectName: "castReceiver_" + index
                        width: parent ? parent.width : 0
                        height: 56
                        radius: 10
                        enabled: !sheet.controller.connecting
                        KeyNavigation.up: index === 0 ? searchButton : receivers.itemAt(index - 1)
                        KeyNavigation.down: receivers.itemAt(index + 1)
                        onTap: sheet.controller.connectTo(index)

                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: Qt.rgba(1, 1, 1, tile.focused ? 0.1 : 0.04)
                        }
                        ZelvoIcon {
                            id: tvIcon
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "tv"
                            size: 26
                            color: "white"
                        }
                        Column {
                            anchors.left: tvIcon.right
                            anchors.leftMargin: 12
                            anchors.right: spinner.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            ZelvoText {
                                width: parent.width
                                textStyle: ZelvoTheme.bodyLarge
                                color: "white"
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignLeft
                                textFormat: Text.PlainText
                                text: tile.modelData.name
                            }
                            ZelvoText {
                                visible: tile.modelData.connecting
                                width: parent.width
                                textStyle: ZelvoTheme.bodySmall
                                color: ZelvoTheme.textSecondary
                                horizontalAlignment: Text.AlignLeft
                                textFormat: Text.PlainText
                                text: AppStringsX.tr("connecting")
                            }
                        }
                        BusyIndicator {
                            id: spinner
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            visible: tile.modelData.connecting
                            running: visible
                        }
                    }
                }
            }
        }
    }
}
