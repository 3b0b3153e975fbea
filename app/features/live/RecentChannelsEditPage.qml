pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The edit page of Recently Watched: tick channels, then remove their history rows. The
// channels stay visible; favourites and recordings are untouched. Pushed on the navigator with
// itself as `navigator`.
FocusScope {
    id: page

    property Navigator navigator

    focus: true

    LiveRecentsEditState {
        id: editState
        onRemoved: text => snack.createObject(page, { text: text }).open()
    }

    Component {
        id: snack
        PlayerSnackBar {
            onClosed: destroy()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Row {
        id: appBar
        x: 16
        y: 12
        height: 48
        spacing: 12
        ZelvoFocusable {
            id: backButton
            objectName: "backButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            KeyNavigation.down: list.count > 0 ? list : removeButton
            onTap: if (page.navigator) page.navigator.maybePop()
            ZelvoIcon {
                anchors.centerIn: parent
                name: "arrow_back"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.tr("live_recents_manage")
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: editState.loading
        visible: editState.loading
    }

    ZelvoText {
        objectName: "recentsEmpty"
        anchors.centerIn: parent
        visible: editState.empty
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("live_recents_manage_empty")
    }

    Column {
        id: body
        visible: !editState.loading && !editState.empty
        anchors.top: appBar.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12

        ZelvoText {
            width: body.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("live_recents_manage_hint")
        }

        ListView {
            id: list
            objectName: "recentsList"
            width: body.width
            height: body.height - y - removeButton.height - body.spacing
            clip: true
            spacing: 4
            model: editState.rows
            focus: true
            keyNavigationEnabled: true
            Component.onCompleted: Qt.callLater(() => { if (list.count > 0) list.forceActiveFocus() })

            delegate: ZelvoFocusable {
                id: row
                required property int index
                required property var modelData

                objectName: "recentRow" + index
                width: ListView.view.width
                height: 48
                radius: 8
                focus: ListView.isCurrentItem
                KeyNavigation.down: index === list.count - 1 ? removeButton : null
                onTap: editState.toggle(row.modelData.identity)

                Rectangle {
                    width: row.width
                    height: row.height
                    radius: 8
                    color: row.modelData.ticked ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.2)
                                                : "transparent"
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        spacing: 12
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.ticked ? "check_box" : "check_box_outline_blank"
                            size: 24
                            color: row.modelData.ticked ? ZelvoTheme.accent : ZelvoTheme.textTertiary
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: row.width - 60
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                            textStyle: ZelvoTheme.bodyLarge
                            text: row.modelData.name
                        }
                    }
                }
            }
        }

        ZelvoFocusable {
            id: removeButton
            objectName: "removeSelected"
            width: body.width
            height: 48
            radius: 8
            KeyNavigation.up: list.count > 0 ? list : backButton
            onTap: editState.removeSelected()
            Rectangle {
                width: removeButton.width
                height: removeButton.height
                radius: 8
                color: editState.selectedCount > 0 ? "#E53935" : ZelvoTheme.bgTertiary
                ZelvoText {
                    anchors.centerIn: parent
                    textStyle: ZelvoTheme.titleMedium
                    color: "white"
                    text: editState.busy ? AppStringsX.tr("please_wait")
                                     : AppStringsX.tr("live_recents_remove_selected").replace("{n}", String(editState.selectedCount))
                }
            }
        }
    }
}
