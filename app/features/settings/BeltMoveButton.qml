pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// An order arrow of the Home layout page. Disabled it is only the dimmed arrow: no focus stop,
// no tooltip, no action, so the D-pad passes over it.
ZelvoFocusable {
    id: button
    property string icon
    property bool enabledMove: true
    property string tooltip

    width: 44
    height: 44
    radius: 22
    enabled: enabledMove
    activeFocusOnTab: enabledMove
    showRing: enabledMove
    ToolTip.visible: enabledMove && hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 600

    ZelvoIcon {
        x: (button.width - size) / 2
        y: (button.height - size) / 2
        name: button.icon
        size: 24
        color: button.enabledMove ? "white" : ZelvoTheme.textTertiary
    }
}
