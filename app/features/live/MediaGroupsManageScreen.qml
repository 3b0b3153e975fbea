pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One kind's media groups: the explanation, a create pill (focused on open), then the groups
// or an empty state. Pushed on the navigator with itself as `navigator` and the kind.
FocusScope {
    id: page

    property Navigator navigator
    property string kind: "channel"
    readonly property alias createButton: createButton

    focus: true
    Component.onCompleted: ScreenTrace.shown("mediaGroups")

    MediaGroupsManageState {
        id: groupsState
        kind: page.kind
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
            event.accepted = DpadFocus.moveFocusDirectionally(page.Window.window, moves[event.key])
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
            onTap: if (page.navigator) page.navigator.maybePop()
            ZelvoIcon {
                anchors.centerIn: parent
                name: "arrow_back"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            objectName: "groupsTitle"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.tr(groupsState.titleKey)
        }
    }

    DpadScrollView {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr(groupsState.howKey)
        }
        Item { width: 1; height: 16 }
        ZelvoFocusable {
            id: createButton
            objectName: "createGroup"
            radius: 24
            Component.onCompleted: Qt.callLater(() => createButton.forceActiveFocus())
            onTap: groupsState.create()
            Rectangle {
                implicitWidth: createRow.implicitWidth + 40
                implicitHeight: 48
                radius: 24
                color: ZelvoTheme.accent
                Row {
                    id: createRow
                    anchors.centerIn: parent
                    spacing: 8
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "add"
                        size: 22
                        color: ZelvoTheme.onAccent
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.titleMedium
                        color: ZelvoTheme.onAccent
                        text: AppStringsX.tr(groupsState.createKey)
                    }
                }
            }
        }
        Item { width: 1; height: 16 }

        EmptyState {
            objectName: "groupsEmpty"
            width: parent.width
            height: implicitHeight
            visible: groupsState.groups.length === 0
            icon: "star_border"
            title: AppStringsX.tr("no_groups_yet")
            message: AppStringsX.tr("groups_hint")
        }

        Column {
            width: parent.width
            spacing: 8
            Repeater {
                model: groupsState.groups
                delegate: GroupTile {
                    required property int index
                    required property var modelData
                    objectName: "groupTile" + index
                    width: parent ? parent.width : 0
                    groupName: modelData.name
                    count: modelData.count
                    onOpen: groupsState.open(modelData.id)
                    onRename: groupsState.rename(modelData.id)
                    onRemove: groupsState.remove(modelData.id)
                }
            }
        }
    }
}
