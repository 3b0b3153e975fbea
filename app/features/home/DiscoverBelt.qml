pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The discover belt: one picture card per free vertical, as many columns as fill the width it
// is given (its parent's, unless the frame sets one). It takes no room and no focus when no
// card is left; the focus moves straight between its cards and the rows around it.
//
//     DiscoverBelt { width: list.width }
FocusScope {
    id: root

    readonly property bool hasContent: discover.hasContent
    readonly property DiscoverBeltController controller: discover

    objectName: "discoverBelt"
    width: parent ? parent.width : 0
    height: root.hasContent ? belt.implicitHeight : 0
    visible: root.hasContent
    activeFocusOnTab: false

    DiscoverBeltController {
        id: discover
        view: root
        width: root.width
    }

    Belt {
        id: belt
        width: root.width
        // The row's focus goes on into the belt, which hands it to its first card.
        focus: root.hasContent
        itemCount: discover.cards.length
        itemHeight: discover.cardHeight
        itemSpacing: discover.gap
        sideInset: discover.sidePadding
        itemBuilder: Component {
            DiscoverCard {
                required property int index
                card: discover.cards[index] ?? ({})
                controller: discover
                width: discover.cardWidth
            }
        }
    }

    // Decoded once for the Live tab, so its category pictures show at once there.
    Repeater {
        model: discover.warmUpPictures
        Image {
            required property string modelData
            visible: false
            asynchronous: true
            sourceSize.width: 960
            source: modelData
        }
    }
}
