pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The device-name prompt, made by promptDeviceName: Save hands the field's text, exactly as
// typed, to `prompt`, whose notice shows while `page` is still there. Cancel and Back leave
// everything as it was. It goes once closed and answered.
Popup {
    id: dialog

    required property DeviceNamePrompt prompt
    property Item page
    readonly property Navigator navigator: DetailMetrics.rootNavigator()
    property bool sent: false

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 48)
    padding: 24

    QtObject {
        id: dismisser
        function close() { dialog.close() }
    }
    PopupFocusReturn { popup: dialog }

    onOpened: {
        field.text = dialog.prompt.name
        if (navigator)
            navigator.addDialog(dismisser)
        save.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!sent)
            dialog.destroy()
    }

    Connections {
        target: dialog.prompt
        function onNotice(key) {
            if (dialog.page)
                snack.createObject(dialog.page, { text: AppStringsX.tr(key) }).open()
            dialog.destroy()
        }
    }

    Component {
        id: snack
        PlayerSnackBar {
            onClosed: destroy()
        }
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    // The overlay lies outside the mirrored root, so the dialog mirrors on its own.
    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            // Stated, so that the mirroring flips it (the English fallbacks would keep to the
            // left).
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.trDevice("name_this_device")
        }
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            horizontalAlignment: Text.AlignLeft
            text: AppStringsX.tr("name_this_device_help")
        }
        TvTextField {
            id: field
            objectName: "deviceNameField"
            width: parent.width
            label: AppStringsX.trDevice("name_this_device")
            hint: AppStringsX.trDevice("name_this_device_hint")
            maxLength: 60
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ZelvoDialogButton {
                id: cancel
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: save
                onPressed: dialog.close()
            }
            ZelvoDialogButton {
                id: save
                objectName: "saveButton"
                label: AppStringsX.tr("save")
                KeyNavigation.left: cancel
                onPressed: {
                    const typed = field.text
                    dialog.sent = true
                    dialog.close()
                    dialog.prompt.save(typed)
                }
            }
        }
    }
}
