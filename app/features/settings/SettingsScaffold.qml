pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The frame of every settings page: the title bar, an optional fixed header and the scrolling
// rows (SettingsTile, dividers, anything else):
//
//     SettingsScaffold {
//         title: AppStringsX.tr("playback")
//         SettingsTile { ... }
//     }
FocusScope {
    id: scaffold

    property string title
    default property alias rows: rowColumn.data
    property alias spacing: rowColumn.spacing
    property alias header: headerSlot.data
    property real initialScrollOffset: 0
    readonly property Flickable list: page
    readonly property Item titleItem: heading
    readonly property Item noticeItem: snack
    property bool noticeShown: false

    focus: true
    // Arrows move the focus to the nearest row in their direction, across the page's parts.
    Keys.onPressed: (event) => {
        const moves = {
            [Qt.Key_Up]: DpadFocus.Up,
            [Qt.Key_Down]: DpadFocus.Down,
            [Qt.Key_Left]: DpadFocus.Left,
            [Qt.Key_Right]: DpadFocus.Right
        }
        if (event.key in moves && scaffold.Window.window)
            event.accepted = scaffold.moveFocus(moves[event.key])
    }
    // A row beyond the window's edge is no target of the search: half a page further, it is.
    function moveFocus(direction: int): bool {
        const window = scaffold.Window.window
        if (DpadFocus.moveFocusDirectionally(window, direction))
            return true
        const down = direction === DpadFocus.Down
        if (!down && direction !== DpadFocus.Up)
            return false
        const end = Math.max(0, page.contentHeight - page.height)
        const to = down ? Math.min(end, page.contentY + page.height / 2) : Math.max(0, page.contentY - page.height / 2)
        if (to === page.contentY)
            return false
        page.contentY = to
        return DpadFocus.moveFocusDirectionally(window, direction)
    }

    // The name the trace gives the page when it comes up; empty for none.
    property string traceName: objectName
    Component.onCompleted: if (traceName !== "") ScreenTrace.shown(traceName, title)

    // A short notice at the foot of the page, for about four seconds.
    function showNotice(text: string) {
        snack.text = text
        scaffold.noticeShown = text !== ""
        snackTimer.restart()
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Row {
        id: bar
        x: 16
        y: 12
        width: parent.width - 32
        height: 48
        spacing: 8

        ZelvoFocusable {
            id: back
            objectName: "settingsBack"
            width: 40
            height: 40
            radius: 20
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: false
            onTap: {
                const nav = DetailMetrics.rootNavigator()
                if (nav)
                    nav.maybePop()
            }
            ZelvoIcon {
                objectName: "settingsBackIcon"
                anchors.centerIn: parent
                // Back points towards the reading start: right when mirrored.
                name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                color: "white"
            }
        }
        ZelvoText {
            id: heading
            objectName: "settingsTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.width - back.width - bar.spacing
            elide: Text.ElideRight
            textFormat: Text.PlainText
            // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
            // direction, and the English fallbacks would stay at the left.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displaySmall
            text: scaffold.title
        }
    }

    Column {
        id: body
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: headerSlot
            objectName: "settingsHeader"
            width: body.width
            height: childrenRect.height
        }

        Flickable {
            id: page
            objectName: "settingsList"
            width: body.width
            height: body.height - headerSlot.height
            contentWidth: width
            contentHeight: rowColumn.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // The offset may arrive after the page is complete (its state attaches then); it
            // applies until the list has been moved.
            property bool moved: false
            function openAtOffset() {
                if (!moved && SettingsKit.usesInitialOffset(scaffold.initialScrollOffset))
                    Qt.callLater(() => { page.contentY = scaffold.initialScrollOffset })
            }
            Component.onCompleted: openAtOffset()
            onMovementStarted: moved = true
            Connections {
                target: scaffold
                function onInitialScrollOffsetChanged() { page.openAtOffset() }
            }

            Column {
                id: rowColumn
                x: 16
                width: page.width - 32
                spacing: 2
            }
        }
    }

    Rectangle {
        id: snackFrame
        objectName: "settingsNotice"
        visible: scaffold.noticeShown
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 48, snack.implicitWidth + 32)
        height: snack.implicitHeight + 24
        radius: 8
        color: ZelvoTheme.bgTertiary
        z: 10
        ZelvoText {
            id: snack
            anchors.centerIn: parent
            width: Math.min(implicitWidth, snackFrame.parent.width - 80)
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
        }
        Timer {
            id: snackTimer
            interval: 4000
            onTriggered: scaffold.noticeShown = false
        }
    }
}
