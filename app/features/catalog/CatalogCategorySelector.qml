pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The pill of the catalogue's selector row that names the current selection and opens the
// category picker sheet. While the categories load it is an empty bar that cannot be opened.
ZelvoFocusable {
    id: selector

    required property CatalogGridModel grid
    readonly property bool loading: selector.grid ? selector.grid.categoriesLoading : true

    implicitHeight: 44
    radius: 22
    showRing: !selector.loading
    scaleOnFocus: false
    enabled: !selector.loading
    onTap: if (!selector.loading) selector.grid.openPicker(selector)

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: ZelvoTheme.bgSecondary
    }
    Row {
        objectName: "categorySelectorContent"
        visible: !selector.loading
        x: 16
        width: parent.width - 32
        height: parent.height
        spacing: 8

        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "category"
            size: 18
            color: ZelvoTheme.accent
        }
        ZelvoText {
            objectName: "categorySelectorLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 18 - 20 - 16
            // Stated, so a mirrored row keeps the label beside its icon: an implicit one follows
            // the text's own direction, and an English name would cross to the far end.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            text: selector.grid ? selector.grid.selectorLabel : ""
        }
        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: 20
            color: ZelvoTheme.textSecondary
        }
    }
}
