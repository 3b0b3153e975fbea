// Not "ComponentBehavior: Bound": the list's header and footer, and the bar's footer note, are
// made by the list and the bar, outside this file's context, which Qt refuses for bound
// components (the page then showed its episodes without its hero).
import QtQuick
import QtQuick.Controls
import ZelvoView

// The detail page of one series: the hero with its actions, the extras row, the season bar,
// the episode list, credits and "More like this", all in one scrolling list. State and rules
// are SeriesDetailController's; this file lays them out and moves the focus.
FocusScope {
    id: root

    required property DetailLaunch launch

    readonly property real inset: DetailMetrics.inset(width)
    readonly property bool wide: DetailMetrics.isWide(width)
    readonly property bool body: controller.status === SeriesDetailController.Body
    readonly property real thumbWidth: EpisodeCardMetrics.thumbWidthOf(width)

    // For children whose own property is named controller.
    readonly property SeriesDetailController pageController: controller

    SeriesDetailController {
        id: controller
        launch: root.launch
        screenWidth: root.width
        // The card heights follow the interface text scale.
        textScale: ZelvoTheme.textScale
    }

    ActivityScope {
        label: controller.activityLabel
    }

    Component.onCompleted: ScreenTrace.shown("seriesDetail", controller.name)
    Connections {
        target: controller
        function onFirstEpisodesShown() {
            Qt.callLater(() => {
                if (page.headerItem && DetailMetrics.onCurrentPage(root))
                    page.headerItem.focusFirstAction()
            })
            // The whole-program tests read what the page lists.
            ScreenTrace.shown("seriesEpisodes", AppStringsX.tr("season") + " " + controller.selectedSeason + " \u00b7 "
                              + controller.countText)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    DetailPage {
        anchors.fill: parent
        backdrop: controller.backdrop
        poster: controller.poster

        ListView {
            id: page
            objectName: "seriesPage"
            anchors.fill: parent
            clip: true
            focus: true
            // No current row: a current item would take the focus from the hero's first action
            // once the rows are laid out. Rows take the focus only when the keys reach them.
            currentIndex: -1
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 2 * root.height
            model: root.body ? controller.episodeRows : null
            header: pageHeader
            footer: pageFooter
            delegate: episodeRow

            // The page keeps its distance from the top when the hero above the rows grows or
            // shrinks (Play from start comes after a play, while the player lies over the page),
            // where a list keeps its content where it was and the top would slide out of view.
            property real fromTop: 0
            onContentYChanged: fromTop = contentY - originY
            onOriginYChanged: {
                if (!moving && !pageScroll.running)
                    contentY = originY + fromTop
            }

            NumberAnimation {
                id: pageScroll
                target: page
                property: "contentY"
                duration: 220
                easing.type: Easing.OutCubic
            }
        }
    }

    function focusRow(index: int): bool {
        const item = page.itemAtIndex(index)
        return item !== null && DpadFocus.moveFocus(item.card)
    }

    // The walk between the hero, the season bar and the rows, as the controller decides it; what
    // it passes goes on to the page keys below.
    function walk(event, from: int, index: int) {
        const header = page.headerItem
        if (!header)
            return
        const direction = root.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight
        const target = controller.keyTarget(from, index, event.key, direction, header.extrasShown, header.seasonPicker !== null,
                                            header.orderSwitch !== null)
        switch (target) {
        case SeriesDetailController.Stay:
            event.accepted = true
            break
        case SeriesDetailController.ToFirstAction:
            event.accepted = header.focusFirstAction()
            break
        case SeriesDetailController.ToExtras:
            event.accepted = header.focusExtras()
            break
        case SeriesDetailController.ToSeason:
            event.accepted = DpadFocus.moveFocus(header.seasonPicker)
            break
        case SeriesDetailController.ToSort:
            event.accepted = DpadFocus.moveFocus(header.orderSwitch)
            break
        case SeriesDetailController.ToFirstRow:
            event.accepted = root.focusRow(0)
            break
        default:
            break
        }
    }

    // Page keys: Down and Up move the focus when something lies that way, else scroll the page
    // by 40 % of its height; at either end the key passes on.
    Keys.onPressed: (event) => {
        // Left and Right go to the nearest control that way (rows hold their ends first).
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            event.accepted = !!root.Window.window && DpadFocus.moveFocusDirectionally(
                root.Window.window, event.key === Qt.Key_Left ? DpadFocus.Left : DpadFocus.Right)
            return
        }
        if (event.key !== Qt.Key_Down && event.key !== Qt.Key_Up)
            return
        const down = event.key === Qt.Key_Down
        if (root.Window.window && DpadFocus.moveFocusDirectionally(root.Window.window, down ? DpadFocus.Down : DpadFocus.Up)) {
            event.accepted = true
            return
        }
        const target = controller.pageScrollTarget(page.contentY - page.originY, Math.max(0, page.contentHeight - page.height),
                                                   root.height, down)
        if (target < 0)
            return
        pageScroll.stop()
        pageScroll.to = page.originY + target
        pageScroll.start()
        event.accepted = true
    }

    SharedByBanner {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        visible: controller.sharedBy !== ""
        name: controller.sharedBy
    }

    Component {
        id: pageHeader

        Column {
            id: header

            readonly property Item seasonPicker: episodeBar.visible && episodeBar.seasonPicker.visible ? episodeBar.seasonPicker : null
            readonly property Item orderSwitch: episodeBar.visible && episodeBar.orderSwitch.visible ? episodeBar.orderSwitch : null
            readonly property bool extrasShown: extrasSlot.visible

            function focusFirstAction(): bool {
                return heroBar.focusAction(controller.hero.firstActionId)
            }
            function focusExtras(): bool {
                return DpadFocus.moveFocusFirst([playFromStart, versionsAction.button, seriesTrailerAction])
            }

            width: page.width

            Connections {
                target: controller.hero
                function onFocusActionRequested(id) {
                    Qt.callLater(() => {
                        // A page popped while it loads lives on a while: the page below keeps the focus.
                        if (!DetailMetrics.onCurrentPage(header))
                            return
                        if (id === "trailer") {
                            if (seriesTrailerAction.visible && !seriesTrailerAction.activeFocus)
                                seriesTrailerAction.forceActiveFocus()
                            return
                        }
                        heroBar.focusAction(id)
                    })
                }
            }
            Component.onCompleted: {
                if (controller.tvMode)
                    Qt.callLater(() => { if (DetailMetrics.onCurrentPage(header)) header.focusFirstAction() })
            }

            DetailHeroReveal {
                width: parent.width

                DetailHero {
                    width: parent.width
                    backdrop: controller.backdrop
                    poster: controller.poster
                    title: controller.name
                    facts: root.body ? controller.facts : []
                    genres: root.body ? controller.genres : []
                    plot: root.body ? controller.plot : ""

                    DetailActionBar {
                        id: heroBar
                        objectName: "seriesActions"
                        visible: root.body
                        actions: controller.hero.actions
                        footer: controller.hero.footerText !== "" ? noEpisodesNote : null
                        onActivated: (id) => controller.hero.activate(id)
                        Keys.onPressed: (event) => root.walk(event, SeriesDetailController.Actions, -1)
                    }
                    Row {
                        visible: controller.status === SeriesDetailController.Loading
                        height: 50
                        spacing: 12
                        BusyIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            running: parent.visible
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppStringsX.tr("loading")
                        }
                    }
                    DetailRetryButton {
                        visible: controller.status === SeriesDetailController.Error
                        onRetry: controller.retry()
                    }
                }
            }

            // The extras row: on narrow layouts 12 px under the hero.
            Item {
                id: extrasSlot
                width: parent.width
                height: extras.visible ? extras.height + (root.wide ? 0 : 12) : 0
                visible: root.body && controller.hero.extrasShown

                DetailExtrasRow {
                    id: extras
                    x: root.inset
                    y: root.wide ? 0 : 12
                    width: parent.width - 2 * root.inset
                    Keys.onPressed: (event) => root.walk(event, SeriesDetailController.Extras, -1)

                    DetailAction {
                        id: playFromStart
                        objectName: "seriesFromStart"
                        visible: controller.hero.playFromStartShown
                        compact: true
                        icon: "replay"
                        label: AppStringsX.tr("play_from_start")
                        onTapped: controller.hero.playFromStart()
                        onActiveFocusChanged: controller.hero.setPlayFromStartFocused(activeFocus)
                    }
                    OtherVersionsAction {
                        id: versionsAction
                        playlistId: controller.hero.playlistId
                        itemId: controller.hero.seriesId
                        title: controller.hero.seriesName
                        year: controller.hero.seriesYear
                        series: true
                    }
                    DetailAction {
                        id: seriesTrailerAction
                        objectName: "seriesTrailer"
                        visible: controller.hero.trailerShown
                        compact: true
                        icon: "smart_display"
                        label: AppStringsX.tr("trailer")
                        onTapped: controller.hero.openTrailer()
                    }
                }
            }

            // While loading: three placeholder cards 56 px under the hero.
            Column {
                visible: controller.status === SeriesDetailController.Loading
                x: root.inset
                width: parent.width - 2 * root.inset
                topPadding: 56
                spacing: 8
                Repeater {
                    model: 3
                    EpisodeCardSkeleton {
                        width: parent.width
                        screenWidth: root.width
                        textScale: controller.textScale
                    }
                }
            }

            Item {
                visible: controller.status === SeriesDetailController.Error
                width: parent.width
                height: visible ? failure.implicitHeight + 24 : 0
                EmptyState {
                    id: failure
                    y: 24
                    width: parent.width
                    icon: "error_outline"
                    title: AppStringsX.tr("couldnt_load_series")
                    message: AppStringsX.tr("check_connection_try_again")
                }
            }

            EpisodeBar {
                id: episodeBar
                visible: root.body && controller.hasSeasons
                width: parent.width
                inset: root.inset
                controller: root.pageController
                Keys.onPressed: (event) => root.walk(event, episodeBar.orderSwitch.focused ? SeriesDetailController.Sort
                                                                                            : SeriesDetailController.Season, -1)
            }

            ZelvoText {
                visible: root.body && controller.episodes.length === 0
                x: root.inset
                width: parent.width - 2 * root.inset
                topPadding: 24
                bottomPadding: 24
                text: AppStringsX.tr("no_episodes")
            }

            Item {
                visible: root.body && controller.episodes.length > 0
                width: parent.width
                height: 8
            }
        }
    }

    Component {
        id: noEpisodesNote

        Row {
            spacing: 8
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "info_outline"
                size: 18
                color: ZelvoTheme.textSecondary
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.bodySmall
                wrapMode: Text.Wrap
                text: controller.hero.footerText
            }
        }
    }

    Component {
        id: episodeRow

        Item {
            id: row

            required property var episode
            required property int index
            readonly property Item card: card

            width: page.width
            height: controller.itemExtent

            EpisodeCard {
                id: card
                objectName: "episodeCard"
                x: root.inset
                width: row.width - 2 * root.inset
                height: row.height - 8
                image: row.episode.image
                code: row.episode.code
                meta: row.episode.meta
                title: row.episode.title
                plot: row.episode.plot
                progress: row.episode.progress
                thumbWidth: root.thumbWidth
                textScale: controller.textScale
                onPlay: controller.playEpisode(row.index)
                onMarkWatched: controller.markWatched(row.index)
                onFocusedChanged: {
                    if (focused)
                        page.positionViewAtIndex(row.index, ListView.Contain)
                }

                Keys.onPressed: (event) => root.walk(event, SeriesDetailController.Row, row.index)
            }
        }
    }

    Component {
        id: pageFooter

        Column {
            width: page.width
            visible: root.body
            topPadding: 8

            CreditRow {
                x: root.inset
                width: parent.width - 2 * root.inset
                label: AppStringsX.tr("director")
                value: controller.director
            }
            CreditRow {
                x: root.inset
                width: parent.width - 2 * root.inset
                label: AppStringsX.tr("cast")
                value: controller.castText
            }
            ZelvoText {
                visible: text !== ""
                x: root.inset
                width: parent.width - 2 * root.inset
                topPadding: 8
                textStyle: ZelvoTheme.labelSmall
                color: ZelvoTheme.textTertiary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                text: controller.lookupCredit
            }
            ZelvoText {
                visible: text !== ""
                x: root.inset
                width: parent.width - 2 * root.inset
                topPadding: 8
                textStyle: ZelvoTheme.labelSmall
                color: ZelvoTheme.textTertiary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                text: controller.wikipediaCredit
            }
            DetailMoreLikeRail {
                width: parent.width
                items: controller.moreLike
                onOpened: (index) => controller.openMoreLike(index)
            }
            Item {
                width: parent.width
                height: 24
            }
        }
    }
}
