import QtQuick
import QtQuick.Controls
import ZelvoView

// The finished programmes of one live channel that its provider can replay, newest first under
// day headings. Pushed on the navigator with `channel` and the navigator itself.
FocusScope {
    id: page

    property Navigator navigator
    property var channel

    focus: true
    Component.onCompleted: ScreenTrace.shown("catchup")

    CatchupListModel {
        id: catchup
        channel: page.channel
        view: page
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Row {
        id: titleBar
        x: 16
        y: 12
        height: 56
        width: parent.width - 32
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
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 52
            ZelvoText {
                objectName: "catchupChannelName"
                width: parent.width
                textStyle: ZelvoTheme.displaySmall
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: catchup.channelName
            }
            ZelvoText {
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                text: AppStringsX.tr("catch_up_tv")
            }
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            running: catchup.status === "loading"
            visible: running
        }
        EmptyState {
            objectName: "catchupFailed"
            anchors.fill: parent
            visible: catchup.status === "failed"
            icon: "history"
            title: AppStringsX.tr("schedule_unavailable")
        }
        EmptyState {
            objectName: "catchupEmpty"
            anchors.fill: parent
            visible: catchup.status === "empty"
            icon: "history"
            title: AppStringsX.tr("catch_up_none_title")
            message: AppStringsX.tr("catch_up_none_body")
        }

        ListView {
            id: list
            objectName: "catchupList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            topMargin: 8
            bottomMargin: 56
            visible: catchup.status === "ready"
            clip: true
            focus: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            model: catchup
            spacing: 8
            highlightMoveDuration: 0
            section.property: "day"
            section.criteria: ViewSection.FullString
            section.delegate: ZelvoText {
                required property string section
                objectName: "catchupDayHeading"
                width: list.width
                topPadding: 16
                bottomPadding: 8
                font.pixelSize: Math.round(18 * ZelvoTheme.textScale)
                font.bold: true
                color: "white"
                textFormat: Text.PlainText
                // The section key is "<group>\n<label>", so groups that share a label stay apart.
                text: section.substring(section.indexOf("\n") + 1)
            }
            delegate: CatchupProgrammeRow {
                required property int index
                objectName: "catchupRow:" + index
                width: list.width
                focus: ListView.isCurrentItem
                onPlay: catchup.play(index)
            }
            onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0
        }
    }
}
