pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A film's detail page: the hero with the action bar, the extras row, credits and the more-like
// rail in one scrolling list. Everything it shows and does comes from its controller; pushed by
// openMovieDetail with the launch.
FocusScope {
    id: root

    required property DetailLaunch launch
    readonly property MovieDetailController controller: detail
    readonly property bool wide: DetailMetrics.isWide(root.width)
    readonly property real inset: DetailMetrics.inset(root.width)

    focus: true
    // Play takes the focus once the page is on the stack (the page is made before it is shown).
    Component.onCompleted: {
        ScreenTrace.shown("movieDetail", detail.name)
        Qt.callLater(root.focusAction, "play")
    }

    MovieDetailController {
        id: detail
        launch: root.launch
        view: root
        pageWidth: root.width
    }
    ActivityScope {
        label: detail.activityLabel
    }

    // Gives an action the focus back after the next frame, unless the page went (a page popped
    // while it loads lives on a while) or the action already has it.
    function focusAction(id: string) {
        if (!root.visible || !DetailMetrics.onCurrentPage(root))
            return
        if (id === "restart" || id === "trailer") {
            const extra = extrasRepeater.itemFor(id)
            if (extra !== null && !extra.activeFocus)
                DpadFocus.moveFocus(extra)
            return
        }
        actionBar.focusAction(id)
    }
    Connections {
        target: detail
        function onFocusRequested(id: string) {
            Qt.callLater(root.focusAction, id)
        }
    }

    // Up and Down move the focus when there is somewhere to go, else scroll by 40 % of the page.
    Keys.onPressed: (event) => {
        // Left and Right go to the nearest control that way (the rows hold their ends first).
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            event.accepted = DpadFocus.moveFocusDirectionally(root.Window.window,
                                                              event.key === Qt.Key_Left ? DpadFocus.Left : DpadFocus.Right)
            return
        }
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down)
            return
        const up = event.key === Qt.Key_Up
        if (DpadFocus.moveFocusDirectionally(root.Window.window, up ? DpadFocus.Up : DpadFocus.Down)) {
            event.accepted = true
            return
        }
        const top = body.originY
        const bottom = Math.max(top, body.contentHeight + body.originY - body.height)
        const from = scroller.running ? scroller.to : body.contentY
        const to = Math.min(bottom, Math.max(top, from + (up ? -0.4 : 0.4) * root.height))
        if (Math.abs(to - body.contentY) < 1)
            return
        scroller.stop()
        scroller.from = body.contentY
        scroller.to = to
        scroller.start()
        event.accepted = true
    }
    NumberAnimation {
        id: scroller
        target: body
        property: "contentY"
        duration: 220
        easing.type: Easing.OutCubic
    }

    DetailPage {
        anchors.fill: parent
        backdrop: detail.backdrop
        poster: detail.poster

        Flickable {
            id: body
            objectName: "movieDetailBody"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: body.width

                DetailHeroReveal {
                    width: column.width

                    DetailHero {
                        id: hero
                        width: parent.width
                        backdrop: detail.backdrop
                        poster: detail.poster
                        title: detail.name
                        facts: detail.status === "error" ? [] : detail.facts
                        genres: detail.status === "error" ? [] : detail.genres
                        plot: detail.status === "error" ? "" : detail.plot

                        DetailActionBar {
                            id: actionBar
                            objectName: "movieActionBar"
                            visible: detail.status !== "error"
                            actions: detail.actions
                            onActivated: (id) => detail.activate(id)
                        }
                        DetailRetryButton {
                            objectName: "movieRetry"
                            visible: detail.status === "error"
                            focus: visible
                            onRetry: detail.retry()
                        }
                    }
                }

                // No extras: the row takes no space.
                Item {
                    visible: detail.status !== "error" && (detail.extras.length > 0 || versionsAction.count > 0)
                    width: column.width
                    height: visible ? extrasRow.y + extrasRow.height : 0

                    DetailExtrasRow {
                        id: extrasRow
                        objectName: "movieExtras"
                        // Wide: the frames line up with the bar's, right under it.
                        x: root.wide ? root.inset - 3 : root.inset
                        y: root.wide ? 0 : 12
                        width: column.width - x - root.inset

                        Repeater {
                            id: extrasRepeater

                            function itemFor(id: string): Item {
                                for (const repeater of [extrasRepeater, trailerRepeater]) {
                                    for (let i = 0; i < repeater.count; ++i) {
                                        const item = repeater.itemAt(i)
                                        if (item !== null && item.objectName === "movieExtra:" + id)
                                            return item
                                    }
                                }
                                return null
                            }

                            model: detail.extras.filter(e => e.id === "restart")
                            DetailAction {
                                id: extra
                                required property var modelData
                                readonly property string actionId: modelData.id
                                objectName: "movieExtra:" + actionId
                                compact: true
                                icon: modelData.icon
                                label: modelData.label
                                onTapped: detail.activate(extra.actionId)
                                onActiveFocusChanged: detail.noteFocus(extra.actionId, extra.activeFocus)
                            }
                        }
                        OtherVersionsAction {
                            id: versionsAction
                            playlistId: detail.versionsPlaylistId
                            itemId: detail.streamId
                            title: detail.name
                            year: detail.year
                        }
                        Repeater {
                            id: trailerRepeater

                            model: detail.extras.filter(e => e.id !== "restart")
                            DetailAction {
                                id: extra
                                required property var modelData
                                readonly property string actionId: modelData.id
                                objectName: "movieExtra:" + actionId
                                compact: true
                                icon: modelData.icon
                                label: modelData.label
                                onTapped: detail.activate(extra.actionId)
                                onActiveFocusChanged: detail.noteFocus(extra.actionId, extra.activeFocus)
                                onFocusedChanged: if (extra.focused) ScreenTrace.shown("detailFocus", extra.actionId)
                            }
                        }
                    }
                }

                Column {
                    objectName: "movieCredits"
                    visible: detail.status !== "error"
                    x: root.inset
                    width: column.width - 2 * root.inset
                    topPadding: 12

                    CreditRow {
                        width: parent.width
                        label: AppStringsX.tr("director")
                        value: detail.director
                    }
                    CreditRow {
                        width: parent.width
                        label: AppStringsX.tr("cast")
                        value: detail.cast
                    }
                    Item {
                        width: 1
                        height: 12
                        visible: detail.attribution.length > 0
                    }
                    ZelvoText {
                        width: parent.width
                        visible: detail.attribution.length > 0
                        textStyle: ZelvoTheme.bodySmall
                        color: ZelvoTheme.textTertiary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        text: detail.attribution
                    }
                }

                DetailMoreLikeRail {
                    objectName: "movieMoreLike"
                    visible: detail.status !== "error"
                    width: column.width
                    items: detail.moreLike
                    onOpened: (index) => detail.openMoreLike(index)
                }

                Item {
                    width: 1
                    height: 24
                }

                EmptyState {
                    objectName: "movieDetailError"
                    visible: detail.status === "error"
                    width: column.width
                    height: visible ? implicitHeight : 0
                    icon: "error_outline"
                    title: AppStringsX.tr("couldnt_load_title")
                    message: AppStringsX.tr("check_connection_try_again")
                }
            }
        }
    }

    SharedByBanner {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        name: detail.sharedBy
    }
}
