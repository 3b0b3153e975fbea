pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The recordings as a page of their own, under a top bar titled "Recordings". Pushed on the
// navigator with itself as `navigator`.
FocusScope {
    id: page

    property Navigator navigator
    readonly property RecordingsScreen screen: recordings

    focus: true

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Item {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        ZelvoFocusable {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            Keys.onDownPressed: event => { event.accepted = recordings.focusFirst() }
            onTap: if (page.navigator) page.navigator.maybePop()
            ZelvoIcon {
                anchors.centerIn: parent
                name: "arrow_back"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            objectName: "pageTitle"
            horizontalAlignment: Text.AlignLeft
            anchors.left: backButton.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.tr("recordings")
        }
    }

    RecordingsScreen {
        id: recordings
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        onLeaveUp: backButton.forceActiveFocus()
    }
}
