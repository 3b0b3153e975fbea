pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The palettes: the default, then the picture themes, then the colours. The page opens with
// the chosen palette in view.
SettingsScaffold {
    id: screen
    objectName: "themeSection"
    title: AppStringsX.tr("theme")
    initialScrollOffset: themeState.initialOffset

    ThemeSectionState { id: themeState }

    Repeater {
        model: themeState.lines

        // One delegate for both kinds of line: a heading, or a palette's row.
        Item {
            id: line
            required property var modelData
            readonly property bool isHeading: modelData.headingKey !== ""
            width: parent ? parent.width : 0
            height: isHeading ? 48 : 64

            ZelvoText {
                objectName: "themeHeading"
                visible: line.isHeading
                // Anchored, not placed: a right-to-left page mirrors anchors only.
                anchors.left: parent.left
                y: 24
                textStyle: ZelvoTheme.labelSmall
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                color: ZelvoTheme.textTertiary
                text: line.isHeading ? AppStringsX.tr(line.modelData.headingKey).toUpperCase() : ""
            }

            ZelvoFocusable {
                id: row
                objectName: line.isHeading ? "" : "themeRow_" + line.modelData.paletteId
                readonly property var swatchPalette: line.modelData.palette
                readonly property bool selected: line.modelData.selected
                visible: !line.isHeading
                enabled: !line.isHeading
                width: line.width
                height: 64
                radius: 8
                autofocus: !line.isHeading && line.modelData.autofocus
                onTap: themeState.choose(line.modelData.paletteId)

                Item {
                    width: row.width
                    height: row.height

                    Rectangle {
                        id: swatch
                        objectName: "themeSwatch"
                        // Anchored, not placed: a right-to-left page mirrors anchors only.
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 64
                        height: 40
                        radius: 8
                        color: row.swatchPalette.bgPrimary
                        border.width: 1
                        border.color: row.swatchPalette.bgTertiary
                        clip: true
                        Image {
                            anchors.fill: parent
                            anchors.margins: 1
                            // A picture that does not load leaves the plain fill.
                            visible: status === Image.Ready
                            source: row.swatchPalette.backgroundImage !== "" ? KitAssets.url(row.swatchPalette.backgroundImage) : ""
                            sourceSize.width: 128
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: 34
                            height: 16
                            radius: 4
                            color: row.swatchPalette.accent
                        }
                    }
                    ZelvoText {
                        objectName: "themeName"
                        anchors.left: swatch.right
                        anchors.leftMargin: 14
                        anchors.right: mark.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        // Stated, so a right-to-left page mirrors it: the names are English and
                        // would keep to the left.
                        horizontalAlignment: Text.AlignLeft
                        textStyle: ZelvoTheme.titleLarge
                        text: row.swatchPalette.name
                    }
                    ZelvoIcon {
                        id: mark
                        objectName: "themeCheck"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.selected
                        name: "check_circle"
                        size: 22
                        color: ZelvoTheme.accent
                    }
                }
            }
        }
    }
}
