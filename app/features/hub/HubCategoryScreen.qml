import QtQuick
import QtQuick.Controls
import ZelvoView

// Not bound (ComponentBehavior): its blocks are made by Repeaters.
// One category of the free hub: the Back pill, the banner, for Live Cams a block per city of
// its live cameras, the status block (loading, "Couldn't load", "Coming soon") and a block per
// collection. Pushed by pushHubCategoryScreen with the category. The arrows go to the nearest
// control that way; Back takes the focus when the page opens.
FocusScope {
    id: page

    property Navigator navigator
    property var category
    readonly property HubCategoryController controller: pageState
    readonly property Flickable body: body

    objectName: "hubCategoryScreen"
    focus: true
    Component.onCompleted: ScreenTrace.shown("hubCategory", pageState.slug)

    HubCategoryController {
        id: pageState
        category: page.category
    }

    Keys.onPressed: (event) => {
        const moves = { [Qt.Key_Up]: DpadFocus.Up, [Qt.Key_Down]: DpadFocus.Down,
                        [Qt.Key_Left]: DpadFocus.Left, [Qt.Key_Right]: DpadFocus.Right }
        if (!(event.key in moves))
            return
        event.accepted = DpadFocus.moveFocusDirectionally(page.Window.window, moves[event.key])
        // Nothing further down: the end of the page comes into view.
        if (!event.accepted && event.key === Qt.Key_Down)
            body.contentY = Math.max(0, body.contentHeight - body.height)
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Flickable {
        id: body
        objectName: "hubCategoryBody"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            width: Math.max(0, body.width - 32)
            spacing: 20

            Item {
                width: column.width
                height: 64

                ZelvoFocusable {
                    id: back
                    objectName: "hubCategoryBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: backRow.implicitWidth + 32
                    height: 44
                    radius: 22
                    showRing: false
                    focus: true
                    onTap: if (page.navigator) page.navigator.maybePop()

                    Rectangle {
                        width: back.width
                        height: back.height
                        radius: 22
                        color: ZelvoTheme.bgSecondary
                        border.width: back.focused ? 2 : 1
                        border.color: back.focused ? "white" : ZelvoTheme.bgTertiary
                        scale: back.focused ? 1.05 : 1.0
                        Behavior on scale { NumberAnimation { duration: 130 } }
                    }
                    Row {
                        id: backRow
                        anchors.centerIn: parent
                        spacing: 8
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                            size: 22
                            color: "white"
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZelvoTheme.titleMedium
                            color: "white"
                            text: "Back"
                        }
                    }
                }
            }

            HubCategoryBanner {
                width: column.width
                height: column.width / 4
                title: pageState.title
                blurb: pageState.blurb
                icon: pageState.icon
                tint: pageState.tint
                picture: pageState.banner
            }

            Repeater {
                model: pageState.camRails
                HubCollectionGrid {
                    required property var modelData
                    required property int index
                    objectName: "hubCamRail" + index
                    width: column.width
                    windowWidth: page.width
                    columns: pageState.columnsFor(page.width)
                    live: true
                    block: modelData
                    onPlay: (cam) => pageState.playCam(index, cam)
                    onViewAll: pageState.openCamGroup(index)
                }
            }

            Item {
                objectName: "hubCategoryStatus"
                visible: pageState.status !== ""
                width: column.width
                height: visible ? Math.max(busy.height, statusColumn.implicitHeight) + 48 : 0

                BusyIndicator {
                    id: busy
                    objectName: "hubCategoryLoading"
                    anchors.centerIn: parent
                    visible: pageState.status === "loading"
                    running: visible
                    palette.dark: ZelvoTheme.accent
                }
                Column {
                    id: statusColumn
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 560)
                    visible: pageState.status === "failed" || pageState.status === "empty"
                    spacing: 8
                    ZelvoText {
                        objectName: "hubCategoryStatusTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: ZelvoTheme.titleLarge
                        color: "white"
                        text: pageState.statusTitle
                    }
                    ZelvoText {
                        objectName: "hubCategoryStatusMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textSecondary
                        text: pageState.statusMessage
                    }
                }
            }

            Repeater {
                model: pageState.collections
                HubCollectionGrid {
                    required property var modelData
                    required property int index
                    objectName: "hubCollection" + index
                    width: column.width
                    windowWidth: page.width
                    columns: pageState.columnsFor(page.width)
                    block: modelData
                    onPlay: (item) => pageState.playVideo(index, item)
                    onViewAll: pageState.openCollection(index)
                }
            }
        }
    }
}
