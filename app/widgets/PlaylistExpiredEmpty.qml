pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A catalogue's place while the active playlist cannot be used: why, a recheck, and, when the
// provider does not answer and other playlists exist, a switch to another playlist. The texts
// and the recheck are PlaylistExpiredEmptyState's.
//
//     PlaylistExpiredEmpty { anchors.fill: parent }
EmptyState {
    id: root

    // Off when the screen gives the recheck button the focus itself.
    property bool focusRecheck: true
    readonly property PlaylistExpiredEmptyState problem: problemState
    readonly property Item recheckButton: recheck

    icon: "report_gmailerrorred"
    title: problemState.title
    message: problemState.message
    action: actions

    PlaylistExpiredEmptyState {
        id: problemState
        view: root
    }

    Flow {
        id: actions
        objectName: "playlistProblemActions"
        width: Math.min(implicitWidthOfButtons, Math.max(0, root.width - 64))
        readonly property real implicitWidthOfButtons: recheck.implicitWidth
                                                        + (switcher.visible ? 12 + switcher.implicitWidth : 0)
        spacing: 12

        ProblemButton {
            id: recheck
            objectName: "playlistRecheck"
            icon: "refresh"
            busy: problemState.checking
            label: AppStringsX.tr(problemState.checking ? "playlist_expired_checking" : "playlist_expired_recheck")
            autofocus: root.focusRecheck
            onTap: problemState.recheck()
        }
        ProblemButton {
            id: switcher
            objectName: "playlistSwitch"
            visible: problemState.canSwitch
            icon: "swap_horiz"
            // Shown in English in every language.
            label: "Switch playlist"
            onTap: problemState.switchPlaylist()
        }
    }

    // A pill with an icon (or a spinner while busy) and a label.
    component ProblemButton: ZelvoFocusable {
        id: button

        required property string icon
        required property string label
        property bool busy: false

        radius: 24
        showRing: true
        scaleOnFocus: false
        implicitWidth: content.implicitWidth + 48
        implicitHeight: content.implicitHeight + 24
        width: implicitWidth
        height: implicitHeight

        Rectangle {
            anchors.fill: parent
            radius: 24
            color: ZelvoTheme.bgSecondary
            border.width: 1
            border.color: ZelvoTheme.bgTertiary
        }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            Item {
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                ZelvoIcon {
                    anchors.centerIn: parent
                    visible: !button.busy
                    name: button.icon
                    size: 20
                    color: "white"
                }
                ProblemSpinner {
                    anchors.centerIn: parent
                    visible: button.busy
                }
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.bodyMedium
                font.weight: 600
                color: "white"
                text: button.label
            }
        }
    }

    // 16 × 16, a stroke of 2.
    component ProblemSpinner: Item {
        id: spinner
        width: 16
        height: 16
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.25)
        }
        Rectangle {
            width: 4
            height: 4
            radius: 2
            x: 6
            y: 0
            color: "white"
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
