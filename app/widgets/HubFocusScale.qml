pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Zooms the poster card inside it to 1.04 while the focus is in there and keys drive the
// focus (FocusHighlight.traditional); back to 1 for the mouse. It never takes the focus itself
// and is no stop of its own.
//
//     HubFocusScale { PosterCard { width: HubSizes.posterWidth } }
Item {
    id: root

    default property alias content: holder.data
    readonly property bool focusInside: {
        for (let at = Window.activeFocusItem; at; at = at.parent)
            if (at === root)
                return true
        return false
    }

    implicitWidth: holder.childrenRect.x + holder.childrenRect.width
    implicitHeight: holder.childrenRect.y + holder.childrenRect.height
    scale: focusInside && FocusHighlight.traditional ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    Item {
        id: holder
        anchors.fill: parent
    }
}
