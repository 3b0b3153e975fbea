pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The interface language: the 26 languages, the current one highlighted and focused first.
SettingsScaffold {
    id: screen
    objectName: "languageScreen"
    title: AppStringsX.tr("language")
    spacing: 8

    LanguageScreenState {
        id: languageState
        // The rows may be made before the state learns the chosen language, and the first of
        // them then took the focus as English: it goes to the current row once that is known.
        onCurrentChanged: {
            for (let i = 0; i < rows.count; ++i)
                screen.focusIfCurrent(rows.itemAt(i))
        }
    }

    // Reads the code, not the row's own flag, whose binding may not have followed yet. The
    // scroll waits until the page being made is complete: before, neither the rows' places nor
    // the list's size are final.
    function focusIfCurrent(row: Item) {
        if (!row || row.modelData.code !== languageState.current)
            return
        row.focus = true
        Qt.callLater(() => {
            // Gone if the page closed meanwhile.
            if (!row || !row.parent)
                return
            row.parent.forceLayout()
            row.reveal()
        })
    }

    Repeater {
        id: rows
        model: languageState.languages
        onItemAdded: (index, item) => screen.focusIfCurrent(item)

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
                        // Its script gives the name its own direction; stated, its place follows
                        // the page's, at the row's start under the English name's.
                        horizontalAlignment: Text.AlignLeft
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
