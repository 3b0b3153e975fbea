pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A channel a friend shared, matched to one of the user's own: the channel as a TV set, its
// name, what was on when it was shared, Watch (which has the focus when the page opens) and the
// heart; the friend's name on a banner above. Pushed by openSharedChannelScreen.
FocusScope {
    id: page

    property Navigator navigator
    required property SharedChannelLaunch launch
    readonly property alias controller: controller

    focus: true
    LayoutMirroring.enabled: AppStringsX.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: ScreenTrace.shown("sharedChannel", controller.channelName)

    SharedChannelController {
        id: controller
        objectName: "sharedChannelController"
        launch: page.launch
        view: page
    }

    // One of the page's two pill buttons: filled with the accent colour when primary, else on
    // the third background colour.
    component ActionButton: ZelvoFocusable {
        id: button

        required property string icon
        required property string label
        property bool primary: false
        readonly property color ink: button.primary ? ZelvoTheme.onAccent : "white"

        radius: 24
        scaleOnFocus: false
        Accessible.role: Accessible.Button
        Accessible.name: button.label

        Rectangle {
            width: content.implicitWidth + 48
            height: content.implicitHeight + 28
            radius: 24
            color: button.primary ? ZelvoTheme.accent : ZelvoTheme.bgTertiary

            Row {
                id: content
                anchors.centerIn: parent
                spacing: 8

                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: button.icon
                    size: 20
                    color: button.ink
                }
                ZelvoText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.titleMedium
                    font.weight: Font.Bold
                    color: button.ink
                    text: button.label
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Column {
        id: column
        objectName: "sharedChannelColumn"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(560, page.width - 64))

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 260
            height: 162.5

            LiveTvTile {
                objectName: "sharedChannelTile"
                anchors.fill: parent
                channel: controller.tileChannel
            }
        }
        Item { width: 1; height: 24 }
        ZelvoText {
            objectName: "sharedChannelName"
            width: column.width
            textStyle: ZelvoTheme.displaySmall
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: controller.channelName
        }
        Item { width: 1; height: 8 }
        SharedProgrammeLine {
            objectName: "sharedProgrammeLine"
            width: column.width
            visible: controller.hasProgramme
            line: controller.line
        }
        ZelvoText {
            objectName: "sharedChannelLive"
            width: column.width
            visible: !controller.hasProgramme
            textStyle: ZelvoTheme.bodyLarge
            color: ZelvoTheme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            text: AppStringsX.tr("live_channel")
        }
        Item { width: 1; height: 32 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            ActionButton {
                id: watchButton
                objectName: "sharedChannelWatch"
                icon: "play_arrow"
                label: AppStringsX.tr("watch_now")
                primary: true
                // The page's first focus, taken as soon as the page is in its window.
                autofocus: true
                KeyNavigation.right: heartButton
                KeyNavigation.up: backButton
                onTap: controller.watch()
            }
            ActionButton {
                id: heartButton
                objectName: "sharedChannelFavourite"
                icon: controller.favourite ? "favorite" : "favorite_border"
                label: AppStringsX.tr("favourite")
                KeyNavigation.left: watchButton
                KeyNavigation.up: backButton
                onTap: controller.toggleFavourite()
            }
        }
    }

    SharedByBanner {
        objectName: "sharedChannelBanner"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        name: controller.sharedBy
    }

    ZelvoFocusable {
        id: backButton
        objectName: "sharedChannelBack"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 16
        radius: 21
        scaleOnFocus: false
        KeyNavigation.down: watchButton
        onTap: if (page.navigator) page.navigator.maybePop()
        Accessible.role: Accessible.Button
        Accessible.name: AppStringsX.tr("back")

        Rectangle {
            width: 42
            height: 42
            radius: 21
            color: Qt.rgba(ZelvoTheme.bgTertiary.r, ZelvoTheme.bgTertiary.g, ZelvoTheme.bgTertiary.b, 0.85)

            ZelvoIcon {
                anchors.centerIn: parent
                // Back points towards the reading start: right when mirrored.
                name: backButton.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                size: 22
                color: "white"
            }
        }
    }
}
