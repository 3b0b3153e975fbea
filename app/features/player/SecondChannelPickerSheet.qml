pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The channel of the second pane, as a bottom sheet over SecondChannelPickerController: the
// channel view (group selector, search field, the channels) or the group view. Both lists are
// built lazily by their ListViews. Back, Escape or a press outside close it without a pick.
// While open it is registered with the navigator.
Popup {
    id: sheet
    objectName: "secondChannelPickerSheet"

    required property SecondChannelPickerController controller
    property Navigator navigator
    property bool answeredOnce: false

    readonly property ListView channelList: channels
    readonly property ListView groupList: groups
    readonly property Item searchField: search
    readonly property Item groupSelector: selector

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: (parent ? parent.height : 0) * 0.8
    y: (parent ? parent.height : 0) - height
    padding: 0

    function focusFirstChannel() {
        channels.forceLayout()
        channels.positionViewAtBeginning()
        const first = channels.itemAtIndex(0)
        if (first)
            first.forceActiveFocus()
        else if (selector.visible)
            selector.forceActiveFocus()
        else
            search.buttonItem.forceActiveFocus()
    }
    function focusSelectedGroup() {
        groups.forceLayout()
        const at = Math.max(0, sheet.controller.selectedGroup)
        groups.positionViewAtIndex(at, ListView.Contain)
        const row = groups.itemAtIndex(at)
        if (row)
            row.forceActiveFocus()
    }

    QtObject {
        id: dismisser
        function close() { sheet.close() }
    }
    Connections {
        target: sheet.controller
        function onCloseRequested() { sheet.close() }
        function onSearchCleared() { search.text = "" }
        function onGroupViewChanged() {
            if (sheet.controller.groupView)
                Qt.callLater(sheet.focusSelectedGroup)
            else
                Qt.callLater(sheet.focusFirstChannel)
        }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        focusFirstChannel()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: ZelvoTheme.bgSecondary
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: ZelvoTheme.bgSecondary
        }
    }

    contentItem: DpadRescue {
        id: body
        upMove: () => true
        rightMove: () => true
        downMove: () => true
        leftMove: () => true
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true

        ZelvoText {
            id: header
            objectName: "secondChannelSheetTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            y: 16
            bottomPadding: 8
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            text: sheet.controller.groupView ? AppStringsX.tr("categories") : sheet.controller.title
        }

        // The channel view.
        Item {
            id: channelView
            visible: !sheet.controller.groupView
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            ZelvoFocusable {
                id: selector
                objectName: "secondChannelGroupSelector"
                visible: sheet.controller.hasGroups
                x: 12
                width: parent.width - 24
                height: visible ? 48 : 0
                radius: 8
                onTap: sheet.controller.showGroups()

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.06)
                }
                ZelvoIcon {
                    id: selectorIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.controller.groupIcon
                    size: 20
                    color: ZelvoTheme.accent
                }
                ZelvoText {
                    objectName: "secondChannelGroupLabel"
                    anchors.left: selectorIcon.right
                    anchors.leftMargin: 12
                    anchors.right: arrow.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyLarge
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: sheet.controller.groupLabelIsKey ? AppStringsX.tr(sheet.controller.groupLabel) : sheet.controller.groupLabel
                }
                ZelvoIcon {
                    id: arrow
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_drop_down"
                    size: 22
                    color: ZelvoTheme.textSecondary
                }
            }

            TvSearchField {
                id: search
                objectName: "secondChannelSearch"
                anchors.top: selector.bottom
                anchors.topMargin: 8
                x: 12
                width: parent.width - 24
                hint: sheet.controller.searchHint
                onEdited: (query) => sheet.controller.setSearch(query)
                upHandler: () => {
                    if (selector.visible)
                        selector.forceActiveFocus()
                }
                downHandler: () => {
                    const first = channels.itemAtIndex(0)
                    if (!first)
                        return false
                    first.forceActiveFocus()
                    return true
                }
            }

            ListView {
                id: channels
                objectName: "secondChannelRows"
                anchors.top: search.bottom
                anchors.topMargin: 8
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                cacheBuffer: 240
                reuseItems: true
                model: sheet.controller.channelRows

                delegate: ZelvoFocusable {
                    id: channelRow

                    required property int index
                    required property string label
                    required property bool onTheLeft

                    objectName: "secondChannelRow" + index
                    x: 8
                    width: channels.width - 16
                    height: 60
                    radius: 8
                    showRing: true
                    onTap: sheet.controller.pick(channelRow.index)
                    // Up from the first row climbs to the search field (the sheet's own Up is a
                    // dead end, so nothing else would).
                    Keys.onUpPressed: (event) => {
                        event.accepted = channelRow.index === 0
                        if (event.accepted)
                            search.buttonItem.forceActiveFocus()
                    }
                    onActiveFocusChanged: if (activeFocus) channels.positionViewAtIndex(channelRow.index, ListView.Contain)

                    ZelvoIcon {
                        id: tvMark
                        objectName: "secondChannelRowIcon"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: "live_tv"
                        size: 20
                        color: ZelvoTheme.textSecondary
                    }
                    Column {
                        anchors.left: tvMark.right
                        anchors.leftMargin: 14
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter

                        ZelvoText {
                            width: parent.width
                            textStyle: ZelvoTheme.bodyLarge
                            color: "white"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: channelRow.label
                        }
                        ZelvoText {
                            visible: channelRow.onTheLeft
                            width: parent.width
                            textStyle: ZelvoTheme.bodySmall
                            color: ZelvoTheme.accent
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: Text.AlignLeft
                            text: AppStringsX.tr("playing_on_the_left")
                        }
                    }
                }
            }

            ZelvoText {
                objectName: "secondChannelNoMatch"
                visible: channels.count === 0
                anchors.top: search.bottom
                anchors.topMargin: 32
                anchors.left: parent.left
                anchors.right: parent.right
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodyLarge
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr("no_channels_match")
            }
        }

        // The group view.
        ListView {
            id: groups
            objectName: "secondChannelGroupRows"
            visible: sheet.controller.groupView
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            cacheBuffer: 240
            model: sheet.controller.groupRows

            delegate: ZelvoFocusable {
                id: groupRow

                required property int index
                required property string label
                required property bool labelIsKey
                required property string icon
                required property int count
                required property bool selected

                objectName: "secondChannelGroupRow" + index
                x: 8
                width: groups.width - 16
                height: 56
                radius: 8
                showRing: true
                onTap: sheet.controller.chooseGroup(groupRow.index)
                onActiveFocusChanged: if (activeFocus) groups.positionViewAtIndex(groupRow.index, ListView.Contain)

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: groupRow.selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.16) : "transparent"
                }
                ZelvoIcon {
                    id: groupMark
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: groupRow.icon
                    size: 20
                    color: groupRow.selected ? ZelvoTheme.accent : ZelvoTheme.textSecondary
                }
                ZelvoText {
                    anchors.left: groupMark.right
                    anchors.leftMargin: 14
                    anchors.right: countText.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyLarge
                    font.weight: groupRow.selected ? Font.Bold : Font.Normal
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: groupRow.labelIsKey ? AppStringsX.tr(groupRow.label) : groupRow.label
                }
                ZelvoText {
                    id: countText
                    objectName: "secondChannelGroupCount"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textSecondary
                    text: String(groupRow.count)
                }
            }
        }
    }
}
