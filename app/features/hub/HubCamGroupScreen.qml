import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): its cells are made by a GridView.
// Every live camera of one city: a header with the back button, the city's name and the
// number of cameras over a grid of cam cards (cells at most 200 px wide, 44:37). Pushed by
// pushHubCamGroupScreen with "title" and "cams".
FocusScope {
    id: page

    property Navigator navigator
    property string title
    property var cams: []
    readonly property HubCamGroupController controller: pageState
    readonly property GridView grid: cells

    objectName: "hubCamGroupScreen"
    focus: true
    Component.onCompleted: ScreenTrace.shown("hubCamGroup", page.title)
    Keys.onUpPressed: back.forceActiveFocus()
    Keys.onDownPressed: cells.forceActiveFocus()

    HubCamGroupController {
        id: pageState
        cams: page.cams
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Item {
        id: header
        width: page.width
        height: 40 + 16 + 12

        HubBackButton {
            id: back
            objectName: "hubCamGroupBack"
            x: 24
            y: 16
            focus: true
            onTap: if (page.navigator) page.navigator.maybePop()
        }
        ZelvoText {
            id: titleText
            objectName: "hubCamGroupTitle"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.verticalCenter: back.verticalCenter
            width: Math.min(implicitWidth, page.width - back.width - 48 - 24 - countText.implicitWidth - 12)
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
            text: page.title
        }
        ZelvoText {
            id: countText
            objectName: "hubCamGroupCount"
            anchors.left: titleText.right
            anchors.leftMargin: 12
            anchors.verticalCenter: back.verticalCenter
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            text: String(page.cams.length)
        }
    }

    HubCellGrid {
        id: cells
        objectName: "hubCamGroupGrid"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        spanWidth: Math.max(0, page.width - 48)
        model: page.cams.length
        delegate: FocusScope {
            id: cell
            required property int index
            objectName: "hubCamGroupCell" + index
            width: cells.tileWidth
            height: cells.tileHeight
            HubVideoCard {
                anchors.fill: parent
                focus: true
                live: true
                card: page.cams[cell.index] ?? ({})
                onTap: pageState.play(cell.index)
            }
        }
    }
}
