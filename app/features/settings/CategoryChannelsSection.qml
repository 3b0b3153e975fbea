// Not a bound-component file: Qt 6.4's ListView cannot build a bound header component.
import QtQuick
import QtQuick.Controls
import ZelvoView

// The channels of one live category, each with its switch; rules in
// CategoryChannelsSectionState. Both lists build their rows lazily: a category can hold tens
// of thousands of channels. Up and Down walk the list by index, because a row that is not
// built yet cannot be found by looking.
FocusScope {
    id: page
    objectName: "categoryChannelsSection"

    property string categoryId
    property string categoryName
    readonly property string title: categoryName
    readonly property bool selecting: sectionState.selection.active
    readonly property bool ready: sectionState.listState === CategoryChannelsSectionState.Ready
    readonly property ListView list: selecting ? selectList : channelList

    focus: true

    // Entering or leaving selection mode swaps the lists: focus goes to the first row of the
    // one now shown.
    onSelectingChanged: Qt.callLater(() => {
        const view = page.list
        view.currentIndex = view.count > 0 ? 0 : -1
        if (view.currentItem)
            view.currentItem.forceActiveFocus()
        else
            view.forceActiveFocus()
    })

    CategoryChannelsSectionState {
        id: sectionState
        categoryId: page.categoryId
    }

    // Down and Up by index; Up from the first row goes to `above` when there is one.
    function walk(view: ListView, event: KeyEvent, above: Item) {
        if (event.key === Qt.Key_Down) {
            if (view.currentIndex < view.count - 1)
                view.incrementCurrentIndex()
            if (view.currentItem)
                view.currentItem.forceActiveFocus()
            event.accepted = true
        } else if (event.key === Qt.Key_Up) {
            if (view.currentIndex > 0) {
                view.decrementCurrentIndex()
                if (view.currentItem)
                    view.currentItem.forceActiveFocus()
                event.accepted = true
            } else if (above) {
                event.accepted = DpadFocus.moveFocus(above)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Row {
        id: bar
        x: 16
        y: 12
        width: parent.width - 32
        height: 48
        spacing: 8

        ZelvoFocusable {
            id: back
            objectName: "settingsBack"
            width: 40
            height: 40
            radius: 20
            anchors.verticalCenter: parent.verticalCenter
            activeFocusOnTab: false
            onTap: {
                const nav = DetailMetrics.rootNavigator()
                if (nav)
                    nav.maybePop()
            }
            ZelvoIcon {
                objectName: "settingsBackIcon"
                anchors.centerIn: parent
                // Back points towards the reading start: right when mirrored.
                name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                color: "white"
            }
        }
        ZelvoText {
            objectName: "settingsTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.width - back.width - bar.spacing
            elide: Text.ElideRight
            textFormat: Text.PlainText
            // Stated, so a right-to-left page mirrors it (the English fallbacks would keep to
            // the left).
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displaySmall
            text: page.categoryName
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "channelsLoading"
            anchors.centerIn: parent
            visible: sectionState.listState === CategoryChannelsSectionState.Loading
            running: visible
        }
        ZelvoText {
            objectName: "channelsError"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            visible: sectionState.listState === CategoryChannelsSectionState.Failed
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            text: sectionState.errorText
        }
        ZelvoText {
            objectName: "channelsEmpty"
            anchors.centerIn: parent
            visible: page.ready && sectionState.rows.count === 0
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("no_channels")
        }

        ListView {
            id: channelList
            objectName: "channelList"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: page.ready && !page.selecting && count > 0
            focus: !page.selecting
            clip: true
            model: page.ready && !page.selecting ? sectionState.rows : null
            cacheBuffer: 200
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            spacing: 2
            bottomMargin: 24
            onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0

            Keys.onPressed: (event) => page.walk(channelList, event, channelList.headerItem ? channelList.headerItem.button : null)

            // The Select button leads the list while beta features are on.
            header: Component {
                Item {
                    readonly property Item button: sectionState.selectOffered ? selectItems : null
                    width: channelList.width
                    height: sectionState.selectOffered ? selectItems.implicitHeight + 8 : 0
                    visible: sectionState.selectOffered
                    BulkActionButton {
                        id: selectItems
                        objectName: "selectChannelsButton"
                        width: parent.width
                        icon: "checklist"
                        label: AppStringsX.tr("select_items")
                        action: () => sectionState.beginSelection()
                        Keys.onDownPressed: (event) => {
                            channelList.currentIndex = 0
                            event.accepted = !!channelList.currentItem && DpadFocus.moveFocus(channelList.currentItem)
                        }
                    }
                }
            }

            delegate: ZelvoFocusable {
                id: channelRow
                required property int index
                required property string itemId
                required property string name
                required property bool shown
                objectName: "channelRow"
                width: ListView.view.width
                implicitHeight: 60
                radius: 8
                scaleOnFocus: false
                focus: ListView.isCurrentItem
                onTap: {
                    channelList.currentIndex = channelRow.index
                    sectionState.toggle(channelRow.itemId, !channelRow.shown)
                }
                onActiveFocusChanged: if (activeFocus) channelList.currentIndex = channelRow.index

                ZelvoIcon {
                    id: eye
                    // Anchored, not placed: a right-to-left page mirrors anchors only.
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: channelRow.shown ? "visibility" : "visibility_off"
                    size: 24
                    color: channelRow.shown ? ZelvoTheme.textSecondary : ZelvoTheme.textTertiary
                }
                Column {
                    anchors.left: eye.right
                    anchors.leftMargin: 16
                    anchors.right: knob.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    ZelvoText {
                        objectName: "channelName"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.titleMedium
                        text: channelRow.name
                    }
                    ZelvoText {
                        objectName: "channelState"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        textStyle: ZelvoTheme.bodySmall
                        color: channelRow.shown ? ZelvoTheme.textSecondary : "#E53935"
                        text: AppStringsX.tr(channelRow.shown ? "visible" : "hidden_toggle_on")
                    }
                }
                SettingsSwitch {
                    id: knob
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    checked: channelRow.shown
                }
            }
        }

        Column {
            id: selectionBody
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: page.ready && page.selecting
            spacing: 8

            BulkSelectBar {
                id: selectBar
                objectName: "channelSelectBar"
                selection: sectionState.selection
                total: sectionState.rows.count
                selectAllAction: () => sectionState.selectAllListed()
                selectNoneAction: () => sectionState.selection.selectNone()
                hideAction: () => sectionState.requestHideSelected()
                showAction: () => sectionState.requestShowSelected()
                cancelAction: () => sectionState.selection.cancel()
            }
            ZelvoText {
                id: hint
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr("bulk_hint")
            }
            ListView {
                id: selectList
                objectName: "channelSelectList"
                width: parent.width
                height: selectionBody.height - selectBar.height - hint.height - 2 * selectionBody.spacing
                focus: page.selecting
                clip: true
                model: page.ready && page.selecting ? sectionState.rows : null
                cacheBuffer: 200
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                spacing: 2
                bottomMargin: 24
                onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0

                Keys.onPressed: (event) => page.walk(selectList, event, null)

                delegate: BulkSelectRow {
                    id: selectRow
                    required property int index
                    required property string itemId
                    required property string name
                    objectName: "channelSelectRow"
                    width: ListView.view.width
                    label: name
                    focus: ListView.isCurrentItem
                    selected: sectionState.selection.revision >= 0 && sectionState.selection.isSelected(itemId)
                    onToggled: {
                        selectList.currentIndex = selectRow.index
                        sectionState.selection.toggle(selectRow.itemId)
                    }
                    onActiveFocusChanged: if (activeFocus) selectList.currentIndex = selectRow.index
                    onLeftPressed: selectBar.hideButton.forceActiveFocus()
                }
            }
        }
    }
}
