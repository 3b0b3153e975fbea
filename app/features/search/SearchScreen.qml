import QtQuick
import QtQuick.Controls
import ZelvoView

// Not bound (ComponentBehavior): the shell's Loader makes this screen.
// The search tab: the scope pill and the search box, the four tabs with their counts, the
// answer's sections, or the recent searches and mood words while there is no query.
FocusScope {
    id: root

    readonly property SearchScreenController controller: search

    focus: true
    Component.onCompleted: ScreenTrace.shown("search")

    SearchScreenController {
        id: search
        onReleaseFocus: list.forceActiveFocus()
        // As a new model would: back to the top, the first line current. Each only when it is
        // not so already, as either lays the list out at once.
        onRowsRenewed: {
            const current = list.count > 0 ? 0 : -1
            if (list.currentIndex !== current)
                list.currentIndex = current
            if (!list.atYBeginning)
                list.positionViewAtBeginning()
        }
    }

    // Whole-program tests follow the focus by the name of the control holding it.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            let name = ""
            for (let item = root.Window.window.activeFocusItem; item; item = item.parent) {
                if (item === root) {
                    if (name !== "")
                        ScreenTrace.shown("searchFocus", name)
                    return
                }
                if (name === "" && item.objectName.startsWith("search"))
                    name = item.objectName
            }
        }
    }

    // Left and Right in the header go the way they point: the box lies after the pill, to
    // its left when mirrored. +1 towards the box, -1 towards the pill.
    function headerStep(key) {
        return DpadFocus.logicalStep(key, root.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight)
    }

    // Down from the header: the tab chips right below it while there is a query (the results
    // lie under them), else the idle view.
    function moveDown() {
        if (search.query !== "") {
            tabRow.focusChip(search.tab)
            return true
        }
        if (idle.visible) {
            idle.forceActiveFocus()
            return true
        }
        return false
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Row {
            id: header
            width: parent.width
            height: 48
            spacing: 12

            PlaylistSelector {
                id: scopePill
                objectName: "searchScopePill"
                compact: true
                showAll: true
                scopeOnly: true
                scope: PlaylistSelectorState.SearchScope
                width: Math.min(implicitWidth, 240)
                anchors.verticalCenter: parent.verticalCenter
                Keys.onLeftPressed: (event) => {
                    event.accepted = root.headerStep(event.key) > 0
                    if (event.accepted)
                        box.forceActiveFocus()
                }
                Keys.onRightPressed: (event) => {
                    event.accepted = root.headerStep(event.key) > 0
                    if (event.accepted)
                        box.forceActiveFocus()
                }
                Keys.onDownPressed: (event) => event.accepted = root.moveDown()
            }

            Rectangle {
                width: header.width - scopePill.width - header.spacing
                height: parent.height
                radius: 8
                color: ZelvoTheme.bgSecondary
                border.width: box.activeFocus ? 2 : 0
                border.color: ZelvoTheme.accent

                ZelvoIcon {
                    id: searchIcon
                    name: "search"
                    size: 22
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                }

                TextField {
                    id: box
                    objectName: "searchBox"
                    font.family: ZelvoTheme.bodyMedium.family
                    font.pixelSize: ZelvoTheme.bodyMedium.pixelSize
                    anchors.left: searchIcon.right
                    anchors.right: clearButton.visible ? clearButton.left : parent.right
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    // Set, not implicit: only a set alignment follows a mirrored layout, so the
                    // hint and a Latin query start on the right there too.
                    horizontalAlignment: TextInput.AlignLeft
                    background: null
                    color: ZelvoTheme.textPrimary
                    placeholderText: AppStringsX.tr("search_hint")
                    placeholderTextColor: ZelvoTheme.textSecondary
                    inputMethodHints: Qt.ImhNoPredictiveText
                    EnterKey.type: Qt.EnterKeySearch
                    text: search.text
                    onTextEdited: search.edit(text)
                    onAccepted: search.submit(text)
                    Keys.onDownPressed: (event) => event.accepted = root.moveDown()
                    Keys.onLeftPressed: (event) => {
                        event.accepted = cursorPosition === 0 && root.headerStep(event.key) < 0
                        if (event.accepted)
                            scopePill.forceActiveFocus()
                    }
                    Keys.onRightPressed: (event) => {
                        event.accepted = cursorPosition === 0 && root.headerStep(event.key) < 0
                        if (event.accepted)
                            scopePill.forceActiveFocus()
                    }
                }

                ZelvoIcon {
                    id: clearButton
                    objectName: "searchClear"
                    visible: box.text !== ""
                    name: "close"
                    size: 20
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    TapHandler {
                        onTapped: {
                            search.clearBox()
                            box.forceActiveFocus()
                        }
                    }
                }
            }
        }

        SearchTabRow {
            id: tabRow
            width: parent.width
            visible: search.query !== ""
            labels: search.tabLabels
            selected: search.tab
            onPicked: (index) => search.selectTab(index)
            onUpRequested: box.forceActiveFocus()
            Keys.onPressed: (event) => event.accepted = TypingToField.forward(box, event.key, event.text, event.modifiers, event.isAutoRepeat)
            onDownRequested: {
                if (search.view === "list" && list.count > 0) {
                    list.currentIndex = search.firstResultRow()
                    list.forceActiveFocus()
                }
            }
        }

        Item {
            id: body
            width: parent.width
            height: parent.height - header.height - (tabRow.visible ? tabRow.height + parent.spacing : 0) - parent.spacing

            SearchIdleView {
                id: idle
                anchors.fill: parent
                visible: search.view === "idle"
                recent: search.recentSearches
                moods: search.moodWords
                onPicked: (text) => search.pickQuery(text)
                onClearRequested: search.clearRecent()
                onUpRequested: box.forceActiveFocus()
            }

            BusyIndicator {
                objectName: "searchProgress"
                anchors.centerIn: parent
                running: visible
                visible: search.view === "loading"
            }

            EmptyState {
                objectName: "searchFailed"
                anchors.fill: parent
                visible: search.view === "failed"
                icon: "error_outline"
                title: AppStringsX.tr("search_failed")
                message: AppStringsX.tr("try_again")
            }

            EmptyState {
                objectName: "searchNoResults"
                anchors.fill: parent
                visible: search.view === "noResults"
                icon: "search_off"
                title: search.noResultsTitle
                message: AppStringsX.tr("try_different_spelling")
            }

            EmptyState {
                objectName: "searchNothingInTab"
                anchors.fill: parent
                visible: search.view === "nothingInTab"
                icon: "search_off"
                title: AppStringsX.tr("nothing_in_tab")
                message: AppStringsX.tr("try_all_tab")
            }

            ListView {
                id: list
                objectName: "searchResults"
                anchors.fill: parent
                visible: search.view === "list"
                clip: true
                spacing: 6
                model: search.rows
                keyNavigationEnabled: true
                highlightFollowsCurrentItem: true
                activeFocusOnTab: false

                Keys.onUpPressed: (event) => {
                    const i = search.nextResultRow(currentIndex, -1)
                    if (i < 0) {
                        tabRow.focusChip(search.tab)
                    } else {
                        currentIndex = i
                    }
                    event.accepted = true
                }
                Keys.onDownPressed: (event) => {
                    const i = search.nextResultRow(currentIndex, 1)
                    if (i >= 0)
                        currentIndex = i
                    event.accepted = true
                }

                delegate: SearchResultRow {
                    id: line
                    width: ListView.view.width
                    current: ListView.isCurrentItem && list.activeFocus
                    onOpened: search.openRow(line.kind, line.hitIndex, root)
                }
            }
        }
    }
}
