pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Edit Continue Watching: every entry with a tick box, and one button that removes the ticked
// ones here and on the other devices. Pushed from the belt's Edit tile; Back, or the app bar's
// arrow, closes it. The first row has the focus when it opens; Down from the last row reaches
// the button, Up from the first the arrow.
FocusScope {
    id: page

    property Navigator navigator
    readonly property ContinueManageController manage: controller
    readonly property ListView list: rows

    objectName: "continueManageScreen"
    focus: true
    Component.onCompleted: ScreenTrace.shown("continueManage")

    ContinueManageController {
        id: controller
        onRowsChanged: ScreenTrace.shown("continueManageRows", String(controller.rows.length))
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Item {
        id: appBar
        width: page.width
        height: 56

        ZelvoFocusable {
            id: back
            objectName: "continueManageBack"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            KeyNavigation.down: controller.phase === ContinueManageController.List ? rows : null
            onTap: if (page.navigator) page.navigator.maybePop()
            ZelvoIcon {
                anchors.centerIn: parent
                name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            objectName: "continueManageTitle"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displaySmall
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            text: AppStringsX.tr("continue_manage")
        }
    }

    Item {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "continueManageLoading"
            anchors.centerIn: parent
            visible: controller.phase === ContinueManageController.Loading
            running: visible
        }

        ZelvoText {
            objectName: "continueManageEmpty"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            visible: controller.phase === ContinueManageController.Empty
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyLarge
            color: ZelvoTheme.textTertiary
            text: AppStringsX.tr("continue_manage_empty")
        }

        ZelvoText {
            id: hint
            objectName: "continueManageHint"
            x: 16
            y: 8
            width: parent.width - 32
            visible: controller.phase === ContinueManageController.List
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("continue_manage_hint")
        }

        ListView {
            id: rows
            objectName: "continueManageRows"
            x: 16
            width: parent.width - 32
            anchors.top: hint.bottom
            anchors.topMargin: 12
            anchors.bottom: removeButton.top
            anchors.bottomMargin: 12
            visible: controller.phase === ContinueManageController.List
            focus: visible
            clip: true
            spacing: 8
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            model: controller.rows
            // Past the last row the button; above the first the app bar's arrow.
            Keys.onDownPressed: (event) => {
                if (currentIndex < count - 1) {
                    incrementCurrentIndex()
                } else {
                    removeButton.forceActiveFocus()
                }
            }
            Keys.onUpPressed: (event) => {
                if (currentIndex > 0) {
                    decrementCurrentIndex()
                } else {
                    back.forceActiveFocus()
                }
            }

            delegate: ZelvoFocusable {
                id: row

                required property int index
                required property var modelData
                readonly property bool ticked: modelData.selected === true

                objectName: "continueManageRow" + index
                width: ListView.view ? ListView.view.width : 0
                height: 64
                radius: 8
                focus: ListView.isCurrentItem
                showRing: true
                scaleOnFocus: false
                onTap: controller.toggle(row.index)

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: row.ticked ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.2)
                                      : "transparent"
                }

                ZelvoIcon {
                    id: box
                    objectName: "continueManageTick"
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.ticked ? "check_box" : "check_box_outline_blank"
                    size: 24
                    color: row.ticked ? ZelvoTheme.accent : ZelvoTheme.textTertiary
                }

                Column {
                    anchors.left: box.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    ZelvoText {
                        objectName: "continueManageRowTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.titleMedium
                        wrapMode: Text.NoWrap
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: row.modelData.title ?? ""
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        visible: subtitleLine.text !== "" || deviceLine.text !== ""

                        ZelvoText {
                            id: subtitleLine
                            width: Math.min(implicitWidth, parent.width)
                            visible: text !== ""
                            textFormat: Text.PlainText
                            textStyle: ZelvoTheme.bodySmall
                            color: ZelvoTheme.textTertiary
                            wrapMode: Text.NoWrap
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            text: row.modelData.subtitle ?? ""
                        }
                        ZelvoText {
                            id: deviceLine
                            objectName: "continueManageRowDevice"
                            width: Math.min(implicitWidth, Math.max(0, parent.width - (subtitleLine.visible ? subtitleLine.width + 8 : 0)))
                            visible: text !== ""
                            textFormat: Text.PlainText
                            textStyle: ZelvoTheme.bodySmall
                            color: ZelvoTheme.textTertiary
                            wrapMode: Text.NoWrap
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            text: (row.modelData.device ?? "") !== "" ? "· " + row.modelData.device : ""
                        }
                    }
                }
            }
        }

        ZelvoFocusable {
            id: removeButton
            objectName: "continueRemoveSelected"
            x: 16
            width: parent.width - 32
            height: 48
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            visible: controller.phase === ContinueManageController.List
            radius: 24
            showRing: true
            scaleOnFocus: false
            KeyNavigation.up: rows
            onTap: controller.removeSelected()

            Rectangle {
                anchors.fill: parent
                radius: 24
                color: controller.selectedCount > 0 ? "#E53935" : ZelvoTheme.bgTertiary
            }
            ZelvoText {
                objectName: "continueRemoveSelectedLabel"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 24)
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                font.weight: Font.Bold
                color: "white"
                text: controller.removeLabel
            }
        }
    }
}
