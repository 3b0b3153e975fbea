pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A small text button for a rail's header, with an icon that spins while the action is busy:
//
//     Belt { trailing: BeltTextAction { label: AppStringsX.tr("suggest_something_else"); busy: picking; onTap: pick() } }
//
// A press while busy does nothing. When busy ends, the icon finishes its turn and stops
// upright.
Item {
    id: action

    property string icon: "refresh"
    property string label
    property string busyLabel
    property bool busy: false
    // The focusable pill, for callers that move the focus to the action.
    readonly property Item node: pill

    signal tap()

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight
    width: implicitWidth
    height: implicitHeight

    BeltTextActionState {
        id: actionState
        busy: action.busy
        node: pill
        onTap: action.tap()
    }

    ZelvoFocusable {
        id: pill
        objectName: "beltTextAction"
        radius: 24
        onTap: actionState.press()

        Rectangle {
            id: face
            implicitWidth: content.implicitWidth + 24
            implicitHeight: content.implicitHeight + 12
            width: implicitWidth
            height: implicitHeight
            radius: 24
            color: ZelvoTheme.bgSecondary
            border.width: 1
            border.color: ZelvoTheme.bgTertiary

            Row {
                id: content
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                ZelvoIcon {
                    id: spinner
                    objectName: "beltTextActionIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: action.icon
                    size: 16
                    color: ZelvoTheme.accent
                }
                ZelvoText {
                    objectName: "beltTextActionLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.accent
                    text: action.busy ? action.busyLabel : action.label
                }
            }
        }
    }

    // One turn per 900 ms while busy; a stop lets the turn run out, then the icon rests upright.
    NumberAnimation {
        id: spin
        target: spinner
        property: "rotation"
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: action.busy
        alwaysRunToEnd: true
        onStopped: if (!action.busy) spinner.rotation = 0
    }
}
