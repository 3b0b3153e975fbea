import QtQuick
import QtTest
import ZelvoView

// The hub's blocks and cards as the category screen and the home rails lay them out: rows of
// cards from 800 px and one sideways row below, cam rows by the window's columns, and a card's
// focus border and duration chip.
Item {
    id: root
    width: 820
    height: 700

    function cards(n, live) {
        const list = []
        for (let i = 1; i <= n; ++i)
            list.push(live ? { id: "l" + i, title: "Live " + i, image: "" }
                           : { id: "v" + i, title: "Video " + i, thumb: "", duration: i === 1 ? "1h 2m" : "" })
        return list
    }

    Component {
        id: block
        HubCollectionGrid {}
    }

    Component {
        id: bannerComponent
        Item {
            property alias banner: banner
            width: 800
            height: 200
            HubCategoryBanner {
                id: banner
                anchors.fill: parent
                title: "Crime"
                icon: "widgets"
                picture: "assets/hub/banner_crime.webp"
            }
        }
    }

    TestCase {
        name: "HubPages"
        when: windowShown

        function named(from, name) {
            if (!from)
                return null
            if (from.objectName === name)
                return from
            for (let i = 0; i < from.children.length; ++i) {
                const found = named(from.children[i], name)
                if (found)
                    return found
            }
            if (from.contentItem && from.contentItem !== from) {
                const inside = named(from.contentItem, name)
                if (inside)
                    return inside
            }
            return null
        }

        function test_videosLieInRowsFromEightHundredPixels_data() {
            return [
                { tag: "799", width: 799, rows: false },
                { tag: "800", width: 800, rows: true },
            ]
        }
        function test_videosLieInRowsFromEightHundredPixels(data) {
            const grid = createTemporaryObject(block, root, {
                width: data.width - 32, windowWidth: data.width, columns: data.width >= 800 ? 5 : 3,
                block: { title: "Collection", cards: root.cards(12), viewAll: true, viewAllLabel: "View all 340" } })
            verify(grid)
            waitForRendering(grid)
            compare(named(grid, "hubBlockRows").visible, data.rows)
            compare(named(grid, "hubBlockStrip").visible, !data.rows)
            compare(named(grid, "hubViewAllLabel").text, "View all 340")
            if (data.rows) {
                const first = named(grid, "hubVideoCard0")
                const sixth = named(grid, "hubVideoCard5")
                compare(sixth.y, first.y + 150 + 12)
                compare(sixth.x, first.x)
                compare(first.height, 150)
            } else {
                const strip = named(grid, "hubBlockStrip")
                compare(strip.height, 150)
                const first = named(strip, "hubVideoCard0")
                verify(first)
                compare(first.width, (data.width - 32) / 2.3)
            }
        }

        function test_camsLieInRowsOfTheWindowsColumns_data() {
            return [
                { tag: "3 at 600", cams: 3, rows: 1 },
                { tag: "20 shown of 21 at 600", cams: 20, rows: 7 },
            ]
        }
        function test_camsLieInRowsOfTheWindowsColumns(data) {
            const grid = createTemporaryObject(block, root, {
                width: 568, windowWidth: 600, columns: 3, live: true,
                block: { name: "Alpha", credit: "Pictures: Alpha", cards: root.cards(data.cams, true), viewAll: data.cams > 3, viewAllLabel: "View all 21" } })
            verify(grid)
            waitForRendering(grid)
            const rows = named(grid, "hubBlockRows")
            compare(rows.visible, true)
            compare(rows.height, data.rows * 150 + (data.rows - 1) * 12)
            const third = named(grid, "hubCamCard2")
            compare(third.y, named(grid, "hubCamCard0").y)
            verify(named(third, "hubLiveChip").visible)
            compare(named(grid, "hubViewAll").visible, data.cams > 3)
            compare(named(grid, "hubBlockCredit").text, "Pictures: Alpha")
        }

        function test_aFocusedCardHasAWhiteBorderAndItsDuration() {
            const grid = createTemporaryObject(block, root, {
                width: 788, windowWidth: 820, columns: 5, block: { title: "C", cards: root.cards(2) } })
            verify(grid)
            const first = named(grid, "hubVideoCard0")
            const box = named(first, "hubCardBox")
            compare(box.border.width, 2)
            compare(String(box.border.color), "#00000000")
            first.forceActiveFocus()
            tryVerify(() => first.focused)
            compare(Qt.colorEqual(box.border.color, "white"), true)
            verify(named(first, "hubDurationChip").visible)
            verify(!named(named(grid, "hubVideoCard1"), "hubDurationChip").visible)
            compare(named(first, "hubCardTitle").text, "Video 1")
        }

        function test_theBannerDrawsItsFallbackMirroredInArabicLayout_data() {
            return [ { tag: "left to right", mirrored: false }, { tag: "mirrored", mirrored: true } ]
        }
        function test_theBannerDrawsItsFallbackMirroredInArabicLayout(data) {
            const frame = createTemporaryObject(bannerComponent, root)
            frame.LayoutMirroring.childrenInherit = true
            frame.LayoutMirroring.enabled = data.mirrored
            const banner = frame.banner
            const icon = named(banner, "hubBannerIcon")
            verify(named(banner, "hubBannerFallback").visible, "no banner picture ships")
            compare(icon.size, 72)
            compare(banner.mirrored, data.mirrored)
            // The icon sits near the leading edge, the texts clear of it.
            const texts = named(banner, "hubBannerTitle").parent
            if (data.mirrored) {
                verify(icon.x + icon.width > banner.width - 100)
                verify(texts.x + texts.width < icon.x, texts.x + " " + texts.width + " " + icon.x)
            } else {
                verify(icon.x < 100)
                verify(texts.x > icon.x + icon.width)
            }
        }
    }
}
