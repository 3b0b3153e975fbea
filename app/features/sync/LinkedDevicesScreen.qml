pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// "Link another device": this device's code and PIN, the claim of another device's code, the
// linked devices and what the sync covers. The page scrolls as one list; LinkedDevicesController
// holds its state and rules.
FocusScope {
    id: screen
    objectName: "linkedDevicesPage"
    focus: true

    readonly property LinkedDevicesController controller: links
    readonly property Flickable list: scroller
    readonly property string title: AppStringsX.tr("link_devices")
    property var route: null

    LinkedDevicesController {
        id: links
        onNotice: (key, text) => screen.say(text)
    }

    Component.onCompleted: {
        ScreenTrace.shown("linked_devices", screen.title)
        Qt.callLater(screen.findRoute)
    }
    // The navigator hands the page to its route once the page is made.
    function findRoute() {
        const nav = DetailMetrics.rootNavigator()
        route = nav ? nav.routeOf(screen) : null
    }
    // Off the stack the page is gone, even while the view still takes it down.
    Connections {
        target: screen.route
        ignoreUnknownSignals: true
        function onClosing() { links.leave() }
    }

    // The page itself never keeps the focus: once loaded it starts on Copy (the code field
    // without a code), and when its control goes (a row reloaded away, a field disabled while
    // busy) it comes back to that control if it can take it, else to Link device.
    readonly property bool loaded: !links.loading
    readonly property Item windowFocus: Window.activeFocusItem
    property Item lastFocused: null
    onLoadedChanged: if (loaded) Qt.callLater(screen.focusFirst)
    onWindowFocusChanged: {
        if (windowFocus && windowFocus !== screen && screen.holds(windowFocus))
            lastFocused = windowFocus
        else if (windowFocus === screen && loaded)
            Qt.callLater(screen.rescueFocus)
    }
    function holds(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === screen)
                return true
        }
        return false
    }
    function pageHoldsFocus(): bool { return screen.activeFocus && screen.Window.activeFocusItem === screen }
    function focusFirst() {
        if (pageHoldsFocus())
            DpadFocus.moveFocusFirst([copyButton, codeField.focusItem])
    }
    function rescueFocus() {
        if (pageHoldsFocus())
            DpadFocus.moveFocusFirst([lastFocused, deviceButton, copyButton, codeField.focusItem])
    }

    // Typing replaces the fields' bindings, so a cleared input is handed to them here.
    Connections {
        target: links
        function onInputsChanged() {
            codeField.text = links.codeInput
            pinField.text = links.pinInput
        }
    }

    // A new notice takes the place of the one shown.
    function say(text: string) {
        noticeText.text = text
        notice.visible = true
        noticeTimer.restart()
        ScreenTrace.shown("snack", text)
    }

    // Arrows first move the focus; with nothing further that way the page scrolls by 40% of
    // the window's height, and at its end the key goes on.
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Down && event.key !== Qt.Key_Up)
            return
        const down = event.key === Qt.Key_Down
        const window = screen.Window.window
        if (window && DpadFocus.moveFocusDirectionally(window, down ? DpadFocus.Down : DpadFocus.Up)) {
            event.accepted = true
            return
        }
        const from = scrollTo.running ? scrollTo.to : scroller.contentY
        const target = links.scrollTarget(from, scroller.contentHeight, scroller.height,
                                          window ? window.height : screen.height, down)
        if (target < 0) {
            event.accepted = false
            return
        }
        scrollTo.to = target
        scrollTo.restart()
        event.accepted = true
    }

    component CardHeading: ZelvoText {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.titleMedium
        color: ZelvoTheme.textSecondary
        font.letterSpacing: 1.2
    }
    component BodyText: ZelvoText {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.bodyMedium
    }
    component Card: Rectangle {
        default property alias content: cardColumn.data
        width: parent ? parent.width : 0
        height: cardColumn.implicitHeight + 40
        radius: 12
        color: ZelvoTheme.bgSecondary
        Column {
            id: cardColumn
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
        }
    }
    component PageButton: ZelvoFocusable {
        id: button
        required property string label
        property string iconName: ""
        property bool outlined: false
        radius: 24
        width: buttonRow.implicitWidth + 40
        height: 48
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: button.outlined ? "transparent" : ZelvoTheme.accent
            border.width: button.outlined ? 1.5 : 0
            border.color: ZelvoTheme.accent
            Row {
                id: buttonRow
                anchors.centerIn: parent
                spacing: 8
                ZelvoIcon {
                    visible: button.iconName !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    name: button.iconName
                    size: 20
                    color: button.outlined ? ZelvoTheme.accent : ZelvoTheme.onAccent
                }
                ZelvoText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.titleMedium
                    color: button.outlined ? ZelvoTheme.accent : ZelvoTheme.onAccent
                    text: button.label
                }
            }
        }
    }
    component CodeBox: Rectangle {
        id: box
        required property string label
        required property string value
        property alias valueName: valueText.objectName
        height: boxColumn.implicitHeight + 24
        radius: 8
        color: ZelvoTheme.bgTertiary
        Column {
            id: boxColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 4
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: box.label
            }
            ZelvoText {
                id: valueText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 26 * ZelvoTheme.textScale
                font.bold: true
                font.letterSpacing: 3
                color: "white"
                text: box.value
            }
        }
    }
    component CheckLine: Row {
        id: line
        required property string text
        property string iconName: "check"
        property real indent: 0
        x: indent
        width: (parent ? parent.width : 0) - indent
        spacing: 10
        ZelvoIcon {
            name: line.iconName
            size: 18
            color: ZelvoTheme.accent
        }
        ZelvoText {
            width: line.width - 28
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            text: line.text
        }
    }

    LinkedDevicesDialog {
        id: renewDialog
        onAnswered: confirmed => { if (confirmed) links.renewCode() }
    }
    LinkedDevicesDialog {
        id: unlinkDialog
        property string deviceId
        onAnswered: confirmed => { if (confirmed) links.unlink(unlinkDialog.deviceId) }
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Row {
        id: bar
        x: 16
        y: 12
        // As wide as the page, so that a mirrored page starts the bar at its right.
        width: parent.width - 32
        height: 48
        spacing: 8
        ZelvoFocusable {
            id: back
            width: 40
            height: 40
            radius: 20
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: false
            onTap: {
                const nav = DetailMetrics.rootNavigator()
                if (nav)
                    nav.maybePop()
            }
            ZelvoIcon {
                anchors.centerIn: parent
                // Back points towards the reading start: right when mirrored.
                name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                color: "white"
            }
        }
        ZelvoText {
            objectName: "linkedDevicesTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.width - back.width - bar.spacing
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displaySmall
            text: screen.title
        }
    }

    BusyIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: bar.bottom
        anchors.topMargin: 48
        visible: links.loading
        running: visible
    }

    Flickable {
        id: scroller
        objectName: "linkedDevicesScroll"
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !links.loading
        contentWidth: width
        contentHeight: body.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        NumberAnimation {
            id: scrollTo
            objectName: "linkedDevicesScrollAnimation"
            target: scroller
            property: "contentY"
            duration: 220
            easing.type: Easing.OutCubic
        }

        Column {
            id: body
            x: (scroller.width - width) / 2
            y: 8
            width: Math.min(scroller.width - 32, 720)
            spacing: 16

            BodyText {
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr("link_devices_intro")
            }

            Card {
                objectName: "linkOwnCard"
                CardHeading { text: AppStringsX.tr("link_this_device") }
                BodyText {
                    objectName: "linkCodeUnavailable"
                    visible: !links.hasOwnCode
                    text: AppStringsX.tr("link_code_unavailable")
                }
                Row {
                    visible: links.hasOwnCode
                    width: parent.width
                    spacing: 12
                    CodeBox {
                        width: (parent.width - parent.spacing) / 2
                        label: AppStringsX.tr("link_code")
                        value: links.ownCode
                        valueName: "linkOwnCode"
                    }
                    CodeBox {
                        width: (parent.width - parent.spacing) / 2
                        label: AppStringsX.tr("link_pin")
                        value: links.ownPin
                        valueName: "linkOwnPin"
                    }
                }
                BodyText {
                    visible: links.hasOwnCode
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textTertiary
                    text: AppStringsX.tr("link_code_hint")
                }
                Row {
                    visible: links.hasOwnCode
                    spacing: 12
                    PageButton {
                        id: copyButton
                        objectName: "linkCopyButton"
                        outlined: true
                        iconName: "content_copy"
                        label: AppStringsX.tr("copy")
                        onTap: links.copyCode()
                    }
                    PageButton {
                        objectName: "linkNewCodeButton"
                        outlined: true
                        iconName: "refresh"
                        label: AppStringsX.tr("link_new_code")
                        onTap: {
                            if (!links.busy)
                                renewDialog.ask(AppStringsX.tr("link_new_code"), AppStringsX.tr("link_new_code_warn"),
                                                AppStringsX.tr("link_new_code"), false, screen.Window.activeFocusItem)
                        }
                    }
                }
            }

            Card {
                objectName: "linkClaimCard"
                CardHeading { text: AppStringsX.tr("link_add_title") }
                KeepFocusedInView {
                    width: parent.width
                    TvTextField {
                        id: codeField
                        objectName: "linkCodeField"
                        width: parent.width
                        enabled: !links.busy
                        label: AppStringsX.tr("link_code")
                        hint: "ABC123"
                        maxLength: links.codeMaxLength
                        text: links.codeInput
                        onEdited: value => links.codeInput = value
                        onSubmitted: links.claim()
                    }
                }
                KeepFocusedInView {
                    width: parent.width
                    TvTextField {
                        id: pinField
                        objectName: "linkPinField"
                        width: parent.width
                        enabled: !links.busy
                        label: AppStringsX.tr("link_pin")
                        hint: "1234"
                        keyboardType: "number"
                        maxLength: links.pinMaxLength
                        text: links.pinInput
                        onEdited: value => links.pinInput = value
                        onSubmitted: links.claim()
                    }
                }
                PageButton {
                    id: deviceButton
                    objectName: "linkDeviceButton"
                    width: parent.width
                    label: links.busy ? AppStringsX.tr("please_wait") : AppStringsX.tr("link_connect")
                    onTap: links.claim()
                }
            }

            Column {
                objectName: "linkedDevicesList"
                width: parent.width
                spacing: 8
                BodyText {
                    objectName: "linkNoneYet"
                    visible: links.devices.length === 0
                    color: ZelvoTheme.textSecondary
                    text: AppStringsX.tr("link_none_yet")
                }
                CardHeading {
                    visible: links.devices.length > 0
                    text: AppStringsX.tr("link_linked_devices")
                }
                Repeater {
                    model: links.devices
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "linkedDevice" + index
                        width: parent ? parent.width : 0
                        height: Math.max(56, rowText.implicitHeight + 24)
                        radius: 8
                        color: ZelvoTheme.bgSecondary
                        ZelvoIcon {
                            id: deviceIcon
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: "devices"
                            color: row.modelData.live ? ZelvoTheme.accent : ZelvoTheme.textSecondary
                        }
                        Column {
                            id: rowText
                            anchors.left: deviceIcon.right
                            anchors.leftMargin: 12
                            anchors.right: unlinkButton.visible ? unlinkButton.left : parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            ZelvoText {
                                objectName: "linkedDeviceName"
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textFormat: Text.PlainText
                                textStyle: ZelvoTheme.titleMedium
                                text: row.modelData.name
                            }
                            ZelvoText {
                                objectName: "linkedDeviceWatching"
                                visible: text !== ""
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                textStyle: ZelvoTheme.bodySmall
                                color: ZelvoTheme.textSecondary
                                text: row.modelData.watchingLine
                                // For the whole-program tests: the line as it reads, after its device's name.
                                function trace() {
                                    if (text !== "")
                                        ScreenTrace.shown("linkedDeviceWatching", row.modelData.name + " | " + text)
                                }
                                onTextChanged: trace()
                                Component.onCompleted: trace()
                            }
                            ZelvoText {
                                objectName: "linkedDeviceVia"
                                visible: !row.modelData.direct
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                textStyle: ZelvoTheme.bodySmall
                                color: ZelvoTheme.textTertiary
                                text: AppStringsX.tr("link_via_another")
                            }
                        }
                        ZelvoFocusable {
                            id: unlinkButton
                            objectName: "linkUnlinkButton"
                            visible: row.modelData.direct
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            radius: 20
                            onTap: {
                                if (links.busy)
                                    return
                                unlinkDialog.deviceId = row.modelData.deviceId
                                unlinkDialog.ask(AppStringsX.tr("link_remove"), links.unlinkWarning(row.modelData.name),
                                                 AppStringsX.tr("link_remove"), true, screen.Window.activeFocusItem)
                            }
                            ZelvoIcon {
                                anchors.centerIn: parent
                                name: "link_off"
                                color: ZelvoTheme.dark.error
                            }
                        }
                    }
                }
            }

            Card {
                objectName: "linkWhatToSyncCard"
                CardHeading { text: AppStringsX.tr("sync_what_title") }
                BodyText {
                    color: ZelvoTheme.textSecondary
                    text: AppStringsX.tr("sync_what_sub")
                }
                CheckLine { text: AppStringsX.tr("sync_channels") }
                CheckLine { text: AppStringsX.tr("sync_movies_series") }
                CheckLine { text: AppStringsX.tr("sync_watchlist") }
                CheckLine { text: AppStringsX.tr("sync_groups") }
                CheckLine { text: AppStringsX.tr("sync_playlists") }
                BodyText {
                    // Indented from the reading start, under the line it explains.
                    x: LayoutMirroring.enabled ? 0 : 28
                    width: parent.width - 28
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textTertiary
                    text: AppStringsX.tr("sync_playlists_sub")
                }
                CheckLine {
                    iconName: "info_outline"
                    text: AppStringsX.tr("sync_recordings_note")
                }
                PageButton {
                    objectName: "linkSyncNowButton"
                    width: parent.width
                    iconName: "sync"
                    label: links.busy ? AppStringsX.tr("please_wait") : AppStringsX.tr("sync_now")
                    onTap: links.syncNow()
                }
                BodyText {
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textTertiary
                    text: AppStringsX.tr("sync_auto_note")
                }
            }
        }
    }

    Rectangle {
        id: notice
        objectName: "linkNotice"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, noticeText.implicitWidth + 32)
        height: noticeText.implicitHeight + 24
        radius: 8
        color: ZelvoTheme.bgTertiary
        z: 10
        ZelvoText {
            id: noticeText
            objectName: "linkNoticeText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, notice.parent.width - 80)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: "white"
        }
        Timer {
            id: noticeTimer
            interval: 4000
            onTriggered: notice.visible = false
        }
    }
}
