import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): made by the home screen's Loaders.
// The shares friends sent, in inbox order, behind a people icon; nothing without shares.
FocusScope {
    id: root

    required property real tileWidth
    required property real tileHeight
    readonly property bool hasContent: root.beltState.tiles.length > 0
    readonly property SharedWithMeBeltState beltState: state

    height: hasContent ? belt.implicitHeight + 16 : 0

    SharedWithMeBeltState {
        id: state
    }

    Belt {
        id: belt
        objectName: "sharedWithMeBelt"
        width: root.width
        visible: root.hasContent
        focus: root.hasContent
        keepsFocusOnReturn: true
        title: AppStringsX.tr("shared_with_me")
        leadingIcon: ZelvoIcon {
            name: "people"
            size: 16
            color: ZelvoTheme.accent
        }
        itemCount: root.beltState.tiles.length
        itemHeight: root.tileHeight
        itemSpacing: 12
        sideInset: 16
        viewAllLabel: AppStringsX.tr("view_all")
        itemBuilder: Component {
            SharedTile {
                required property int index
                width: root.tileWidth
                height: root.tileHeight
                share: root.beltState.tiles[index] ?? ({})
                onTap: root.beltState.open(index)
            }
        }
        onViewAll: root.beltState.viewAll()
    }
}
