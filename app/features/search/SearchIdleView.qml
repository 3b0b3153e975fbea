import QtQuick
import ZelvoView

// What the search screen shows without a query: the profile's recent searches and the mood
// words, each picked as the query.
FocusScope {
    id: root

    property var recent: []
    property var moods: []

    signal picked(string text)
    signal clearRequested()
    signal upRequested()

    // Left and Right along the mood words go the way they point: the words start on the right
    // when mirrored.
    function stepFrom(index, key) {
        const to = index + DpadFocus.logicalStep(key, root.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight)
        if (to >= 0 && to < moodRow.count)
            moodRow.itemAt(to).forceActiveFocus()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        clip: true

        Column {
            id: column
            width: parent.width
            spacing: 8

            Item {
                visible: root.recent.length > 0
                width: parent.width
                height: 40
                // Anchored, so it starts on the right when mirrored.
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppStringsX.tr("recent_searches")
                    color: ZelvoTheme.textPrimary
                    font.pixelSize: Math.round(18 * ZelvoTheme.textScale)
                    font.bold: true
                }
                ZelvoFocusable {
                    id: clearRecent
                    objectName: "searchClearRecent"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onTap: root.clearRequested()
                    KeyNavigation.down: recentRows.count > 0 ? recentRows.itemAt(0) : null
                    Keys.onUpPressed: (event) => { root.upRequested(); event.accepted = true }
                    ZelvoText {
                        padding: 8
                        text: AppStringsX.tr("clear")
                        color: ZelvoTheme.accent
                    }
                }
            }

            Repeater {
                id: recentRows
                model: root.recent
                delegate: ZelvoFocusable {
                    id: recentRow
                    required property string modelData
                    required property int index
                    objectName: "searchRecentRow"
                    width: column.width
                    height: 44
                    focus: index === 0
                    onTap: root.picked(modelData)
                    Keys.onUpPressed: (event) => {
                        if (index > 0)
                            recentRows.itemAt(index - 1).forceActiveFocus()
                        else
                            clearRecent.forceActiveFocus()
                        event.accepted = true
                    }
                    Keys.onDownPressed: (event) => {
                        if (index < recentRows.count - 1)
                            recentRows.itemAt(index + 1).forceActiveFocus()
                        else if (moodRow.count > 0)
                            moodRow.itemAt(0).forceActiveFocus()
                        event.accepted = true
                    }
                    Row {
                        anchors.left: parent.left
                        anchors.right: recentArrow.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        ZelvoIcon { name: "history"; size: 20 }
                        Text {
                            text: recentRow.modelData
                            textFormat: Text.PlainText
                            color: ZelvoTheme.textPrimary
                            font.pixelSize: Math.round(16 * ZelvoTheme.textScale)
                        }
                    }
                    ZelvoIcon {
                        id: recentArrow
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        // Towards the box's text start.
                        name: recentRow.LayoutMirroring.enabled ? "north_east" : "north_west"
                        size: 18
                    }
                }
            }

            Rectangle {
                visible: root.recent.length > 0
                width: parent.width
                height: 1
                color: ZelvoTheme.bgTertiary
            }

            // Set, not implicit: only a set alignment follows a mirrored layout.
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: AppStringsX.tr("mood_prompt")
                color: ZelvoTheme.textPrimary
                font.pixelSize: Math.round(18 * ZelvoTheme.textScale)
            }

            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    id: moodRow
                    model: root.moods
                    delegate: ZelvoFocusable {
                        id: mood
                        required property string modelData
                        required property int index
                        objectName: "searchMood" + modelData
                        showRing: false
                        focus: root.recent.length === 0 && index === 0
                        onTap: root.picked(modelData)
                        Keys.onLeftPressed: (event) => { root.stepFrom(index, event.key); event.accepted = true }
                        Keys.onRightPressed: (event) => { root.stepFrom(index, event.key); event.accepted = true }
                        Keys.onUpPressed: (event) => {
                            if (recentRows.count > 0)
                                recentRows.itemAt(recentRows.count - 1).forceActiveFocus()
                            else
                                root.upRequested()
                            event.accepted = true
                        }
                        Rectangle {
                            width: moodLabel.implicitWidth + 28
                            height: 38
                            radius: 19
                            color: ZelvoTheme.bgSecondary
                            border.width: mood.focused ? 3 : 0
                            border.color: "white"
                            ZelvoText {
                                id: moodLabel
                                anchors.centerIn: parent
                                text: mood.modelData
                                color: ZelvoTheme.textPrimary
                            }
                        }
                    }
                }
            }
        }
    }
}
