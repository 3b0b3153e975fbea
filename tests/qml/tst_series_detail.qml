pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: stage
    width: 900
    height: 400

    Component {
        id: cardComponent
        EpisodeCard {
            width: 700
            height: EpisodeCardMetrics.heightOf(textScale, 1280)
            code: "S2 E5"
            meta: ["45m", "2019"]
            title: "Lies"
            plot: "  The plot.  "
            thumbWidth: EpisodeCardMetrics.thumbWidthOf(1280)
        }
    }
    Component {
        id: skeletonComponent
        EpisodeCardSkeleton {
            width: 700
            screenWidth: 1280
        }
    }

    Component {
        id: screenComponent
        SeriesDetailScreen {
            width: 1280
            height: 800
            launch: null
        }
    }

    SignalSpy { id: playSpy; signalName: "play" }
    SignalSpy { id: markSpy; signalName: "markWatched" }

    TestCase {
        name: "SeriesDetailCards"
        when: windowShown

        function makeCard(props: var): EpisodeCard {
            const card = createTemporaryObject(cardComponent, stage, props)
            verify(card)
            playSpy.clear()
            playSpy.target = card
            markSpy.clear()
            markSpy.target = card
            return card
        }

        function test_activating_plays_and_the_more_gesture_marks_as_watched() {
            const card = makeCard({})
            card.forceActiveFocus()
            tryVerify(() => card.focused)
            keyClick(Qt.Key_Return)
            compare(playSpy.count, 1)
            compare(markSpy.count, 0)
            keyClick(Qt.Key_Menu)
            compare(markSpy.count, 1)
            mouseClick(card, 20, 20, Qt.RightButton)
            compare(markSpy.count, 2)
            compare(playSpy.count, 1)
            compare(findChild(card, "episodeTitle").text, "Lies")
            compare(findChild(card, "episodeTitle").textFormat, Text.PlainText)
        }

        function test_the_progress_bar_shows_only_with_progress_and_an_empty_one_at_zero() {
            const data = [
                { progress: -1, shown: false },
                { progress: 0, shown: true },
                { progress: 0.5, shown: true },
            ]
            for (const row of data) {
                const card = makeCard({ progress: row.progress })
                compare(findChild(card, "episodeProgress").visible, row.shown, "progress " + row.progress)
            }
        }

        function test_cards_and_placeholders_are_as_tall_as_the_list_expects_at_any_text_scale() {
            for (const scale of [1.0, 1.5]) {
                const card = makeCard({ textScale: scale })
                const skeleton = createTemporaryObject(skeletonComponent, stage, { textScale: scale })
                compare(card.height, EpisodeCardMetrics.heightOf(scale, 1280))
                compare(skeleton.height, card.height, "scale " + scale)
            }
            verify(EpisodeCardMetrics.heightOf(1.5, 1280) > EpisodeCardMetrics.heightOf(1.0, 1280))
        }
    
        // The list makes its header and footer itself: both must exist even before any body.
        function test_the_page_list_makes_its_header_and_footer() {
            const screen = createTemporaryObject(screenComponent, stage)
            verify(screen)
            const page = findChild(screen, "seriesPage")
            verify(page)
            tryVerify(() => page.headerItem !== null && page.footerItem !== null)
        }
    }
}
