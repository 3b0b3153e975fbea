pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 1000
    height: 400

    TestClock { id: fakeClock }

    readonly property var headlines: ["Storm closes the northern pass", "Markets open higher", "Local team wins the cup"]

    Component {
        id: barComponent
        TickerBar { clock: fakeClock.clock; width: 900; headlines: root.headlines }
    }
    Component {
        id: tickerComponent
        HeadlineTicker { clock: fakeClock.clock; width: 600; fontSize: 16 }
    }

    TestCase {
        name: "HeadlineTicker"
        when: windowShown

        function findNamed(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = findNamed(c, name)
                if (found)
                    return found
            }
            return null
        }

        // Steps the crawl until `done()` holds, at most `limit` steps; returns the steps taken.
        function stepUntil(done, limit) {
            for (let i = 1; i <= limit; ++i) {
                fakeClock.advance(50)
                if (done())
                    return i
            }
            return -1
        }

        function test_a_bar_is_as_high_as_its_style_says_and_sizes_its_text_from_that() {
            const cases = [
                { style: TickerBarStyle.News, width: 1000 / 3, height: 50, font: 13.5 },
                { style: TickerBarStyle.News, width: 2000 / 3, height: 100, font: 21 },
                { style: TickerBarStyle.Sports, width: 487, height: 94, font: 21 },
                { style: TickerBarStyle.Sports, width: 200, height: 200 * 94 / 487, font: 13 },
            ]
            for (const c of cases) {
                const bar = createTemporaryObject(barComponent, root, { style: c.style, width: c.width })
                fuzzyCompare(bar.height, c.height, 1e-6, "height at " + c.width)
                fuzzyCompare(bar.fontSize, c.font, 1e-9, "font at " + c.height)
                compare(bar.ticker.fontSize, bar.fontSize)
                fuzzyCompare(bar.ticker.height, 1.45 * bar.fontSize, 1e-9)
                fuzzyCompare(bar.ticker.width, (TickerBarStyle.bandRight(c.style) - TickerBarStyle.bandLeft(c.style)) * c.width, 1e-6)
            }
        }

        function test_the_bar_draws_a_plain_rounded_plate_while_its_picture_does_not_ship() {
            const bar = createTemporaryObject(barComponent, root)
            const plate = findNamed(bar, "tickerBarPlate")
            verify(plate.visible)
            compare(plate.radius, 8)
            compare(plate.color, ZelvoTheme.bgSecondary)
        }

        function test_a_bar_without_sub_lines_shows_one_line_and_asks_for_no_reports() {
            const bar = createTemporaryObject(barComponent, root)
            verify(!bar.ticker.reportsLeading)
            verify(!findNamed(bar, "tickerSubLine").visible)
            fakeClock.advance(60000)
            verify(bar.ticker.ticker.offset > 0)
            compare(bar.ticker.ticker.leadingIndex, -1)
            compare(bar.leadingIndex, 0)
            verify(!findNamed(bar, "tickerSubLine").visible)
        }

        function test_the_second_line_follows_the_headline_at_the_left_edge() {
            const bar = createTemporaryObject(barComponent, root, { subLines: ["Alps", "Frankfurt", "Leeds"] })
            const sub = findNamed(bar, "tickerSubLine")
            verify(bar.ticker.reportsLeading)
            verify(sub.visible)
            compare(sub.text, "Alps", "the first headline's line from the start")
            compare(sub.textFormat, Text.PlainText)
            verify(stepUntil(() => bar.leadingIndex === 1, 2000) > 0)
            compare(sub.text, "Frankfurt")
            verify(stepUntil(() => bar.leadingIndex === 2, 2000) > 0)
            compare(sub.text, "Leeds")
            verify(stepUntil(() => bar.leadingIndex === 0, 4000) > 0, "the wrap brings the first back")
            compare(sub.text, "Alps")

            // Fewer sub-lines than headlines: a headline without one shows none.
            bar.subLines = ["Alps"]
            verify(stepUntil(() => bar.leadingIndex === 1, 2000) > 0)
            verify(!sub.visible)
        }

        function test_the_crawl_moves_by_its_offset_alone() {
            const ticker = createTemporaryObject(tickerComponent, root, { headlines: root.headlines })
            const strip = findNamed(ticker, "tickerStrip")
            const first = findNamed(ticker, "tickerCopy0")
            const second = findNamed(ticker, "tickerCopy1")
            compare(first.x, 600, "the text enters from the right edge")
            fuzzyCompare(second.x, 600 + ticker.ticker.loopWidth, 1e-9)
            compare(first.text, ticker.ticker.loopText)
            compare(first.textFormat, Text.PlainText)
            fuzzyCompare(ticker.height, 1.45 * 16, 1e-9)
            fakeClock.advance(500)
            fuzzyCompare(strip.x, -22, 1e-9)
            compare(first.x, 600)
        }

        function test_an_empty_ticker_is_a_zero_size_box_that_never_moves() {
            const ticker = createTemporaryObject(tickerComponent, root, { headlines: [] })
            verify(!ticker.visible)
            compare(ticker.implicitHeight, 0)
            fakeClock.advance(5000)
            compare(ticker.ticker.offset, 0)
        }

        function test_rich_text_in_a_headline_stays_plain() {
            const ticker = createTemporaryObject(tickerComponent, root, { headlines: ["<b>Bold</b> &amp; claims"] })
            const first = findNamed(ticker, "tickerCopy0")
            verify(first.text.startsWith("<b>Bold</b> &amp; claims"))
            compare(first.textFormat, Text.PlainText)
        }
    }
}
