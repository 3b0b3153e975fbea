pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The films of the catalogue now in cinemas. Nothing is known to be in cinemas yet, so the
// belt takes neither room nor focus.
FocusScope {
    property real posterWidth
    property real beltHeight
    readonly property bool hasContent: false

    objectName: "cinemaBelt"
    implicitHeight: 0
    activeFocusOnTab: false
}
