import QtQuick
import ZelvoView

// The top bar's button while something is cast: no room at all until a receiver is announced,
// then the cast-connected icon in the accent colour; pressing it opens the cast sheet.
Item {
    id: root
    objectName: "castNavButton"

    // Tests hand in their own; the shell's is bound to its engine's container.
    property CastNavState nav: CastNavState {}

    width: root.nav.connected ? button.width : 0
    height: root.nav.connected ? button.height : 0
    visible: root.nav.connected
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined

    Connections {
        target: root.nav
        function onChanged() {
            if (root.nav.connected)
                ScreenTrace.shown("castNav", root.nav.tip)
        }
    }

    NavIconButton {
        id: button
        objectName: "castNavIcon"
        icon: "cast_connected"
        tip: root.nav.tip
        iconColor: ZelvoTheme.accent
        onTap: root.nav.openSheet(root)
    }
}
