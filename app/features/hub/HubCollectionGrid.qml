import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): its cells are made by a Repeater and a ListView.
// One block of the category screen: a collection's first videos or a city's live cameras,
// under a header with the collection's logo or the pictures' credit, the title, and a
// "View all <n>" pill when there are more than it shows. Cameras, and videos on a window at
// least 800 px wide, lie in rows of `columns` cards 150 px high; narrower, videos run in one
// row that scrolls sideways.
Column {
    id: root

    // A map of HubCategoryController's collections or camRails.
    property var block: ({})
    property bool live: false
    property real windowWidth: width
    property int columns: 5

    readonly property var cards: block.cards ?? []
    readonly property bool inRows: live || windowWidth >= 800
    readonly property real cellWidth: Math.max(0, (width - 12 * (columns - 1)) / Math.max(1, columns))

    signal play(int index)
    signal viewAll()

    spacing: 12

    Item {
        id: header
        width: root.width
        height: Math.max(26, titleText.implicitHeight, pill.visible ? pill.height : 0)

        ArtworkBase {
            id: logo
            objectName: "hubCollectionLogo"
            // Loads while unseen; a logo that fails takes no room.
            visible: url !== ""
            width: pictureShown ? 26 : 0
            opacity: pictureShown ? 1 : 0
            height: 26
            // Anchored, not placed, so that a mirrored layout moves it to the other side.
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            url: root.live ? "" : String(root.block.logo ?? "")
            fallbackIcon: ""
            decodeWidth: 96
        }
        ZelvoText {
            id: titleText
            objectName: "hubBlockTitle"
            anchors.left: logo.right
            anchors.leftMargin: logo.width > 0 ? 8 : 0
            anchors.right: credit.left
            anchors.rightMargin: credit.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
            text: String(root.live ? (root.block.name ?? "") : (root.block.title ?? ""))
        }
        ZelvoText {
            id: credit
            objectName: "hubBlockCredit"
            visible: root.live && text !== ""
            width: visible ? Math.min(implicitWidth, root.width * 0.4) : 0
            anchors.right: pill.left
            anchors.rightMargin: pill.visible ? 12 : 0
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            maximumLineCount: 1
            elide: Text.ElideRight
            text: root.live ? String(root.block.credit ?? "") : ""
        }
        ZelvoFocusable {
            id: pill
            objectName: "hubViewAll"
            visible: root.block.viewAll === true
            width: visible ? pillRow.implicitWidth + 24 : 0
            height: 34
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            radius: 17
            onTap: root.viewAll()

            Rectangle {
                width: pill.width
                height: pill.height
                radius: 17
                color: ZelvoTheme.bgSecondary
            }
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 4
                ZelvoText {
                    objectName: "hubViewAllLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyMedium
                    color: "white"
                    text: String(root.block.viewAllLabel ?? "")
                }
                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                    size: 20
                    color: "white"
                }
            }
        }
    }

    Grid {
        id: rows
        objectName: "hubBlockRows"
        visible: root.inRows
        width: root.width
        columns: Math.max(1, root.columns)
        rowSpacing: 12
        columnSpacing: 12

        Repeater {
            model: root.inRows ? root.cards.length : 0
            HubVideoCard {
                required property int index
                objectName: (root.live ? "hubCamCard" : "hubVideoCard") + index
                width: root.cellWidth
                height: 150
                card: root.cards[index] ?? ({})
                live: root.live
                onTap: root.play(index)
            }
        }
    }

    ListView {
        id: strip
        objectName: "hubBlockStrip"
        visible: !root.inRows
        width: root.width
        height: visible ? 150 : 0
        orientation: ListView.Horizontal
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        spacing: 12
        model: root.inRows ? 0 : root.cards.length
        delegate: HubVideoCard {
            required property int index
            objectName: "hubVideoCard" + index
            width: (root.windowWidth - 32) / 2.3
            height: 150
            card: root.cards[index] ?? ({})
            onTap: root.play(index)
        }
    }
}
