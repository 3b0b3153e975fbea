pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The cell that ends a rail with a view-all action: an accent-ringed arrow over its label
// (`label`, else the translation of "view_all"), 116 px wide and centred in its height.
ZelvoFocusable {
    id: tile

    property string label

    width: 116
    implicitHeight: column.implicitHeight
    radius: 8

    Column {
        id: column
        width: 116
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 52
            height: 52
            radius: 26
            color: ZelvoTheme.bgSecondary
            border.width: 1.5
            border.color: ZelvoTheme.accent
            ZelvoIcon {
                anchors.centerIn: parent
                // Points the way the rail runs: leftwards in a mirrored layout.
                name: tile.LayoutMirroring.enabled ? "arrow_back" : "arrow_forward"
                color: ZelvoTheme.accent
            }
        }
        ZelvoText {
            objectName: "viewAllLabel"
            width: parent.width
            textStyle: ZelvoTheme.titleMedium
            color: ZelvoTheme.accent
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: tile.label !== "" ? tile.label : AppStringsX.tr("view_all")
        }
    }
}
