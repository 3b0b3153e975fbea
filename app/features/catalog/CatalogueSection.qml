pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// One panel of My Catalogue: a header row (icon, title, summary) that opens and closes the
// list of its categories, largest first.
Rectangle {
    id: root

    required property int kind
    readonly property CatalogueSectionState section: sectionState
    readonly property Item header: headerRow

    radius: 8
    color: ZelvoTheme.bgSecondary
    implicitHeight: panel.implicitHeight

    CatalogueSectionState {
        id: sectionState
        kind: root.kind
    }

    Column {
        id: panel
        width: root.width

        ZelvoFocusable {
            id: headerRow
            objectName: "catalogueSectionHeader"
            width: panel.width
            height: 64
            radius: 8
            onTap: sectionState.toggle()

            ZelvoIcon {
                id: sectionIcon
                objectName: "catalogueSectionIcon"
                // Anchored, not placed: a right-to-left page mirrors anchors only.
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: sectionState.icon
                size: 24
                color: ZelvoTheme.accent
            }
            Column {
                objectName: "catalogueSectionTexts"
                anchors.left: sectionIcon.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 48
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ZelvoText {
                    objectName: "catalogueSectionTitle"
                    width: parent.width
                    // Stated, so a right-to-left page mirrors it (the English fallbacks would
                    // keep to the left).
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.titleLarge
                    elide: Text.ElideRight
                    text: sectionState.title
                }
                Row {
                    // A column places its items at the left whatever the direction: anchored,
                    // it flips.
                    anchors.left: parent.left
                    spacing: 8
                    visible: sectionState.status === CatalogueSectionState.Loading
                    BusyIndicator {
                        objectName: "catalogueCountingRing"
                        width: 12
                        height: 12
                        anchors.verticalCenter: parent.verticalCenter
                        running: parent.visible
                    }
                    ZelvoText {
                        objectName: "catalogueCounting"
                        textStyle: ZelvoTheme.bodySmall
                        color: ZelvoTheme.textSecondary
                        text: sectionState.countingText
                    }
                }
                ZelvoText {
                    objectName: "catalogueSummary"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: sectionState.status !== CatalogueSectionState.Loading
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    elide: Text.ElideRight
                    text: sectionState.summary
                }
            }
            ZelvoIcon {
                objectName: "catalogueSectionExpand"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "expand_more"
                size: 24
                rotation: sectionState.expanded ? 180 : 0
                color: ZelvoTheme.textSecondary
            }
        }

        Column {
            objectName: "catalogueCategoryList"
            width: panel.width
            visible: sectionState.expanded && sectionState.rows.length > 0
            bottomPadding: 8

            Rectangle {
                width: parent.width
                height: 1
                color: ZelvoTheme.bgTertiary
            }
            Repeater {
                model: visible ? sectionState.rows : []
                ZelvoFocusable {
                    id: categoryRow
                    required property var modelData
                    objectName: "catalogueCategoryRow"
                    width: panel.width
                    height: 36
                    radius: 6
                    // Rows are there to be walked with the D-pad; choosing one does nothing.
                    onTap: {}

                    ZelvoText {
                        id: categoryCount
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: Math.round(14 * ZelvoTheme.textScale)
                        color: ZelvoTheme.textSecondary
                        text: categoryRow.modelData.count
                    }
                    ZelvoText {
                        objectName: "catalogueCategoryName"
                        // Anchored, not placed: the count sits at the row's end, the left when
                        // mirrored, and only anchors follow it there.
                        anchors.left: parent.left
                        anchors.leftMargin: 56
                        anchors.right: categoryCount.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: Math.round(14 * ZelvoTheme.textScale)
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: categoryRow.modelData.name
                    }
                }
            }
        }
    }
}
