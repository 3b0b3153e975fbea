pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The schedule of one live channel, a day at a time for today and the next six days. One focus
// item takes every key and hands it to the controller, which keeps the pane, the day, the
// cursor and the chosen chip; the rest of the page only draws and takes clicks. Pushed on the
// navigator with `channel` and the navigator itself.
FocusScope {
    id: page

    property Navigator navigator
    property var channel

    readonly property QtObject controller: epg
    readonly property Item programmeList: list
    readonly property Item dayStrip: strip

    focus: true
    Component.onCompleted: ScreenTrace.shown("channelEpg")

    ChannelEpgController {
        id: epg
        channel: page.channel
        view: page
        onCloseRequested: if (page.navigator) page.navigator.pop()
        onRevealList: (offset) => {
            list.contentY = list.originY + Math.max(0, Math.min(offset, list.contentHeight - list.height))
        }
        onRevealDayStrip: (offset) => {
            strip.contentX = strip.originX + Math.max(0, Math.min(offset, strip.contentWidth - strip.width))
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    // The page's one focus item.
    Item {
        id: keySink
        objectName: "channelEpgFocus"
        focus: true
        Keys.onPressed: (event) => { event.accepted = epg.keyPressed(event.key) }
    }

    Column {
        id: header
        x: 24
        y: 16
        width: parent.width - 48
        spacing: 12

        Row {
            width: parent.width
            height: 62
            spacing: 16

            Item {
                width: 104
                height: 62
                clip: true
                Artwork {
                    anchors.fill: parent
                    url: epg.logoUrl
                    fallbackIcon: "tv"
                    fit: Image.PreserveAspectCrop
                    decodeWidth: 208
                }
            }
            Column {
                width: parent.width - 104 - 16 - clock.width - 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Row {
                    spacing: 8
                    ZelvoText {
                        objectName: "channelEpgName"
                        width: Math.min(implicitWidth, header.width - 360)
                        textStyle: ZelvoTheme.titleLarge
                        color: "white"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: epg.channelName
                    }
                    Rectangle {
                        objectName: "channelEpgRecordingDot"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: epg.recording
                        width: 10
                        height: 10
                        radius: 5
                        color: "#FFE53935"
                    }
                }
                ZelvoText {
                    objectName: "channelEpgSelectedTitle"
                    width: parent.width
                    textStyle: ZelvoTheme.bodyLarge
                    color: ZelvoTheme.accent
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: epg.selectedTitle
                }
                ZelvoText {
                    width: parent.width
                    visible: text !== ""
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    text: epg.selectedDescription
                }
            }
            Column {
                id: clock
                anchors.verticalCenter: parent.verticalCenter
                ZelvoText {
                    anchors.right: parent.right
                    textStyle: ZelvoTheme.titleLarge
                    color: "white"
                    text: epg.clockText
                }
                ZelvoText {
                    anchors.right: parent.right
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    text: epg.dateText
                }
            }
        }

        ListView {
            id: strip
            objectName: "channelEpgDays"
            width: parent.width
            height: 52
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            interactive: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            model: epg.dayTabs
            delegate: Rectangle {
                id: tab
                required property int index
                required property var modelData
                objectName: "channelEpgDay:" + index
                width: 110
                height: 52
                radius: 8
                color: index === epg.day ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.92)
                                         : ZelvoTheme.bgSecondary
                border.width: index === epg.day && epg.pane === "days" ? 2 : 0
                border.color: "white"
                Column {
                    anchors.centerIn: parent
                    ZelvoText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: ZelvoTheme.bodyMedium
                        font.bold: true
                        color: "white"
                        text: tab.modelData.top
                    }
                    ZelvoText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textStyle: ZelvoTheme.bodySmall
                        color: "white"
                        text: tab.modelData.bottom
                    }
                }
                TapHandler {
                    onTapped: epg.tabClicked(tab.index)
                }
            }
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: hintBar.top

        BusyIndicator {
            anchors.centerIn: parent
            running: epg.loading
            visible: running
        }
        ZelvoText {
            objectName: "channelEpgEmpty"
            anchors.centerIn: parent
            visible: epg.emptyText !== ""
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: epg.emptyText
        }

        ListView {
            id: list
            objectName: "channelEpgProgrammes"
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            model: epg.rows
            delegate: ChannelEpgProgrammeRow {
                width: list.width
                selected: index === epg.cursor
                paneFocused: epg.pane === "programmes"
                chips: selected ? epg.chips : []
                onClicked: epg.rowClicked(index)
                onChipClicked: (chip) => epg.chipClicked(chip)
            }
        }
    }

    Column {
        id: hintBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftPadding: 24
        rightPadding: 24
        bottomPadding: 12
        topPadding: 8
        spacing: 8

        Rectangle {
            objectName: "channelEpgNotice"
            visible: epg.notice !== ""
            width: Math.min(noticeRow.implicitWidth + 24, hintBar.width - 48)
            height: noticeRow.implicitHeight + 16
            radius: 8
            color: ZelvoTheme.bgSecondary
            Row {
                id: noticeRow
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check_circle"
                    size: 18
                    color: ZelvoTheme.accent
                }
                ZelvoText {
                    objectName: "channelEpgNoticeText"
                    width: Math.min(implicitWidth, hintBar.width - 48 - 24 - 26)
                    textStyle: ZelvoTheme.bodyMedium
                    color: "white"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: epg.notice
                }
            }
        }
        Flow {
            width: hintBar.width - 48
            spacing: 16
            Repeater {
                model: epg.hints
                Row {
                    id: hintItem
                    required property var modelData
                    spacing: 6
                    bottomPadding: 4
                    Rectangle {
                        width: keyLabel.implicitWidth + 12
                        height: keyLabel.implicitHeight + 4
                        radius: 4
                        color: ZelvoTheme.bgTertiary
                        ZelvoText {
                            id: keyLabel
                            anchors.centerIn: parent
                            textStyle: ZelvoTheme.labelSmall
                            color: "white"
                            text: hintItem.modelData.key
                        }
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodySmall
                        color: ZelvoTheme.textSecondary
                        text: hintItem.modelData.text
                    }
                }
            }
        }
    }
}
