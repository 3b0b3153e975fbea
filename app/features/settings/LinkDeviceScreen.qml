pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// "Account & device": this device's pair, the account website's QR code and its browser
// button, and the account sync kept running while the page is open.
FocusScope {
    id: screen
    objectName: "linkDeviceScreen"
    focus: true

    readonly property bool wide: link.isWide(width)

    LinkDeviceController {
        id: link
        onNotice: key => screen.say(AppStringsX.tr(key))
        onCopied: what => screen.say((what === "device_id" ? AppStringsX.trDevice("mac_address") : AppStringsX.tr("device_key"))
                                     + " " + AppStringsX.tr("copied"))
    }

    function say(text) { snack.createObject(screen, { text: text }).open() }

    Component {
        id: snack
        PlayerSnackBar { onClosed: destroy() }
    }

    component CredCard: Rectangle {
        id: cred
        required property string label
        required property string shown
        property bool large: false
        property bool canCopy: true
        property bool canReveal: false
        signal copy()
        signal reveal()
        width: parent ? parent.width : 300
        height: credRow.implicitHeight + 32
        radius: 8
        color: ZelvoTheme.bgSecondary
        Row {
            id: credRow
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8
            Column {
                width: credRow.width - copyButton.width - (revealButton.visible ? revealButton.width + 8 : 0) - 8
                spacing: 4
                ZelvoText {
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    text: cred.label
                }
                ZelvoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WrapAnywhere
                    textFormat: Text.PlainText
                    textStyle: cred.large ? ZelvoTheme.displaySmall : ZelvoTheme.titleLarge
                    font.letterSpacing: 1.5
                    text: cred.shown
                }
            }
            ZelvoFocusable {
                id: revealButton
                visible: cred.canReveal
                width: 40
                height: 40
                radius: 20
                anchors.verticalCenter: parent.verticalCenter
                onTap: cred.reveal()
                ZelvoIcon { anchors.centerIn: parent; name: "visibility"; color: ZelvoTheme.textSecondary }
            }
            ZelvoFocusable {
                id: copyButton
                objectName: "copyButton"
                enabled: cred.canCopy
                opacity: enabled ? 1 : 0.4
                width: 40
                height: 40
                radius: 20
                anchors.verticalCenter: parent.verticalCenter
                onTap: cred.copy()
                ToolTip.visible: focused || hovered
                ToolTip.text: AppStringsX.tr("copy")
                ZelvoIcon { anchors.centerIn: parent; name: "content_copy"; color: ZelvoTheme.textSecondary }
            }
        }
    }

    component FilledButton: ZelvoFocusable {
        id: filled
        required property string label
        required property string iconName
        property bool outlined: false
        radius: 24
        width: filledRow.implicitWidth + 40
        height: 48
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: filled.outlined ? "transparent" : ZelvoTheme.accent
            border.width: filled.outlined ? 1.5 : 0
            border.color: ZelvoTheme.accent
            Row {
                id: filledRow
                anchors.centerIn: parent
                spacing: 8
                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: filled.iconName
                    size: 20
                    color: filled.outlined ? ZelvoTheme.accent : ZelvoTheme.onAccent
                }
                ZelvoText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.titleMedium
                    color: filled.outlined ? ZelvoTheme.accent : ZelvoTheme.onAccent
                    text: filled.label
                }
            }
        }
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
                objectName: "settingsBackIcon"
                anchors.centerIn: parent
                // Back points towards the reading start: right when mirrored.
                name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                color: "white"
            }
        }
        ZelvoText {
            objectName: "settingsTitle"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.displaySmall
            text: AppStringsX.tr("account_device")
        }
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height + 1, body.height + 32)
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        NumberAnimation { id: scrollTo; target: scroller; property: "contentY"; duration: 220; easing.type: Easing.OutCubic }

        Keys.onPressed: event => {
            if (event.key !== Qt.Key_Down && event.key !== Qt.Key_Up)
                return
            const down = event.key === Qt.Key_Down
            const before = screen.Window.activeFocusItem
            const next = before ? before.nextItemInFocusChain(down) : null
            if (next && next !== before && screen.contains(screen.mapFromItem(next, 0, 0))) {
                next.forceActiveFocus()
                event.accepted = true
                return
            }
            const step = screen.height * 0.4
            const target = Math.max(0, Math.min(scroller.contentY + (down ? step : -step), scroller.contentHeight - scroller.height))
            if (Math.abs(target - scroller.contentY) >= 1) {
                scrollTo.to = target
                scrollTo.restart()
                event.accepted = true
            }
        }

        Item {
            id: body
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(scroller.width - 32, screen.wide ? 1100 : 720)
            height: link.status === "loaded" ? content.height : 200

            BusyIndicator {
                anchors.centerIn: parent
                visible: link.status === "loading"
                running: visible
            }

            Column {
                anchors.centerIn: parent
                visible: link.status === "failed"
                spacing: 16
                ZelvoText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textStyle: ZelvoTheme.bodyLarge
                    text: AppStringsX.tr("could_not_reach_site")
                }
                FilledButton {
                    id: retryButton
                    anchors.horizontalCenter: parent.horizontalCenter
                    autofocus: link.status === "failed"
                    label: AppStringsX.tr("retry")
                    iconName: "refresh"
                    onTap: link.retry()
                }
            }

            Grid {
                id: content
                objectName: "linkContent"
                visible: link.status === "loaded"
                width: parent.width
                columns: screen.wide ? 2 : 1
                columnSpacing: 32
                rowSpacing: 12
                readonly property real columnWidth: screen.wide ? (width - columnSpacing) / 2 : width

                Column {
                    width: content.columnWidth
                    spacing: 24
                    ZelvoText {
                        width: parent.width
                        wrapMode: Text.Wrap
                        horizontalAlignment: screen.wide ? Text.AlignLeft : Text.AlignHCenter
                        textStyle: ZelvoTheme.bodyLarge
                        text: AppStringsX.tr("link_intro")
                    }
                    Column {
                        width: parent.width
                        spacing: 8
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 180 + 24
                            height: 180 + 24
                            radius: 8
                            color: "white"
                            QrCodeItem {
                                objectName: "accountQr"
                                x: 12
                                y: 12
                                width: 180
                                height: 180
                                text: link.websiteAddress
                            }
                        }
                        ZelvoText {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            textStyle: ZelvoTheme.bodySmall
                            color: ZelvoTheme.textTertiary
                            text: link.bareAddress
                        }
                    }
                }

                Column {
                    width: content.columnWidth
                    spacing: 12
                    FilledButton {
                        objectName: "openWebsiteButton"
                        autofocus: link.status === "loaded"
                        outlined: true
                        label: AppStringsX.tr("open_website_manage")
                        iconName: "open_in_new"
                        onTap: link.openWebsite()
                    }
                    Item { width: 1; height: 4 }
                    CredCard {
                        label: AppStringsX.trDevice("mac_address")
                        shown: link.deviceIdText
                        large: true
                        canCopy: link.deviceIdText !== ""
                        onCopy: link.copyDeviceId()
                    }
                    CredCard {
                        label: AppStringsX.tr("device_key")
                        shown: link.hasKey ? link.deviceKeyText : AppStringsX.tr("key_unavailable_refresh")
                        canCopy: link.hasKey
                        canReveal: link.hasKey && !link.keyRevealed
                        onCopy: link.copyDeviceKey()
                        onReveal: link.revealKey()
                    }
                    Item { width: 1; height: 12 }
                    FilledButton {
                        objectName: "refreshStatusButton"
                        enabled: !link.syncing
                        label: AppStringsX.tr("refresh_status")
                        iconName: "refresh"
                        onTap: link.refresh()
                    }
                }
            }
        }
    }
}
