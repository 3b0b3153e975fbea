pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The parental controls page; its rules are ParentalSectionController's.
SettingsScaffold {
    id: page

    title: AppStringsX.tr("parental_controls")

    ParentalSectionController {
        id: controller
        onNotice: (text) => page.showNotice(text)
        onNewPinRequested: newPin.open()
    }

    ZelvoText {
        visible: controller.mode === ParentalSectionController.NoProfile
        width: page.width - 48
        horizontalAlignment: Text.AlignLeft
        text: AppStringsX.tr("no_active_profile")
        textFormat: Text.PlainText
        color: ZelvoTheme.textPrimary
    }

    Rectangle {
        objectName: "parentalKidNote"
        visible: controller.mode === ParentalSectionController.Kid
        // A column places its items at the left whatever the direction: anchored, it flips.
        anchors.left: parent ? parent.left : undefined
        width: page.width - 48
        height: kidRow.implicitHeight + 32
        radius: 12
        color: ZelvoTheme.bgSecondary
        border.color: "#1DB954"
        Row {
            id: kidRow
            // Anchored, not placed: a right-to-left page mirrors anchors only.
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 16
            spacing: 12
            ZelvoIcon { name: "child_care"; color: "#1DB954"; size: 28 }
            ZelvoText {
                width: page.width - 120
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WordWrap
                text: AppStringsX.tr("parental_kid_blocked_full")
                textFormat: Text.PlainText
                color: ZelvoTheme.textPrimary
            }
        }
    }

    ZelvoText {
        visible: controller.mode === ParentalSectionController.GrownUp
        width: page.width - 48
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WordWrap
        text: controller.description
        textFormat: Text.PlainText
        color: ZelvoTheme.textSecondary
    }

    SettingsTile {
        objectName: "parentalUnlock"
        visible: controller.mode === ParentalSectionController.GrownUp
        wantsAutofocus: true
        icon: controller.unlocked ? "check_circle" : "lock"
        title: AppStringsX.tr(controller.unlocked ? "adult_content_unlocked" : "unlock_adult_content")
        subtitle: AppStringsX.tr(controller.unlocked ? "adult_unlocked_subtitle" : "adult_locked_subtitle")
        action: function() { controller.activateUnlock() }
    }

    SettingsDivider { visible: controller.mode === ParentalSectionController.GrownUp }

    SettingsTile {
        objectName: "parentalChangePin"
        visible: controller.mode === ParentalSectionController.GrownUp
        icon: "key"
        title: AppStringsX.tr("change_pin")
        subtitle: controller.changePinSubtitle
        action: function() { controller.activateChangePin() }
    }

    // The new PIN twice in one dialog: a typo in a single entry would lock adult content
    // behind a PIN nobody knows.
    Popup {
        id: newPin

        property string problem: ""
        property bool answered: false

        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 24
        closePolicy: Popup.CloseOnEscape
        PopupFocusReturn { popup: newPin }
        // Registered, so that Back closes the dialog, not the page under it.
        readonly property Navigator navigator: DetailMetrics.rootNavigator()
        QtObject {
            id: newPinDismisser
            function close() { newPin.close() }
        }

        function save() {
            newPin.problem = controller.pinProblem(first.text, second.text)
            if (newPin.problem !== "")
                return
            newPin.answered = true
            controller.answerNewPin(first.text)
            newPin.close()
        }

        onOpened: {
            if (navigator)
                navigator.addDialog(newPinDismisser)
            answered = false
            problem = ""
            first.text = ""
            second.text = ""
            first.forceActiveFocus()
        }
        onClosed: {
            if (navigator)
                navigator.removeDialog(newPinDismisser)
            if (!answered)
                controller.answerNewPin("")
            first.text = ""
            second.text = ""
        }

        background: Rectangle { color: ZelvoTheme.bgSecondary; radius: 12 }

        // The overlay lies outside the mirrored root, so the dialog mirrors on its own.
        contentItem: Column {
            spacing: 12
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true
            // A column places its items at the left whatever the direction: anchored, they flip.
            Text {
                anchors.left: parent.left
                text: AppStringsX.tr("change_pin")
                textFormat: Text.PlainText
                color: ZelvoTheme.textPrimary
                font.pixelSize: Math.round(20 * ZelvoTheme.textScale)
            }
            TextField {
                id: first
                anchors.left: parent.left
                objectName: "newPinFirst"
                font.family: ZelvoTheme.bodyLarge.family
                font.pixelSize: ZelvoTheme.bodyLarge.pixelSize
                width: 220
                placeholderText: AppStringsX.tr("new_pin")
                echoMode: TextInput.Password
                passwordCharacter: "•"
                maximumLength: 4
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                horizontalAlignment: TextInput.AlignHCenter
                KeyNavigation.down: second
                onAccepted: second.forceActiveFocus()
            }
            TextField {
                id: second
                anchors.left: parent.left
                objectName: "newPinSecond"
                font.family: ZelvoTheme.bodyLarge.family
                font.pixelSize: ZelvoTheme.bodyLarge.pixelSize
                width: 220
                placeholderText: AppStringsX.tr("repeat_new_pin")
                echoMode: TextInput.Password
                passwordCharacter: "•"
                maximumLength: 4
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                horizontalAlignment: TextInput.AlignHCenter
                onAccepted: newPin.save()
            }
            ZelvoText {
                anchors.left: parent.left
                visible: newPin.problem !== ""
                text: newPin.problem
                textFormat: Text.PlainText
                color: "#E53935"
            }
            Row {
                anchors.left: parent.left
                spacing: 12
                ZelvoDialogButton { label: AppStringsX.tr("cancel"); onTap: newPin.close() }
                ZelvoDialogButton { label: AppStringsX.tr("save"); onTap: newPin.save() }
            }
        }
    }
}
