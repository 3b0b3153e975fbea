pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A focus group around the hero: directional moves look inside it first, and it is no stop
// of its own. It takes its child's height.
//
//     DetailHeroReveal { width: parent.width; DetailHero { width: parent.width } }
FocusScope {
    id: root

    objectName: "heroReveal"
    activeFocusOnTab: false
    implicitHeight: childrenRect.height
}
