pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The playback diagnostics switch; takes no space until revealed, on, or a report went.
// `revealTap` is for the row it sits under: each tap or OK press on that row counts.
SettingsSwitchTile {
    id: tile

    function revealTap() { diag.noteTap() }

    PlaybackDiagTileState { id: diag }

    objectName: "playbackDiagTile"
    visible: diag.shown
    onVisibleChanged: if (visible) ScreenTrace.shown("playbackDiagTile", diag.subtitle)
    height: visible ? implicitHeight : 0
    icon: "monitor_heart"
    title: diag.title
    subtitle: diag.subtitle
    checked: diag.on
    locked: diag.forced
    onToggled: on => diag.setOn(on)
}
