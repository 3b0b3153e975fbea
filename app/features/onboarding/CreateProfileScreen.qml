pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Personalises one existing profile: name, avatar, kid flag and PIN. `done` follows a save and
// a skip alike; the screen never creates, deletes or switches profiles.
FocusScope {
    id: screen

    property string profileId
    property string title

    signal done()

    readonly property CreateProfileController form: controller

    CreateProfileController {
        id: controller
        profileId: screen.profileId
        onSaved: screen.done()
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    // A row with a title, a subtitle and a switch drawn at its end.
    component SwitchRow: ZelvoFocusable {
        id: row
        required property string title
        required property string subtitle
        property bool checked: false
        signal toggled()

        width: parent ? parent.width : 0
        radius: 12
        opacity: enabled ? 1 : 0.5
        onTap: if (row.enabled) row.toggled()

        Item {
            width: row.width
            implicitHeight: texts.implicitHeight + 24

            Column {
                id: texts
                anchors { left: parent.left; leftMargin: 12; right: knob.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                ZelvoText { width: parent.width; text: row.title; textStyle: ZelvoTheme.titleMedium; wrapMode: Text.Wrap }
                ZelvoText { width: parent.width; text: row.subtitle; textStyle: ZelvoTheme.bodySmall; color: ZelvoTheme.textSecondary; wrapMode: Text.Wrap }
            }

            Rectangle {
                id: knob
                objectName: "switchTrack"
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: 48
                height: 28
                radius: 14
                color: row.checked ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
                Rectangle {
                    width: 22
                    height: 22
                    radius: 11
                    y: 3
                    x: row.checked ? parent.width - width - 3 : 3
                    color: "white"
                }
            }
        }
    }

    // One half of the letter / icon choice.
    component KindChip: ZelvoFocusable {
        id: chip
        required property string label
        required property bool selected
        radius: 20
        Rectangle {
            implicitWidth: chipText.implicitWidth + 32
            implicitHeight: chipText.implicitHeight + 16
            radius: 20
            color: chip.selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.25) : ZelvoTheme.bgSecondary
            border.width: chip.selected ? 1.5 : 0
            border.color: ZelvoTheme.accent
            ZelvoText {
                id: chipText
                anchors.centerIn: parent
                text: chip.label
                textStyle: ZelvoTheme.bodyMedium
                font.weight: chip.selected ? Font.Bold : Font.Normal
            }
        }
    }

    Item {
        id: bar
        objectName: "profileBar"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 72

        ZelvoText {
            objectName: "profileTitle"
            anchors { left: parent.left; leftMargin: 24; right: skipButton.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: screen.title
            textStyle: ZelvoTheme.titleLarge
            elide: Text.ElideRight
        }

        ZelvoDialogButton {
            id: skipButton
            objectName: "skipButton"
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            label: AppStringsX.tr("skip")
            enabled: !controller.saving
            opacity: enabled ? 1 : 0.5
            onPressed: if (!controller.saving) screen.done()
        }
    }

    Flickable {
        id: scroller
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: content.implicitHeight + 48

        Column {
            id: content
            width: Math.min(560, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            ProfileAvatar {
                objectName: "avatarPreview"
                anchors.horizontalCenter: parent.horizontalCenter
                token: controller.token
                size: 96
            }

            TvTextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                label: AppStringsX.tr("profile_name")
                hint: AppStringsX.tr("profile_name_hint")
                maxLength: controller.maxNameLength
                autofocus: true
                enabled: !controller.saving
                text: controller.name
                onEdited: (value) => controller.name = value
                onSubmitted: controller.save()
            }

            ZelvoText {
                text: AppStringsX.tr("avatar_style")
                textStyle: ZelvoTheme.titleMedium
            }

            Row {
                spacing: 12
                KindChip {
                    objectName: "letterChip"
                    label: AppStringsX.tr("avatar_letter")
                    selected: controller.avatarKind === CreateProfileController.Letter
                    onTap: controller.avatarKind = CreateProfileController.Letter
                }
                KindChip {
                    objectName: "iconChip"
                    label: AppStringsX.tr("avatar_icon")
                    selected: controller.avatarKind === CreateProfileController.Icon
                    onTap: controller.avatarKind = CreateProfileController.Icon
                }
            }

            Flow {
                objectName: "iconPicker"
                width: parent.width
                spacing: 10
                visible: controller.avatarKind === CreateProfileController.Icon

                Repeater {
                    model: ProfileAvatarStyle.iconKeys
                    delegate: ZelvoFocusable {
                        id: iconButton
                        required property string modelData
                        objectName: "icon_" + modelData
                        radius: 26
                        onTap: controller.iconKey = iconButton.modelData
                        Rectangle {
                            width: 52
                            height: 52
                            radius: 26
                            color: ZelvoTheme.bgSecondary
                            border.width: controller.iconKey === iconButton.modelData ? 3 : 0
                            border.color: ZelvoTheme.accent
                            ZelvoIcon {
                                anchors.centerIn: parent
                                name: ProfileAvatarStyle.materialIconOf(iconButton.modelData)
                                size: 26
                            }
                        }
                    }
                }
            }

            Flow {
                objectName: "colourPicker"
                width: parent.width
                spacing: 10

                Repeater {
                    model: ProfileAvatarStyle.colours
                    delegate: ZelvoFocusable {
                        id: swatch
                        required property color modelData
                        required property int index
                        objectName: "swatch_" + index
                        readonly property bool chosen: controller.colourIndex === index
                        radius: 22
                        onTap: controller.colourIndex = swatch.index
                        Rectangle {
                            width: 44
                            height: 44
                            radius: 22
                            color: swatch.modelData
                            border.width: swatch.chosen ? 3 : 0
                            border.color: "white"
                        }
                    }
                }
            }

            SwitchRow {
                objectName: "kidSwitch"
                title: AppStringsX.tr("kid_profile_title")
                subtitle: AppStringsX.tr("kid_profile_subtitle")
                checked: controller.kid
                enabled: !controller.saving
                onToggled: controller.kid = !controller.kid
            }

            SwitchRow {
                objectName: "pinSwitch"
                title: AppStringsX.tr("lock_with_pin")
                subtitle: AppStringsX.tr("pin_subtitle")
                checked: controller.lockWithPin
                enabled: !controller.saving
                onToggled: controller.lockWithPin = !controller.lockWithPin
            }

            TvTextField {
                objectName: "pinField"
                width: parent.width
                visible: controller.lockWithPin
                label: AppStringsX.tr("pin_label")
                obscure: true
                keyboardType: "number"
                maxLength: 4
                enabled: !controller.saving
                text: controller.pin
                onEdited: (value) => controller.pin = value
                onSubmitted: controller.save()
            }

            ZelvoText {
                objectName: "profileMessage"
                width: parent.width
                visible: controller.message !== ""
                text: controller.message
                color: ZelvoTheme.dark.error
                wrapMode: Text.Wrap
            }

            ZelvoFocusable {
                id: saveButton
                objectName: "saveButton"
                width: parent.width
                radius: 24
                enabled: !controller.saving
                onTap: controller.save()

                Rectangle {
                    width: saveButton.width
                    implicitHeight: 48
                    radius: 24
                    color: ZelvoTheme.accent
                    opacity: saveButton.enabled ? 1 : 0.7

                    ZelvoText {
                        objectName: "saveLabel"
                        anchors.centerIn: parent
                        visible: !controller.saving
                        text: AppStringsX.tr("save")
                        textStyle: ZelvoTheme.titleMedium
                        color: ZelvoTheme.onAccent
                    }
                    BusyIndicator {
                        objectName: "saveSpinner"
                        anchors.centerIn: parent
                        visible: controller.saving
                        running: visible
                        width: 28
                        height: 28
                    }
                }
            }
        }
    }
}
