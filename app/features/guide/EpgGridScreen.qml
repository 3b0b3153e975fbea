import QtQuick
import ZelvoView

// The time-by-channel programme guide: a logo column, a time header and one row of programme
// blocks per channel over the eight hours from the current half hour. No bar of its own; hosts
// put it under theirs. Keys it does not use (Up on the first row, Left at the window's start,
// Down on the last row) pass on to the parent.
FocusScope {
    id: grid

    // "" = all channels of the active playlist.
    property string categoryId: ""
    // When set, a list of channels shown exactly as given.
    property var channels: undefined
    property string initialStreamId: ""
    property bool autofocus: false
    // True: watching a channel emits playRequested instead of opening the player.
    property bool handsPlayBack: false

    signal playRequested(var playable)
}
