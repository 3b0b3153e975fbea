// No bound components here: Qt 6.4 cannot hand them to a Loader or a view.

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: film
        HeroItem {
            property int watched: 0
            property int infos: 0
            tag: "New"
            onWatch: watched++
            onMoreInfo: infos++
        }
    }
    Component {
        id: bareFilm
        HeroItem {
            property int watched: 0
            tag: "Film"
            onWatch: watched++
        }
    }
    Component {
        id: listed
        HeroItem {
            tag: "Series"
            onWatch: {}
            onMoreInfo: {}
            onMyList: {}
        }
    }
    Component {
        id: liveItem
        HeroItem {
            id: self
            property int recorded: 0
            tag: "Live"
            isLive: true
            actions: [
                HeroAction { icon: "play_arrow"; label: "Watch"; emphasised: true; onPressed: {} },
                HeroAction { icon: "fiber_manual_record"; label: "Record"; onPressed: self.recorded++ },
                HeroAction { icon: "list"; label: "Guide" }
            ]
        }
    }
    Component {
        id: deadFirstAction
        HeroItem {
            tag: "Live"
            actions: [
                HeroAction { label: "Unavailable" },
                HeroAction { label: "Record"; onPressed: {} }
            ]
        }
    }
    Component {
        id: background
        Rectangle { objectName: "customBackground"; color: "#224" }
    }

    // A hero over a focusable item below it; keys the hero passes on are counted by the host.
    Component {
        id: scene
        Item {
            id: host
            property int passedOn: 0
            property int ups: 0
            property alias hero: hero
            property alias clock: clock
            property alias below: below
            anchors.fill: parent
            Keys.onPressed: (event) => { host.passedOn++; event.accepted = true }

            TestClock { id: clock }
            HeroCarousel {
                id: hero
                width: 1280
                height: 420
                windowWidth: 1280
                windowHeight: 720
                clock: clock.clock
                onUp: host.ups++
            }
            ZelvoFocusable {
                id: below
                y: 500
                width: 100
                height: 40
                onTap: {}
            }
        }
    }

    // A page that scrolls, with the hero at its top.
    Component {
        id: page
        Flickable {
            property alias hero: hero
            width: 1280
            height: 400
            contentHeight: 1400
            HeroCarousel {
                id: hero
                width: 1280
                height: 420
                windowWidth: 1280
                windowHeight: 720
            }
        }
    }

    Component {
        id: slideScene
        HeroSlide {
            width: 600
            height: 340
        }
    }

    Component {
        id: overlayScene
        HeroOverlay {
            width: 1248
            height: 420
            windowHeight: 720
        }
    }

    // The wide overlay and slide under a layout that is mirrored or not, as the root view sets it.
    Component {
        id: directedScene
        Item {
            id: directed
            property bool mirrored: false
            property HeroItem item
            property alias overlay: overlay
            property alias slide: slide
            width: 1248
            height: 420
            LayoutMirroring.enabled: directed.mirrored
            LayoutMirroring.childrenInherit: true
            HeroSlide {
                id: slide
                anchors.fill: parent
                item: directed.item
            }
            HeroOverlay {
                id: overlay
                anchors.fill: parent
                windowHeight: 720
                item: directed.item
            }
        }
    }

    TestCase {
        id: test
        name: "HeroCarousel"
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

        function findLabelled(item, label) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.label === label)
                    return c
                const found = findLabelled(c, label)
                if (found)
                    return found
            }
            return null
        }

        function films(host, n) {
            const list = []
            for (let i = 0; i < n; ++i)
                list.push(film.createObject(host, { key: "k" + i, title: "Film " + i }))
            return list
        }

        function makeHero(n) {
            const host = createTemporaryObject(scene, root)
            host.hero.items = films(host, n)
            waitForRendering(host)
            return host
        }

        function test_oneItemHasNoAutoplayChevronsOrDotsAndPassesArrowsOn() {
            const host = makeHero(1)
            const hero = host.hero
            hero.billboard.forceActiveFocus()
            verify(!hero.controller.autoplayRunning)
            host.clock.advance(40000)
            compare(hero.controller.currentIndex, 0)
            verify(!findNamed(hero, "heroChevronLeft").visible)
            verify(!findNamed(hero, "heroChevronRight").visible)
            verify(!findNamed(hero, "heroPageDots").visible)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(host.passedOn, 2)
            compare(hero.controller.currentIndex, 0)
        }

        function test_autoplayTurnsEveryEighteenSecondsUnlessHeld() {
            const host = makeHero(5)
            const c = host.hero.controller
            verify(findNamed(host.hero, "heroChevronRight").visible)
            verify(findNamed(host.hero, "heroPageDots").visible)
            host.clock.advance(17999)
            compare(c.currentIndex, 0)
            host.clock.advance(1)
            compare(c.currentIndex, 1)
            host.clock.advance(18000)
            compare(c.currentIndex, 2)

            // Focus inside the hero holds it; focus elsewhere on the page lets it go on.
            host.hero.billboard.forceActiveFocus()
            verify(c.heroHasFocus)
            host.clock.advance(60000)
            compare(c.currentIndex, 2)
            host.below.forceActiveFocus()
            verify(!c.heroHasFocus)
            host.clock.advance(18000)
            compare(c.currentIndex, 3)

            // A previewing slide is not turned away from.
            c.currentItem.previewing = true
            host.clock.advance(60000)
            compare(c.currentIndex, 3)
            c.currentItem.previewing = false
            host.clock.advance(18000)
            compare(c.currentIndex, 4)
            host.clock.advance(18000)
            compare(c.currentIndex, 0, "wraps around")
        }

        function test_heldRightTurnsOnePageEvery350ms() {
            const host = makeHero(5)
            const c = host.hero.controller
            host.hero.billboard.forceActiveFocus()
            const turns = []
            c.turnRequested.connect((index, step, kind) => turns.push(host.clock.monotonicMs()))
            verify(c.handleKey(Qt.Key_Right, false))
            for (let t = 50; t <= 1000; t += 50) {
                host.clock.advance(50)
                verify(c.handleKey(Qt.Key_Right, true), "a throttled repeat is still handled")
            }
            compare(turns, [0, 350, 700])
            compare(c.currentIndex, 3)

            // Single presses are never held back.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Left)
            compare(c.currentIndex, 4)
            keyClick(Qt.Key_Right)
            compare(c.currentIndex, 0)
            const pages = findNamed(host.hero, "heroPages")
            tryCompare(pages, "currentIndex", 0)
            wait(400)

            // A turn that interrupts another still lands on its page.
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(c.currentIndex, 2)
            wait(400)
            compare(pages.currentIndex, 2)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(c.currentIndex, 4)
            wait(400)
            compare(pages.currentIndex, 4)
        }

        function test_newListKeepsTheCurrentSlideByKey() {
            const host = makeHero(5)
            const c = host.hero.controller
            c.currentIndex = 3
            const moved = film.createObject(host, { key: "k3", title: "Film 3 (renamed)" })
            host.hero.items = [moved].concat(films(host, 4))
            compare(c.currentIndex, 0)
            compare(c.currentItem, moved)
            tryCompare(findNamed(host.hero, "heroPages"), "currentIndex", 0)

            // Same titles at the same places: nothing moves.
            c.currentIndex = 2
            const again = [moved].concat(films(host, 4))
            host.hero.items = again
            compare(c.currentIndex, 2)
            compare(c.currentItem, again[2])

            // By title when there is no key, else back to the first.
            const a = film.createObject(host, { title: "Alpha" })
            const b = film.createObject(host, { title: "Beta" })
            host.hero.items = [a, b]
            c.currentIndex = 1
            host.hero.items = [film.createObject(host, { title: "Beta" }), film.createObject(host, { title: "Gamma" }), a]
            compare(c.currentIndex, 0)
            c.currentIndex = 1
            host.hero.items = [film.createObject(host, { title: "Delta" }), film.createObject(host, { title: "Epsilon" })]
            compare(c.currentIndex, 0, "nothing matches: the first")
        }

        function test_selectRunsWatchOnceAndNotOnRepeat() {
            const host = makeHero(3)
            const c = host.hero.controller
            host.hero.billboard.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(c.currentItem.watched, 1)
            verify(c.handleKey(Qt.Key_Select, true))
            compare(c.currentItem.watched, 1)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            verify(c.handleKey(Qt.Key_Select, false))
            compare(c.currentItem.watched, 3)
        }

        function test_downLandsOnWatchNowAndUpComesBack() {
            const host = makeHero(3)
            const hero = host.hero
            hero.billboard.forceActiveFocus()
            keyClick(Qt.Key_Down)
            const watch = hero.overlay.watchNode
            compare(watch.objectName, "heroWatchNow")
            verify(watch.activeFocus)
            verify(hero.controller.heroHasFocus)
            keyClick(Qt.Key_Up)
            verify(hero.billboard.activeFocus)
            const more = findNamed(hero.overlay, "heroMoreInfo")
            more.forceActiveFocus()
            keyClick(Qt.Key_Up)
            verify(hero.billboard.activeFocus)
            keyClick(Qt.Key_Up)
            compare(host.ups, 1)
            verify(hero.billboard.activeFocus)

            // A live item's first action holds the node.
            const live = liveItem.createObject(host, { key: "live", title: "News 24", meta: "Now on air" })
            hero.items = [live, film.createObject(host, { title: "Other" })]
            waitForRendering(hero)
            hero.billboard.forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(hero.overlay.watchNode.activeFocus)
            compare(hero.overlay.watchNode.label, "Watch")
            findLabelled(hero.overlay, "Record").forceActiveFocus()
            keyClick(Qt.Key_Up)
            verify(hero.billboard.activeFocus)
        }

        function test_focusingTheBillboardScrollsThePageToItsTop() {
            const flick = createTemporaryObject(page, root)
            flick.hero.items = films(flick, 2)
            flick.contentY = 300
            flick.hero.billboard.forceActiveFocus()
            verify(flick.hero.controller.billboardFocused)
            tryCompare(flick, "contentY", 0, 1000)
        }

        function test_aFirstActionWithoutHandlerLeavesDownUnhandled() {
            const host = createTemporaryObject(scene, root)
            host.hero.items = [deadFirstAction.createObject(host, { title: "Dead" })]
            waitForRendering(host)
            host.hero.billboard.forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(host.hero.billboard.activeFocus)
            compare(host.passedOn, 1)
        }

        function test_slideBackgroundsInOrder() {
            const data = [
                { props: { background: background, assetImage: "assets/hero/x.webp", gradient: ["#f00"] }, kind: "background", shown: "heroBackground" },
                { props: { assetImage: "assets/hero/x.webp" }, kind: "asset", shown: "heroAssetImage" },
                { props: {}, kind: "backdrop", shown: "heroBackdrop" },
                { props: { gradient: ["#123456", "#654321"], icon: "live_tv" }, kind: "featureArt", shown: "heroFeatureArt" },
            ]
            const layers = ["heroBackground", "heroAssetImage", "heroBackdrop", "heroFeatureArt"]
            for (const row of data) {
                const props = Object.assign({ title: row.kind }, row.props)
                const item = bareFilm.createObject(root, props)
                const slide = createTemporaryObject(slideScene, root, { item: item })
                compare(slide.backgroundKind, row.kind)
                for (const layer of layers)
                    compare(findNamed(slide, layer).active, layer === row.shown, row.kind + ": " + layer)
                item.destroy()
            }
            const custom = bareFilm.createObject(root, { title: "c", background: background })
            const slide = createTemporaryObject(slideScene, root, { item: custom })
            verify(findNamed(slide, "customBackground"))
            custom.destroy()
        }

        function test_accentColourComesFromTheFirstGradientColour() {
            const plain = bareFilm.createObject(root, { title: "p" })
            const coloured = bareFilm.createObject(root, { title: "c", gradient: ["#ff8800", "#0000ff"] })
            verify(Qt.colorEqual(plain.accentColor(ZelvoTheme.accent), ZelvoTheme.accent))
            verify(Qt.colorEqual(coloured.accentColor(ZelvoTheme.accent), "#ff8800"))
            const slide = createTemporaryObject(slideScene, root, { item: coloured, wide: false, current: true })
            verify(Qt.colorEqual(slide.accent, "#ff8800"))
            // The first badge falls back to the accent; a tag colour wins.
            verify(Qt.colorEqual(findNamed(slide, "heroTag").fill, "#ff8800"))
            coloured.tagColor = "#00ff00"
            verify(Qt.colorEqual(coloured.tagColorOr(slide.accent), "#00ff00"))
            plain.destroy()
            coloured.destroy()
        }

        function test_theWideCopyStartsAtTheSideLinesStartFrom_data() {
            return [{ tag: "left to right", mirrored: false }, { tag: "mirrored", mirrored: true }]
        }
        function test_theWideCopyStartsAtTheSideLinesStartFrom(data) {
            const item = film.createObject(root, { title: "Free Hub", rating: "8.1", meta: "100% FREE",
                                                   description: "Everything free", posterUrl: "http://img.example/p.jpg" })
            const scene = createTemporaryObject(directedScene, root, { mirrored: data.mirrored, item: item })
            waitForRendering(scene)
            // Where each part begins, as a share of the width from the side lines start from.
            const startShare = (part) => {
                const left = part.mapToItem(scene, 0, 0).x
                const right = part.mapToItem(scene, part.width, 0).x
                return (data.mirrored ? scene.width - Math.max(left, right) : Math.min(left, right)) / scene.width
            }
            const fromStart = (name) => {
                const part = findNamed(scene, name)
                verify(part && part.visible, name)
                return startShare(part)
            }
            verify(fromStart("heroCopyBlock") < 0.05, "the copy block")
            verify(fromStart("heroTitle") < 0.05, "the title")
            verify(fromStart("heroWatchNow") < 0.05, "the first button")
            verify(fromStart("heroPosterCard") > 0.7, "the poster card lies at the other end")
            // A Latin title keeps to the left by its own direction unless told its start.
            const title = findNamed(scene, "heroTitle")
            compare(title.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft)
            compare(findNamed(scene, "heroDescription").effectiveHorizontalAlignment, title.effectiveHorizontalAlignment)
            compare(findNamed(scene, "heroMeta").effectiveHorizontalAlignment, title.effectiveHorizontalAlignment)
            // The rating chip leads the meta line.
            const chip = findNamed(scene, "heroMeta").parent.children[0]
            verify(chip.visible && startShare(chip) < fromStart("heroMeta"), "the chip before the meta text")
            item.destroy()
        }

        function test_anActionWithoutHandlerIsDrawnButInert() {
            const item = liveItem.createObject(root, { title: "Live" })
            const overlay = createTemporaryObject(overlayScene, root, { item: item })
            waitForRendering(overlay)
            const guide = findLabelled(overlay, "Guide")
            const record = findLabelled(overlay, "Record")
            verify(guide.visible)
            verify(!guide.actionable)
            verify(record.actionable)
            guide.forceActiveFocus()
            verify(!guide.activeFocus)
            record.forceActiveFocus()
            verify(record.activeFocus)
            mouseClick(guide)
            compare(item.recorded, 0)
            mouseClick(record)
            compare(item.recorded, 1)
            // Each live button has the row's share of the block's width.
            compare(guide.width, 160)
            item.destroy()
        }

        function test_wideOverlayButtons() {
            const bare = bareFilm.createObject(root, { title: "Bare" })
            const overlay = createTemporaryObject(overlayScene, root, { item: bare })
            verify(!findNamed(overlay, "heroMoreInfo").visible, "no onMoreInfo: Watch alone")
            compare(findNamed(overlay, "heroWatchNow").label, AppStringsX.tr("watch_now"))
            compare(AppStringsX.tr("watch_now"), "Watch Now")
            const full = film.createObject(root, { title: "Full", watchLabel: "Resume" })
            overlay.item = full
            verify(findNamed(overlay, "heroMoreInfo").visible)
            compare(findNamed(overlay, "heroMoreInfo").label, "More Info")
            compare(findNamed(overlay, "heroWatchNow").label, "Resume")
            verify(!findNamed(overlay, "heroMyList"), "the wide overlay has no My List")
            bare.destroy()
            full.destroy()
        }

        function test_narrowPortraitNeverShowsMyList() {
            const item = listed.createObject(root, { title: "Listed" })
            const portrait = createTemporaryObject(slideScene, root, { item: item, wide: false, landscape: false, current: true })
            verify(findNamed(portrait, "heroMoreInfo").visible)
            verify(!findNamed(portrait, "heroMyList").visible)
            compare(findNamed(portrait, "heroWatch").compact, false)
            const landscape = createTemporaryObject(slideScene, root, { item: item, wide: false, landscape: true, current: true })
            verify(findNamed(landscape, "heroMyList").visible)
            compare(findNamed(landscape, "heroWatch").compact, true)
            // Landscape: only the current slide carries its copy, the others are veiled.
            landscape.current = false
            verify(!findNamed(landscape, "heroNarrowCopy").active)
            verify(findNamed(landscape, "heroVeil").visible)
            item.destroy()
        }

        function test_metaIsUpperCasedUnlessLive() {
            const data = [
                { isLive: false, meta: "2021 · Drama · 2h 4m", shown: "2021 · DRAMA · 2H 4M" },
                { isLive: true, meta: "Now: Evening News", shown: "Now: Evening News" },
            ]
            for (const row of data) {
                const item = bareFilm.createObject(root, { title: "m", meta: row.meta, isLive: row.isLive })
                const overlay = createTemporaryObject(overlayScene, root, { item: item })
                compare(findNamed(overlay, "heroMeta").text, row.shown)
                item.destroy()
            }
        }

        function test_shortWindowDropsTheDescription() {
            const item = bareFilm.createObject(root, { title: "d", description: "  A long synopsis.  " })
            const overlay = createTemporaryObject(overlayScene, root, { item: item, windowHeight: 500 })
            const description = findNamed(overlay, "heroDescription")
            verify(description.parent.visible)
            compare(description.text, "A long synopsis.")
            compare(description.maximumLineCount, 5)
            compare(findNamed(overlay, "heroCopyBlock").height, 328)
            overlay.windowHeight = 499.9
            verify(!description.parent.visible)
            compare(findNamed(overlay, "heroCopyBlock").height, 203)
            item.destroy()
        }
    }
}
