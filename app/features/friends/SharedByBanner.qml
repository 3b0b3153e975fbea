pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The pill over a shared title that names the friend who shared it, 8 px below the top edge it
// is anchored to. Shows nothing without a name. Not focusable.
Item {
    id: root

    property string name
    readonly property string shownName: name.trim()

    visible: shownName !== ""
    implicitWidth: pill.width
    implicitHeight: pill.height + 8
    width: implicitWidth
    height: visible ? implicitHeight : 0

    Rectangle {
        id: pill
        objectName: "sharedByPill"
        y: 8
        width: row.implicitWidth + 32
        height: row.implicitHeight + 16
        radius: 24
        color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.92)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "card_giftcard"
                size: 16
                color: "white"
            }
            ZelvoText {
                objectName: "sharedByText"
                anchors.verticalCenter: parent.verticalCenter
                // A long name is cut rather than pushed past the screen's edges.
                width: Math.min(implicitWidth, Math.max(0, (root.parent ? root.parent.width : implicitWidth + 120) - 120))
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                font.weight: Font.Bold
                text: ShareTexts.fillFirst(AppStringsX.tr("shared_by_banner"), "%s", root.shownName)
                onTextChanged: if (root.visible) ScreenTrace.shown("sharedByBanner", text)
                Component.onCompleted: if (root.visible) ScreenTrace.shown("sharedByBanner", text)
            }
        }
    }
}
