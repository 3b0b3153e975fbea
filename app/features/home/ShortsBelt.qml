import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Belt makes its cells from a component of this file.
// The home's trending shorts: one card per clip of the maker's feed, each `cardWidth` wide,
// opening the shorts player at its clip. Takes no height and no focus while the feed is
// loading, failed or empty.
FocusScope {
    id: root

    required property real cardWidth
    readonly property bool hasContent: shorts.cards.length > 0
    readonly property ShortsBeltController beltState: shorts

    objectName: "shortsBelt"
    height: hasContent ? belt.implicitHeight : 0
    activeFocusOnTab: hasContent

    ShortsBeltController {
        id: shorts
    }

    Belt {
        id: belt
        objectName: "shortsBeltRow"
        width: root.width
        visible: root.hasContent
        focus: root.hasContent
        keepsFocusOnReturn: true
        title: AppStringsX.tr("trending_shorts")
        itemCount: shorts.cards.length
        itemHeight: root.cardWidth * 16 / 9 + 6 + 34
        itemSpacing: 12
        sideInset: 16
        itemBuilder: Component {
            ShortCard {
                required property int index
                objectName: "shortCard" + index
                width: root.cardWidth
                card: shorts.cards[index] ?? ({})
                onTap: shorts.open(index)
            }
        }
    }
}
