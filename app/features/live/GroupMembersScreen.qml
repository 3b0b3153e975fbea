pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// One group's members, numbered; activating a row asks before it leaves the group. Pushed on
// the navigator with itself as `navigator`, the group's id, name and kind.
FocusScope {
    id: page

    property Navigator navigator
    required property string groupId
    required property string groupName
    property string kind: "channel"

    focus: true
    Component.onCompleted: ScreenTrace.shown("groupMembers")

    GroupMembersState {
        id: membersState
        groupId: page.groupId
        groupName: page.groupName
        kind: page.kind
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
            KeyNavigation.down: list
            onTap: if (page.navigator) page.navigator.maybePop()
            ZelvoIcon {
                anchors.centerIn: parent
                name: "arrow_back"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            objectName: "membersTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: page.width - 100
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: page.groupName
        }
    }

    BusyIndicator {
        objectName: "membersLoading"
        anchors.centerIn: parent
        running: membersState.loading
        visible: membersState.loading
    }

    ZelvoText {
        objectName: "membersEmpty"
        anchors.centerIn: parent
        visible: !membersState.loading && list.count === 0
        textStyle: ZelvoTheme.bodyLarge
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("group_empty")
    }

    ListView {
        id: list
        objectName: "membersList"
        anchors.top: appBar.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: !membersState.loading
        clip: true
        spacing: 8
        model: membersState.rows
        focus: true
        keyNavigationEnabled: true
        // The first row takes the focus once the members are there; a row the user moved to
        // since keeps it.
        property bool seated: false
        onCountChanged: seat()
        Component.onCompleted: seat()
        function seat() {
            if (seated || count === 0)
                return
            seated = true
            if (!activeFocus) {
                currentIndex = 0
                forceActiveFocus()
            }
        }
        Keys.priority: Keys.AfterItem
        Keys.onUpPressed: (event) => { if (currentIndex <= 0) backButton.forceActiveFocus() }

        delegate: GroupMemberRow {
            id: memberRow
            required property int index
            required property string key

            objectName: "memberRow" + index
            width: ListView.view.width
            focus: ListView.isCurrentItem
            number: index + 1
            onRemoveRequested: membersState.remove(memberRow.index)
        }
    }
}
