pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The one form that adds a provider playlist or edits one: first screen of the onboarding flow
// (isFromShell false: logo and welcome instead of an app bar) and the page the settings, the
// Live tab and the shell push. The state and the checks live in AddPlaylistController.
FocusScope {
    id: screen

    property bool isFromShell: false
    property bool showBack: false
    property string playlistId: ""
    property string accountPin: ""

    readonly property AddPlaylistController form: controller
    readonly property bool xtream: controller.sourceType === AddPlaylistController.Xtream

    signal done()
    signal back()

    // Shows the errors under the empty fields, then starts the save when there are none.
    function submit() {
        if (controller.busy)
            return
        const fields = screen.xtream ? [nameField, serverField, userField, passwordField] : [nameField, m3uField]
        let valid = true
        for (const field of fields)
            valid = field.validate() && valid
        if (valid)
            controller.submit()
    }

    function focusSubmit() {
        if (screen.visible && submitButton.visible)
            DpadFocus.moveFocus(submitButton)
    }

    AddPlaylistController {
        id: controller
        playlistId: screen.playlistId
        accountPin: screen.accountPin
        onDone: screen.done()
        // After the frame, so the button is enabled again before it takes the focus.
        onBusyEnded: Qt.callLater(screen.focusSubmit)
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Keys.onPressed: (event) => {
        const moves = {
            [Qt.Key_Up]: DpadFocus.Up,
            [Qt.Key_Down]: DpadFocus.Down,
            [Qt.Key_Left]: DpadFocus.Left,
            [Qt.Key_Right]: DpadFocus.Right
        }
        if (event.key in moves)
            event.accepted = DpadFocus.moveFocusDirectionally(screen.Window.window, moves[event.key])
    }

    Item {
        id: appBar
        objectName: "addPlaylistAppBar"
        visible: screen.isFromShell
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: visible ? 64 : 0

        ZelvoFocusable {
            id: backButton
            objectName: "addPlaylistBack"
            visible: screen.isFromShell && screen.showBack
            // Anchored, not placed: a right-to-left page mirrors anchors only.
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            Accessible.role: Accessible.Button
            Accessible.name: AppStringsX.tr("back")
            onTap: screen.back()
            ZelvoText {
                objectName: "addPlaylistBackArrow"
                anchors.centerIn: parent
                textStyle: ZelvoTheme.titleLarge
                // Back points towards the reading start: right when mirrored.
                text: backButton.LayoutMirroring.enabled ? "\u2192" : "\u2190"
            }
        }
        ZelvoText {
            objectName: "addPlaylistTitle"
            anchors { left: backButton.visible ? backButton.right : parent.left; leftMargin: 16; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            textStyle: ZelvoTheme.titleLarge
            elide: Text.ElideRight
            // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
            // direction, and the English fallbacks would stay at the left.
            horizontalAlignment: Text.AlignLeft
            text: AppStringsX.tr(controller.titleKey)
        }
    }

    Flickable {
        id: scroller
        anchors { top: appBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: content.implicitHeight + 64

        Column {
            id: content
            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 32
            spacing: 16

            Column {
                objectName: "firstRunHeader"
                visible: !screen.isFromShell
                width: parent.width
                spacing: 12

                ZelvoLogo {
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 96
                    label: "ZelvoView"
                }
                ZelvoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: ZelvoTheme.displaySmall
                    wrapMode: Text.Wrap
                    text: AppStringsX.tr("add_your_playlist")
                }
                ZelvoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: ZelvoTheme.bodyLarge
                    color: ZelvoTheme.textSecondary
                    wrapMode: Text.Wrap
                    text: AppStringsX.tr("connect_provider_subtitle")
                }
            }

            // Anchored, so that a mirrored page starts the chips at its right (a column places
            // its items at the left whatever the direction).
            Row {
                objectName: "sourceChips"
                anchors.left: parent.left
                spacing: 12

                SourceChip {
                    objectName: "xtreamChip"
                    label: "Xtream Codes"
                    selected: screen.xtream
                    autofocus: true
                    onTap: controller.pickType(AddPlaylistController.Xtream)
                }
                SourceChip {
                    objectName: "m3uChip"
                    label: "M3U URL"
                    selected: !screen.xtream
                    onTap: controller.pickType(AddPlaylistController.M3u)
                }
            }

            TvTextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                enabled: !controller.busy
                label: AppStringsX.tr("playlist_name")
                hint: AppStringsX.tr("hint_my_provider")
                validator: (value) => controller.requiredError(value)
                text: controller.name
                onEdited: (value) => controller.name = value
                onSubmitted: screen.submit()
            }
            TvTextField {
                id: serverField
                objectName: "serverField"
                visible: screen.xtream
                width: parent.width
                enabled: !controller.busy
                label: AppStringsX.tr("server_url")
                hint: "http://provider.example.com:8080"
                keyboardType: "text"
                validator: (value) => controller.requiredError(value)
                text: controller.serverUrl
                onEdited: (value) => controller.serverUrl = value
                onSubmitted: screen.submit()
            }
            TvTextField {
                id: userField
                objectName: "usernameField"
                visible: screen.xtream
                width: parent.width
                enabled: !controller.busy
                label: AppStringsX.tr("username")
                validator: (value) => controller.requiredError(value)
                text: controller.username
                onEdited: (value) => controller.username = value
                onSubmitted: screen.submit()
            }
            TvTextField {
                id: passwordField
                objectName: "passwordField"
                visible: screen.xtream
                width: parent.width
                enabled: !controller.busy
                label: AppStringsX.tr("password")
                obscure: true
                validator: (value) => controller.requiredError(value)
                text: controller.password
                onEdited: (value) => controller.password = value
                onSubmitted: screen.submit()
            }
            TvTextField {
                id: m3uField
                objectName: "m3uField"
                visible: !screen.xtream
                width: parent.width
                enabled: !controller.busy
                label: "M3U URL"
                hint: "http://provider.example.com/playlist.m3u"
                keyboardType: "text"
                validator: (value) => controller.requiredError(value)
                text: controller.m3uUrl
                onEdited: (value) => controller.m3uUrl = value
                onSubmitted: screen.submit()
            }
            TvTextField {
                id: epgField
                objectName: "epgField"
                visible: !screen.xtream
                width: parent.width
                enabled: !controller.busy
                label: AppStringsX.tr("epg_url_optional")
                hint: "http://provider.example.com/xmltv.php"
                keyboardType: "text"
                text: controller.epgUrl
                onEdited: (value) => controller.epgUrl = value
                onSubmitted: screen.submit()
            }

            Rectangle {
                objectName: "errorBox"
                visible: controller.hasError
                width: parent.width
                height: errorRow.implicitHeight + 24
                radius: 8
                color: Qt.rgba(0.898, 0.224, 0.208, 0.15)
                border.color: Qt.rgba(0.898, 0.224, 0.208, 0.5)

                Row {
                    id: errorRow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    ZelvoIcon {
                        name: "error_outline"
                        size: 20
                        color: "#E53935"
                    }
                    ZelvoText {
                        objectName: "errorText"
                        width: parent.width - 30
                        textStyle: ZelvoTheme.bodyMedium
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: controller.errorText
                    }
                }
            }

            Rectangle {
                objectName: "freeContentBox"
                visible: controller.offerFreeContent
                width: parent.width
                height: freeColumn.implicitHeight + 32
                radius: 8
                color: ZelvoTheme.bgTertiary

                Column {
                    id: freeColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    ZelvoText {
                        width: parent.width
                        textStyle: ZelvoTheme.titleMedium
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: AppStringsX.tr("no_playlist_still_free")
                    }
                    ZelvoText {
                        width: parent.width
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textSecondary
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: AppStringsX.tr("no_playlist_still_free_body")
                    }
                    ZelvoDialogButton {
                        objectName: "exploreFreeButton"
                        // A column places its items at the left whatever the direction.
                        anchors.left: parent.left
                        label: AppStringsX.tr("explore_free")
                        onPressed: controller.exploreFree()
                    }
                }
            }

            ZelvoFocusable {
                id: submitButton
                objectName: "add-playlist-cta"
                width: parent.width
                height: 52
                radius: 26
                scaleOnFocus: true
                Accessible.role: Accessible.Button
                Accessible.name: AppStringsX.tr(controller.submitLabelKey)
                onTap: screen.submit()

                Rectangle {
                    width: submitButton.width
                    height: submitButton.height
                    radius: 26
                    color: ZelvoTheme.accent
                    border.width: submitButton.focused ? 2 : 0
                    border.color: "white"

                    ZelvoText {
                        objectName: "submitLabel"
                        anchors.centerIn: parent
                        visible: !controller.busy
                        textStyle: ZelvoTheme.titleMedium
                        font.weight: Font.Bold
                        color: ZelvoTheme.onAccent
                        text: AppStringsX.tr(controller.submitLabelKey)
                    }
                    ProgressRing {
                        objectName: "submitProgress"
                        anchors.centerIn: parent
                        visible: controller.busy
                    }
                }
            }

            ZelvoDialogButton {
                objectName: "cancelButton"
                visible: controller.busy
                anchors.horizontalCenter: parent.horizontalCenter
                label: AppStringsX.tr("cancel")
                onPressed: controller.cancel()
            }

            // A save that the form let go of and that went through all the same.
            Rectangle {
                objectName: "lateSaveNotice"
                visible: controller.notice.length > 0
                width: parent.width
                height: noticeText.implicitHeight + 24
                radius: 8
                color: ZelvoTheme.bgTertiary
                border.color: ZelvoTheme.accent

                ZelvoText {
                    id: noticeText
                    objectName: "noticeText"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    textStyle: ZelvoTheme.bodyMedium
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    text: controller.notice
                }
            }
        }
    }

    // A chip of the source choice: accent tint, accent border and a bold label when selected.
    component SourceChip: ZelvoFocusable {
        id: chip
        required property string label
        property bool selected: false
        radius: 20
        implicitWidth: chipLabel.implicitWidth + 40
        implicitHeight: 40
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checked: selected

        Rectangle {
            width: chip.width
            height: chip.height
            radius: 20
            color: chip.selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.25) : ZelvoTheme.bgTertiary
            border.width: chip.selected ? 1.5 : 0
            border.color: ZelvoTheme.accent

            ZelvoText {
                id: chipLabel
                anchors.centerIn: parent
                textStyle: ZelvoTheme.bodyLarge
                font.weight: chip.selected ? Font.Bold : Font.Normal
                text: chip.label
            }
        }
    }

    // A small white spinning ring.
    component ProgressRing: Item {
        implicitWidth: 22
        implicitHeight: 22

        Canvas {
            id: arc
            anchors.fill: parent
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 2.5
                ctx.strokeStyle = "white"
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5)
                ctx.stroke()
            }
            RotationAnimator on rotation {
                running: arc.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }
    }
}
