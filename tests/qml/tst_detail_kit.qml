pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1280
    height: 900

    TestCase {
        id: test
        name: "DetailKit"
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

        readonly property var barActions: [
            { id: "play", icon: "play_arrow", label: "Resume from 1:23:45 of the film", primary: true, foldPriority: 0 },
            { id: "favourite", icon: "favorite_border", label: "Add to your favourites list", foldPriority: 1 },
            { id: "myList", icon: "add", label: "Keep it on My List for later", foldPriority: 2 },
            { id: "group", icon: "star_outline", label: "Add to one of your groups", foldPriority: 3, restoresFocus: true },
            { id: "share", icon: "ios_share", label: "Share it with a friend of yours", foldPriority: 4, restoresFocus: true },
        ]

        Component {
            id: heroWithBar
            DetailHero {
                id: hero
                property alias bar: bar
                title: "A Film"
                facts: ["2024", "  ", "★ 8.0"]
                plot: "A plot."
                screenHeight: 900
                DetailActionBar {
                    id: bar
                    actions: test.barActions
                    screenWidth: hero.screenWidth
                }
            }
        }

        function buttonsOf(bar) {
            const out = []
            for (const a of test.barActions)
                out.push(findNamed(bar, "detailAction:" + a.id))
            return out
        }

        function test_hero_bar_wraps_narrow_and_folds_wide_data() {
            return [
                { tag: "819: narrow", width: 819 },
                { tag: "1200: wide", width: 1200 },
            ]
        }

        function test_hero_bar_wraps_narrow_and_folds_wide(data) {
            const hero = createTemporaryObject(heroWithBar, root, { width: data.width, screenWidth: data.width })
            const bar = hero.bar
            verify(bar.width > 0)
            compare(bar.width, findNamed(hero, "detailHeroText").width)
            const buttons = buttonsOf(bar)
            for (const b of buttons)
                verify(b !== null)
            const rows = new Set(buttons.map(b => b.y))
            if (data.width < 820) {
                compare(hero.wide, false)
                compare(bar.folded.length, 0)
                for (const b of buttons)
                    verify(!b.iconOnly)
                verify(rows.size > 1, "the actions wrap onto further lines")
                compare(findNamed(hero, "metadataFacts").text, "2024  \u2022  ★ 8.0")
            } else {
                compare(hero.wide, true)
                verify(bar.folded.length > 0)
                compare(bar.folded[0], "share")
                compare(bar.folded, DetailMetrics.foldFor(test.barActions, bar.width, data.width))
                verify(bar.folded.indexOf("play") < 0)
                compare(rows.size, 1, "one line")
                const last = buttons[buttons.length - 1]
                verify(last.x + last.width <= bar.width)
                for (const b of buttons) {
                    const folded = bar.folded.indexOf(b.actionId) >= 0
                    compare(b.iconOnly, folded)
                    if (folded)
                        compare(b.width, 50)
                }
                verify(buttons[0].width >= 156)

                // A folded button shows its caption only while the keys drive the focus.
                const share = buttons[4]
                const caption = findNamed(share, "foldCaption:share")
                keyClick(Qt.Key_Shift)
                share.takeFocus()
                verify(share.focused)
                verify(caption.visible)
                mousePress(root, 5, 890)
                mouseRelease(root, 5, 890)
                share.takeFocus()
                verify(!caption.visible)

                // Right on the last button stays there; on the first it goes on.
                const row = findNamed(bar, "detailActionRow")
                buttons[0].takeFocus()
                verify(!DetailMetrics.holdsRowEnd(row, data.width))
                keyClick(Qt.Key_Shift)
                share.takeFocus()
                keyClick(Qt.Key_Right)
                verify(share.focused)
            }
        }

        Component {
            id: focusedBar
            FocusScope {
                property alias bar: pressedBar
                width: 1200
                height: 200
                focus: true
                DetailActionBar {
                    id: pressedBar
                    width: parent.width
                    screenWidth: 1200
                }
            }
        }

        function barActionsWith(changes) {
            return [
                { id: "play", icon: "play_arrow", label: "Resume · 0:35", primary: true, autofocus: true, foldPriority: 0 },
                { id: "favourite", icon: changes.favourite ? "favorite" : "favorite_border", label: "Favourite", active: !!changes.favourite, foldPriority: 1 },
                { id: "myList", icon: changes.myList ? "check" : "add", label: "My List", active: !!changes.myList, foldPriority: 2 },
            ].concat(changes.group ? [{ id: "group", icon: "star_outline", label: "Add to group", foldPriority: 3, restoresFocus: true }] : [])
             .concat([{ id: "share", icon: "ios_share", label: "Share", foldPriority: 4, restoresFocus: true }])
        }

        // The page hands the bar a new list whenever a state changes: the pressed action keeps
        // the focus, on the same button while the ids stay, on its new button when they change,
        // and Play's autofocus never takes it.
        function test_a_new_action_list_leaves_the_focus_on_the_pressed_action_data() {
            return [
                { tag: "My List ticked", pressed: "myList", after: { myList: true } },
                { tag: "Favourite ticked", pressed: "favourite", after: { favourite: true } },
                { tag: "a new action before Share", pressed: "share", after: { group: true } },
            ]
        }
        function test_a_new_action_list_leaves_the_focus_on_the_pressed_action(data) {
            const host = createTemporaryObject(focusedBar, root, { })
            const bar = host.bar
            bar.actions = barActionsWith({})
            tryVerify(() => bar.buttonFor("play") !== null && bar.buttonFor("play").focused, 2000, "Play takes the first focus")
            verify(bar.focusAction(data.pressed))
            const pressed = bar.buttonFor(data.pressed)
            verify(pressed.focused)
            const sameIds = !data.after.group
            bar.actions = barActionsWith(data.after)
            wait(0)
            const now = bar.buttonFor(data.pressed)
            verify(now.focused, data.pressed + " keeps the focus")
            verify(!bar.buttonFor("play").focused)
            compare(now === pressed, sameIds, "the same button while the ids stay")
            if (data.after.myList)
                compare(now.icon, "check")
            if (data.after.favourite)
                verify(now.active)
            if (data.after.group)
                verify(bar.buttonFor("group") !== null)
        }

        Component {
            id: pickerBeside
            FocusScope {
                property alias picker: beside
                property alias other: otherButton
                width: 600
                height: 200
                focus: true
                DetailAction { id: otherButton; icon: "play_arrow"; label: "Play" }
                DetailDropdown {
                    id: beside
                    y: 80
                    model: [{ value: 1, label: "Season 1" }, { value: 2, label: "Season 2" }]
                }
            }
        }

        // Handed the focus as a whole, the picker's own button takes it and shows its frame, and
        // OK opens the menu.
        function test_the_dropdown_takes_the_focus_on_its_button() {
            const host = createTemporaryObject(pickerBeside, root)
            host.other.takeFocus()
            keyClick(Qt.Key_Shift)
            verify(DpadFocus.moveFocus(host.picker))
            verify(host.picker.focused)
            const ring = findNamed(host.picker, "hubFrameRing")
            tryVerify(() => Qt.colorEqual(ring.border.color, "white"), 2000, "the focus frame shows")
            keyClick(Qt.Key_Return)
            tryVerify(() => host.picker.menuOpen)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !host.picker.menuOpen)
            tryVerify(() => host.picker.focused, 2000, "the menu gives the focus back to the button")
        }

        Component {
            id: expandable
            ExpandableText { width: 300 }
        }

        function test_expandable_text_more_and_less() {
            const brief = createTemporaryObject(expandable, root, { text: "Short.", maxLines: 3 })
            verify(!findNamed(brief, "expandableLink").visible)
            const blank = createTemporaryObject(expandable, root, { text: "   " })
            compare(blank.height, 0)

            const plot = "A long plot that goes on and on. ".repeat(20)
            const text = createTemporaryObject(expandable, root, { text: plot, maxLines: 2, y: 100 })
            const link = findNamed(text, "expandableLink")
            const body = findNamed(text, "expandableBody")
            verify(link.visible)
            compare(findNamed(text, "expandableLinkText").text, "More")
            const collapsed = body.height
            mouseClick(link)
            verify(text.expanded)
            compare(findNamed(text, "expandableLinkText").text, "Less")
            tryVerify(() => body.height > collapsed * 2)
            text.text = plot + " More of it."
            verify(text.expanded, "a new text keeps the state")
            mouseClick(link)
            verify(!text.expanded)
            compare(findNamed(text, "expandableLinkText").text, "More")
        }

        Component {
            id: dropdown
            DetailDropdown {
                model: [{ value: 1, label: "Season 1" }, { value: 2, label: "Season 2" }]
            }
        }
        Navigator { id: nav }

        function test_dropdown_selection_and_menu() {
            const missing = createTemporaryObject(dropdown, root, { value: 7, navigator: nav })
            compare(missing.selectedIndex, 0)
            compare(missing.selectedValue, 1)
            compare(findNamed(missing, "detailDropdownText").text, "Season 1")
            const second = createTemporaryObject(dropdown, root, { value: 2, y: 60 })
            compare(findNamed(second, "detailDropdownText").text, "Season 2")
            const captioned = createTemporaryObject(dropdown, root, { value: 2, caption: "Sort", y: 120 })
            compare(findNamed(captioned, "detailDropdownText").text, "Sort")
            const empty = createTemporaryObject(dropdown, root, { model: [], y: 180 })
            verify(!empty.visible)
            compare(empty.height, 0)

            const picks = []
            missing.picked.connect(v => picks.push(v))
            missing.openMenu()
            tryVerify(() => missing.menuOpen)
            nav.maybePop()
            tryVerify(() => !missing.menuOpen, 2000, "Back closes the menu")
            missing.openMenu()
            tryVerify(() => missing.menuOpen)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !missing.menuOpen)
            compare(picks, [2])
        }

        Component {
            id: extras
            DetailExtrasRow {
                width: 600
                DetailAction { compact: true; icon: "replay"; label: "Play from start" }
                DetailAction { compact: true; icon: "movie"; label: "Trailer" }
            }
        }
        Component {
            id: noExtras
            DetailExtrasRow { width: 600 }
        }

        function test_extras_row_takes_its_buttons() {
            const row = createTemporaryObject(extras, root)
            compare(row.height, 44)
            const none = createTemporaryObject(noExtras, root)
            compare(none.height, 0)
        }

        Component {
            id: credit
            CreditRow { width: 400; label: "Director" }
        }

        Component {
            id: hostedHero
            Item {
                property bool mirrored: false
                property alias hero: hero
                property alias credit: creditRow
                width: 1280
                height: 900
                LayoutMirroring.enabled: mirrored
                LayoutMirroring.childrenInherit: true
                DetailHero {
                    id: hero
                    width: parent.width
                    title: "A Film"
                    poster: "qrc:/no-such-poster.png"
                    facts: ["2024", "★ 8.0"]
                    plot: "A plot."
                    screenWidth: 1280
                    screenHeight: 900
                }
                CreditRow { id: creditRow; y: 700; width: 400; label: "Director"; value: "Jane Doe" }
            }
        }

        // Mirrored, the page turns over as a whole: back arrow at the top right pointing right,
        // text blocks starting on the right, the poster on the left, the credit label first on
        // the right.
        function test_the_hero_and_credits_mirror_as_a_whole_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_the_hero_and_credits_mirror_as_a_whole(data) {
            const host = createTemporaryObject(hostedHero, root, { mirrored: data.mirrored })
            const hero = host.hero
            const left = (item) => item.mapToItem(host, 0, 0).x
            const right = (item) => left(item) + item.width
            const back = findNamed(hero, "detailBackButton")
            const title = findNamed(hero, "detailHeroTitle")
            const facts = findNamed(hero, "metadataFacts")
            const plot = findNamed(hero, "expandableBody")
            const poster = findNamed(hero, "detailHeroPoster")
            const label = findNamed(host.credit, "creditLabel")
            const value = findNamed(host.credit, "creditValue")
            const startAlign = data.mirrored ? Text.AlignRight : Text.AlignLeft
            compare(findNamed(back, "detailBackIcon").name, data.mirrored ? "arrow_forward" : "arrow_back")
            verify(poster.visible)
            for (const text of [title, facts, plot, value])
                compare(text.effectiveHorizontalAlignment, startAlign, text.objectName)
            if (data.mirrored) {
                fuzzyCompare(right(back), 1280 - 37, 0.5)
                fuzzyCompare(right(title), 1280 - 40, 0.5)
                fuzzyCompare(left(poster), 40, 0.5)
                fuzzyCompare(right(label), 400, 0.5)
            } else {
                fuzzyCompare(left(back), 37, 0.5)
                fuzzyCompare(left(title), 40, 0.5)
                fuzzyCompare(right(poster), 1280 - 40, 0.5)
                fuzzyCompare(left(label), 0, 0.5)
            }
        }

        Component {
            id: inkedCredit
            Item {
                property bool mirrored: false
                property alias credit: inkedRow
                width: 400
                height: 60
                LayoutMirroring.enabled: mirrored
                LayoutMirroring.childrenInherit: true
                Rectangle { anchors.fill: parent; color: "black" }
                CreditRow { id: inkedRow; width: parent.width }
            }
        }

        // The columns of `image` in rows top..bottom where `inked` holds for a pixel: [first, last],
        // or null.
        function inkSpan(image, top, bottom, inked) {
            let first = -1
            let last = -1
            for (let x = 0; x < image.width; ++x) {
                for (let y = top; y < bottom; ++y) {
                    if (inked(image.red(x, y), image.blue(x, y))) {
                        if (first < 0)
                            first = x
                        last = x
                        break
                    }
                }
            }
            return first < 0 ? null : [first, last]
        }

        // Drawn in red and blue on black, the label's ink starts the line and the value's follows
        // with room between them, in either direction and either script.
        function test_the_credit_label_and_value_keep_their_gap_and_order_data() {
            const rows = []
            for (const mirrored of [false, true]) {
                for (const label of ["Director", "المخرج"]) {
                    for (const value of ["F. Director", "فلان الفلاني"])
                        rows.push({ tag: (mirrored ? "mirrored " : "") + label + " / " + value, mirrored: mirrored, label: label, value: value })
                }
            }
            return rows
        }
        function test_the_credit_label_and_value_keep_their_gap_and_order(data) {
            const host = createTemporaryObject(inkedCredit, root, { mirrored: data.mirrored })
            host.credit.label = data.label
            host.credit.value = data.value
            const label = findNamed(host.credit, "creditLabel")
            const value = findNamed(host.credit, "creditValue")
            label.color = "#ff0000"
            value.color = "#0000ff"
            waitForRendering(host)
            const image = grabImage(host)
            const top = Math.round(label.y)
            const bottom = Math.min(image.height, Math.round(label.y + label.height))
            const labelInk = inkSpan(image, top, bottom, (r, b) => r > 80 && r > b)
            const valueInk = inkSpan(image, top, bottom, (r, b) => b > 80 && b > r)
            verify(labelInk !== null && valueInk !== null)
            const gap = data.mirrored ? labelInk[0] - valueInk[1] - 1 : valueInk[0] - labelInk[1] - 1
            verify(gap >= 4, "label ink " + labelInk + ", value ink " + valueInk)
            if (data.mirrored)
                verify(labelInk[1] >= 395, "the label starts the line on the right: " + labelInk)
            else
                verify(labelInk[0] <= 5, "the label starts the line on the left: " + labelInk)
        }

        function test_credit_row_blank_takes_no_room() {
            const blank = createTemporaryObject(credit, root, { value: "   " })
            compare(blank.height, 0)
            verify(!blank.visible)
            const shown = createTemporaryObject(credit, root, { value: " <b>Jane</b> Doe ", y: 50 })
            verify(shown.height > 8)
            const value = findNamed(shown, "creditValue")
            compare(value.text, "<b>Jane</b> Doe")
            compare(value.textFormat, Text.PlainText)
            compare(findNamed(shown, "creditLabel").text, "\u200EDirector:")
        }
    }
}
