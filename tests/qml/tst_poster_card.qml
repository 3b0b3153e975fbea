pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 600
    height: 500

    // One card 20 px in from the start of a black host, 300 wide.
    Component {
        id: hosted
        Item {
            property bool mirrored: false
            property alias card: card
            width: 300
            height: 400
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            Rectangle { anchors.fill: parent; color: "black" }
            PosterCard {
                id: card
                anchors.left: parent.left
                anchors.leftMargin: 20
                width: 140
                onTap: {}
            }
        }
    }

    TestCase {
        name: "PosterCard"
        when: windowShown

        // The first and last columns of `image` with white ink in rows top..bottom, or null.
        function inkSpan(image, top, bottom) {
            let first = -1
            let last = -1
            for (let x = 0; x < image.width; ++x) {
                for (let y = top; y < bottom; ++y) {
                    if (Math.min(image.red(x, y), image.green(x, y), image.blue(x, y)) > 140) {
                        if (first < 0)
                            first = x
                        last = x
                        break
                    }
                }
            }
            return first < 0 ? null : [first, last]
        }

        // The title and subtitle start where the layout starts, the same with the focus as
        // without, whatever the title's script.
        function test_titles_start_at_the_layouts_start_focused_or_not_data() {
            const rows = []
            for (const mirrored of [false, true]) {
                for (const title of ["Up", "فوق"])
                    rows.push({ tag: (mirrored ? "mirrored " : "") + title, mirrored: mirrored, title: title })
            }
            return rows
        }
        function test_titles_start_at_the_layouts_start_focused_or_not(data) {
            const host = createTemporaryObject(hosted, root, { mirrored: data.mirrored })
            const card = host.card
            card.name = data.title
            card.subtitle = "2009"
            const subtitle = findChild(card, "posterSubtitle")
            subtitle.color = "white"
            const start = data.mirrored ? 280 : 20
            // The title's lower part: the poster's focus glow reaches 16 px below the poster.
            const title = findChild(card, "posterTitle")
            const titleTop = Math.round(title.mapToItem(host, 0, 0).y + 9)
            const titleBottom = Math.round(title.mapToItem(host, 0, 0).y + title.height)
            const subtitleTop = Math.round(subtitle.mapToItem(host, 0, 0).y)
            const subtitleBottom = Math.round(subtitleTop + subtitle.height)
            const check = (what, span) => {
                verify(span !== null, what + " shows")
                const edge = data.mirrored ? span[1] + 1 : span[0]
                verify(Math.abs(edge - start) <= 4, what + " ink " + span + ", the layout starts at " + start)
            }
            for (const focused of [false, true]) {
                if (focused) {
                    card.forceActiveFocus()
                    tryVerify(() => findChild(card, "posterMarquee") !== null)
                }
                waitForRendering(host)
                const image = grabImage(host)
                const state = focused ? "focused" : "unfocused"
                check(state + " title", inkSpan(image, titleTop, titleBottom))
                check(state + " subtitle", inkSpan(image, subtitleTop, subtitleBottom))
            }
        }
    }
}
