pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Keyboard control around an embedded YouTube player, whose own keys are off: Space and Media
// Play/Pause toggle, Enter too with `enterToggles`, Left and Right seek ten seconds with
// `arrowsSeek`. Other keys and every key-up pass on. Without `autofocus` the wrapper cannot take
// the focus itself and hears keys only while something inside it has it.
//
//     PcYoutubeKeys {
//         controller: trailer.player
//         autofocus: true; enterToggles: true; arrowsSeek: true
//         YoutubePlayer { anchors.fill: parent; controller: trailer.player }
//     }
FocusScope {
    id: root

    property QtObject controller
    property bool autofocus: false
    property bool enterToggles: false
    property bool arrowsSeek: false

    focus: autofocus
    activeFocusOnTab: autofocus
    Component.onCompleted: if (autofocus) forceActiveFocus()

    PcYoutubeKeysState {
        id: keys
        controller: root.controller
        enterToggles: root.enterToggles
        arrowsSeek: root.arrowsSeek
    }

    Keys.onPressed: event => { event.accepted = keys.keyPressed(event.key, event.isAutoRepeat) }
}
