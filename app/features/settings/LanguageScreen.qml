pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The interface language: the 26 languages, the current one highlighted and focused first.
SettingsScaffold {
    id: screen
    objectName: "languageScreen"
    title: AppStringsX.tr("language")
    spacing: 8

    LanguageScreenState { id: languageState }

    Repeater {
        model: languageState.languages

        ZelvoFocusable {
            id: row
            required property var modelData
            required property int index
            readonly property bool current: modelData.code === languageState.current

            objectName: "languageRow_" + modelData.code
            width: parent ? parent.width : 0
            height: 64
            radius: 8
            autofocus: current
            onTap: languageState.choose(row.modelData.code)

            Rectangle {
                width: row.width
                height: row.height
                radius: 8
                color: row.current ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.15) : "transparent"
                border.width: row.current ? 1.5 : 0
                border.color: ZelvoTheme.accent

                Column {
                    objectName: "languageNames"
                    // Anchored, not placed: a right-to-left page mirrors anchors only.
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    width: parent.width - 32 - check.width
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    ZelvoText {
                        objectName: "nativeName"
                        width: parent.width
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.titleMedium
                        font.weight: Font.Bold
                        // The name keeps its own direction whatever the interface's is.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: row.modelData.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        text: row.modelData.nativeName
                    }
                    ZelvoText {
                        width: parent.width
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.bodySmall
                        color: ZelvoTheme.textSecondary
                        // Stated, so a right-to-left page mirrors it.
                        horizontalAlignment: Text.AlignLeft
                        text: row.modelData.englishName
                    }
                }
                ZelvoIcon {
                    id: check
                    objectName: "languageCheck"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.current
                    name: "check_circle"
                    size: 22
                    color: ZelvoTheme.accent
                }
            }
        }
    }
}
