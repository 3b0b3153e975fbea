pragma ComponentBehavior: Bound
import QtQuick

// Names the friend who shared the title shown beneath. Shares are not received yet, so it
// shows nothing.
Item {
    property string name
    visible: false
    width: 0
    height: 0
}
