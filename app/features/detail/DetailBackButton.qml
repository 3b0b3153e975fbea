pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The framed back arrow of the detail screens: closes the page unless it refuses (a PopGuard)
// or it is the first one.
ZelvoFocusable {
    id: root

    property Navigator navigator: DetailMetrics.rootNavigator()

    objectName: "detailBackButton"
    radius: 11
    showRing: false
    scaleOnFocus: false
    onTap: if (root.navigator) root.navigator.maybePop()

    Accessible.role: Accessible.Button
    Accessible.name: AppStringsX.tr("back")

    HubCardFrame {
        focused: root.focused
        radius: 11

        Item {
            width: 42
            height: 42

            Rectangle {
                x: 3
                y: 3
                width: 36
                height: 36
                radius: 8
                color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.55)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.3)

                ZelvoIcon {
                    objectName: "detailBackIcon"
                    anchors.centerIn: parent
                    // Back points towards the reading start: right when mirrored.
                    name: root.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                    size: 20
                    Accessible.ignored: true
                }
            }
        }
    }
}
