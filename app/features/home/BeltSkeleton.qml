pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What a home belt shows while its data loads: its title over five still boxes of the belt's
// own item size, so the list does not jump when the posters arrive.
//
//     BeltSkeleton { title: AppStringsX.tr("movies"); rowHeight: beltHeight - 50; itemWidth: posterWidth }
Column {
    id: skeleton

    required property string title
    required property real rowHeight
    required property real itemWidth

    objectName: "beltSkeleton"
    bottomPadding: 16

    BeltTitle {
        x: 16
        width: Math.max(0, skeleton.width - 32)
        height: implicitHeight + 8
        verticalAlignment: Text.AlignTop
        text: skeleton.title
    }
    Item {
        // Clipped rather than a view: the boxes never scroll, and five of them may be wider
        // than a narrow window.
        width: skeleton.width
        height: skeleton.rowHeight
        clip: true

        Row {
            x: 16
            spacing: 12
            Repeater {
                model: 5
                Rectangle {
                    objectName: "skeletonBox"
                    width: skeleton.itemWidth
                    height: skeleton.rowHeight
                    radius: 8
                    color: ZelvoTheme.bgSecondary
                }
            }
        }
    }
}
