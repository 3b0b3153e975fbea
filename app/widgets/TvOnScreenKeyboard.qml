pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The program's own keyboard panel, walked with the arrow keys and OK or clicked; a physical
// keyboard types into it too. TvKeyboard.show() opens it in a sheet; `done` asks to close.
FocusScope {
    id: root

    property string text
    property string hint
    property string label
    property bool numeric: false
    property int maxLength: 0
    property bool obscure: false
    property bool startUppercase: false
    readonly property TvKeyboardController controller: kb
    // The position of the key that last held the focus.
    property string lastFocusedId: ""

    signal edited(string text)
    signal done()

    // The key at a position, or null.
    function keyItem(id: string): Item {
        for (let r = 0; r < rowRepeater.count; ++r) {
            const row = rowRepeater.itemAt(r)
            if (!row)
                continue
            for (let c = 0; c < row.keyRepeater.count; ++c) {
                const key = row.keyRepeater.itemAt(c)
                if (key && key.keyId === id)
                    return key
            }
        }
        return null
    }

    // The focused key's position, scanning the rows in order; "" when no key holds the focus.
    function focusedKeyId(): string {
        for (let r = 0; r < rowRepeater.count; ++r) {
            const row = rowRepeater.itemAt(r)
            if (!row)
                continue
            for (let c = 0; c < row.keyRepeater.count; ++c) {
                const key = row.keyRepeater.itemAt(c)
                if (key && key.activeFocus)
                    return key.keyId
            }
        }
        return ""
    }

    // The key marked to take the focus when the panel opens.
    function focusFirstKey() {
        if (focusedKeyId() !== "")
            return
        for (const row of kb.rows)
            for (const key of row.keys)
                if (key.autofocus) {
                    DpadFocus.moveFocus(keyItem(key.id))
                    return
                }
    }

    function keepFocusInGrid() {
        if (!root.visible || rowRepeater.count === 0 || focusedKeyId() !== "")
            return
        DpadFocus.moveFocus(keyItem(kb.focusAfterLayerSwitch(root.lastFocusedId)))
    }

    function handleKey(event): bool {
        if (kb.isMoveKey(event.key)) {
            const target = kb.moveTarget(event.key, focusedKeyId())
            return target !== "" && DpadFocus.moveFocus(keyItem(target))
        }
        return kb.handleHardwareKey(event.key, event.text)
    }

    implicitWidth: panel.width + 32
    implicitHeight: panel.height + 32

    TvKeyboardController {
        id: kb
        text: root.text
        hint: root.hint
        label: root.label
        numeric: root.numeric
        maxLength: root.maxLength
        obscure: root.obscure
        startUppercase: root.startUppercase
        onEdited: (value) => root.edited(value)
        onDone: root.done()
        // Rebuilt rows come with new keys, so the focus is put back where it was.
        onLayoutChanged: Qt.callLater(root.keepFocusInGrid)
    }

    Rectangle {
        id: panel
        objectName: "keyboardPanel"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(Math.max(grid.implicitWidth, 360) + 32, Math.max(0, root.width - 32))
        height: content.implicitHeight + 32
        color: ZelvoTheme.bgSecondary
        border.width: 2
        border.color: ZelvoTheme.accent
        radius: 8

        // Physical keys that bubble up from outside the keys still reach the panel.
        Keys.onPressed: (event) => event.accepted = root.handleKey(event)

        // Clicks between the keys stay on the panel instead of closing the sheet.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            x: 16
            y: 16
            width: panel.width - 32
            spacing: 0

            ZelvoText {
                objectName: "previewLabel"
                x: 4
                width: parent.width - 4
                visible: root.label.length > 0
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
                text: root.label
            }
            Item { width: 1; height: root.label.length > 0 ? 4 : 0 }
            Rectangle {
                objectName: "previewBox"
                width: parent.width
                height: previewRow.implicitHeight + 16
                color: ZelvoTheme.bgTertiary
                border.width: 2
                border.color: ZelvoTheme.accent
                radius: 4

                Row {
                    id: previewRow
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 8

                    ZelvoIcon {
                        objectName: "previewIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: kb.previewIcon
                        size: 18
                        color: ZelvoTheme.textTertiary
                    }
                    ZelvoText {
                        objectName: "previewText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 26
                        textStyle: ZelvoTheme.titleMedium
                        color: kb.previewIsHint ? ZelvoTheme.textTertiary : "white"
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: kb.previewText
                    }
                }
            }
            Item { width: 1; height: 12 }

            // The key rows, scaled down as a block when the window is too small for them.
            Item {
                width: parent.width
                height: grid.implicitHeight * grid.scale

                Column {
                    id: grid
                    anchors.horizontalCenter: parent.horizontalCenter
                    transformOrigin: Item.Top
                    scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                    spacing: 8

                    Repeater {
                        id: rowRepeater
                        model: kb.rows

                        Row {
                            id: keyRow
                            required property var modelData
                            readonly property alias keyRepeater: keyRepeater
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 8

                            Repeater {
                                id: keyRepeater
                                model: keyRow.modelData.keys

                                TvKeyboardKey {
                                    required property var modelData
                                    objectName: "key " + modelData.id
                                    keyId: modelData.id
                                    label: modelData.labelKey.length > 0 ? AppStringsX.tr(modelData.labelKey) : modelData.label
                                    icon: modelData.icon
                                    variant: modelData.variant
                                    large: modelData.large
                                    width: modelData.width
                                    height: modelData.height
                                    keyHandler: root.handleKey
                                    onTap: kb.activate(keyId)
                                    // Only keys with a long-press action take the more inputs.
                                    Component.onCompleted: if (modelData.hasMore) more.connect(() => kb.more(keyId))
                                    onFocusedChanged: if (focused) root.lastFocusedId = keyId
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: root.numeric ? 0 : 8 }
            ZelvoText {
                objectName: "keyboardHelp"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !root.numeric
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                text: AppStringsX.tr("kbd_help")
            }
        }
    }
}
