pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The header pill that switches a tab between continue watching and recently watched; while
// `active` it leads back under the label of `backLabelKey`:
//
//     RecentlyWatchedButton {
//         active: tab.showingRecent
//         backLabelKey: "continue_watching"
//         downHandler: () => grid.focusFirst()
//         upHandler: () => tab.focusChips()
//         onTap: tab.showingRecent = !tab.showingRecent
//     }
Item {
    id: root

    property bool active: false
    property string backLabelKey: "continue_watching"
    // Shown 8 px after the pill (a header pill of the tab).
    property alias trailing: trailingSlot.data
    // () => bool: Down; the key goes on unless it answers true.
    property var downHandler: null
    // () => void: Up, which the pill always keeps.
    property var upHandler: null
    readonly property Item focusNode: pill

    signal tap()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    // Takes no focus itself.
    Keys.onDownPressed: (event) => event.accepted = root.downHandler !== null && root.downHandler() === true
    Keys.onUpPressed: (event) => { event.accepted = true; if (root.upHandler !== null) root.upHandler() }

    Row {
        id: row
        spacing: 8

        ZelvoFocusable {
            id: pill
            objectName: "recentlyWatchedPill"
            radius: 24
            scaleOnFocus: true
            width: pillContent.implicitWidth + 32
            height: 40
            onTap: root.tap()

            Rectangle {
                anchors.fill: parent
                radius: 24
                color: root.active ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
            }
            Row {
                id: pillContent
                anchors.centerIn: parent
                spacing: 8
                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.active ? "arrow_back" : "history"
                    size: 18
                    color: root.active ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary
                }
                ZelvoText {
                    objectName: "recentlyWatchedLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyMedium
                    color: root.active ? ZelvoTheme.onAccent : "white"
                    text: AppStringsX.tr(root.active ? root.backLabelKey : "recently_watched")
                }
            }
        }

        Item {
            id: trailingSlot
            objectName: "recentlyWatchedTrailing"
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
