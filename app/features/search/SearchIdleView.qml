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
                Text {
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
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "north_west"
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

            Text {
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
                        Keys.onLeftPressed: (event) => {
                            if (index > 0)
                                moodRow.itemAt(index - 1).forceActiveFocus()
                            event.accepted = true
                        }
                        Keys.onRightPressed: (event) => {
                            if (index < moodRow.count - 1)
                                moodRow.itemAt(index + 1).forceActiveFocus()
                            event.accepted = true
                        }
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
