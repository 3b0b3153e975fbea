pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 600
    height: 400

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Component {
        id: ranked
        RankedPoster {
            y: 40
            height: 260
        }
    }

    TestCase {
        name: "RankedPoster"
        when: windowShown

        function test_the_rank_box_is_40_wide_up_to_9_and_64_from_10_data() {
            return [
                { tag: "1", rank: 1, box: 40 },
                { tag: "9", rank: 9, box: 40 },
                { tag: "10", rank: 10, box: 64 },
                { tag: "15", rank: 15, box: 64 },
            ]
        }

        function test_the_rank_box_is_40_wide_up_to_9_and_64_from_10(data) {
            const poster = createTemporaryObject(ranked, root, { rank: data.rank })
            verify(poster)
            const box = findChild(poster, "rankBox")
            const art = findChild(poster, "rankedPosterArt")
            compare(box.width, data.box)
            compare(art.width, Math.round(260 * 2 / 3))
            compare(art.height, 260)
            compare(art.mapToItem(poster, 0, 0).x, data.box + 4)
            compare(poster.width, data.box + 4 + art.width)
            // The number and the poster stand on one bottom line.
            compare(box.mapToItem(poster, 0, box.height).y, poster.height)

            // The outline is drawn inside the box, where nothing else is.
            waitForRendering(poster)
            const image = grabImage(poster)
            let inked = 0
            for (let x = 0; x < data.box; ++x) {
                for (let y = 0; y < poster.height; ++y) {
                    if (Math.max(image.red(x, y), image.green(x, y), image.blue(x, y)) > 60)
                        ++inked
                }
            }
            verify(inked > 20, "outline pixels in the rank box: " + inked)
        }
    }
}
