pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A plain vertical list of its children with 16 px of room on every side, for simple
// scrolling pages. Focused pieces inside scroll themselves into view; the keys are left to the
// focus movement.
//
//     DpadScrollView { anchors.fill: parent; SettingRow {} SettingRow {} }
Flickable {
    id: view

    default property alias content: column.data

    contentWidth: width
    contentHeight: column.implicitHeight + 32
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        x: 16
        y: 16
        width: Math.max(0, view.width - 32)
    }
}
