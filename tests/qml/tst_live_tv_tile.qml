pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: test
        name: "LiveTvTile"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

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

        Component {
            id: tile
            LiveTvTile {}
        }
        Component {
            id: frame
            TvFrame {
                Rectangle {
                    objectName: "thumbnail"
                    anchors.fill: parent
                    color: "red"
                }
            }
        }

        function test_motif_is_half_the_tile_wide_data() {
            return [
                { tag: "guide cell", width: 118, motif: 59 },
                { tag: "shared channel", width: 260, motif: 130 },
            ]
        }
        function test_motif_is_half_the_tile_wide(data) {
            const t = createTemporaryObject(tile, root, { channel: { name: "Sky Sports F1" }, width: data.width })
            waitForRendering(t)
            compare(t.height, data.width / 1.6)
            const motif = findNamed(t, "tvMotif")
            compare(motif.width, data.motif)
            // 6 px past the screen's right and bottom edges (the screen is 3 px inside the tile).
            const screen = findNamed(t, "tvScreen")
            compare(motif.x + motif.width, screen.width + 6)
            compare(motif.y + motif.height, screen.height + 6)
            const icon = findNamed(t, "tvMotifIcon")
            compare(icon.name, "sports_motorsports")
            compare(icon.size, data.motif)
            compare(icon.text.charCodeAt(0), 0xea2d)
        }

        function test_name_loses_its_country_prefix_and_wraps_to_two_lines() {
            const short_ = createTemporaryObject(tile, root, { channel: { name: "UK | BBC One" }, width: 118 })
            compare(findNamed(short_, "tvName").text, "BBC One")
            const long_ = createTemporaryObject(tile, root, {
                channel: { name: "The Extraordinarily Long Channel Name Of Many Many Words" }, width: 118 })
            const name = findNamed(long_, "tvName")
            waitForRendering(long_)
            compare(name.lineCount, 2)
            verify(name.truncated)
        }

        function test_colour_comes_from_the_name() {
            const t = createTemporaryObject(tile, root, { channel: { name: "BBC One" }, width: 118 })
            compare(t.tone, ChannelAvatarStyle.colorFor("BBC One"))
            const none = createTemporaryObject(tile, root, { channel: null, width: 118 })
            compare(none.channelName, "")
        }

        function test_tiles_of_one_name_drift_alike_and_the_icon_moves() {
            const a = createTemporaryObject(tile, root, { channel: { name: "BBC One" }, width: 118 })
            const b = createTemporaryObject(tile, root, { channel: { name: "BBC One" }, width: 118, x: 200 })
            const icon = findNamed(a, "tvMotifIcon")
            const start = Qt.point(icon.x, icon.y)
            tryVerify(() => icon.x !== start.x || icon.y !== start.y, 2000)
            // Same values, created a moment apart: the same path, so the two lie within a
            // frame's movement of each other.
            const other = findNamed(b, "tvMotifIcon")
            verify(Math.abs(icon.x - other.x) < 1.5)
            verify(Math.abs(icon.y - other.y) < 1.5)
            // A new name in the same place keeps the icon (one of the screen icons, picked at
            // random for a name without a genre) and the drift.
            const before = icon.name
            verify(["live_tv", "tv", "connected_tv", "ondemand_video", "theaters", "public"].includes(before))
            a.channel = { name: "Sky Sports F1" }
            compare(icon.name, before)
            compare(findNamed(a, "tvName").text, "Sky Sports F1")
        }

        function test_frame_switches_bezel_and_stand_with_focus() {
            const f = createTemporaryObject(frame, root, { width: 112 })
            waitForRendering(f)
            const bezel = findNamed(f, "tvBezel")
            const face = findNamed(f, "tvBezelFace")
            const stand = findNamed(f, "tvStand")
            const content = findNamed(f, "tvFrameContent")
            compare(bezel.height, 70)
            compare(f.height, 70 + 16)
            compare(stand.width, 112 * 0.74)
            compare(stand.y, 70)
            compare(findNamed(f, "thumbnail").parent, content)
            compare(content.width, 112 - 14)
            compare(face.color, Qt.color("#15181C"))
            compare(stand.color, Qt.color("#262B31"))

            f.focused = true
            compare(stand.color, Qt.color("white"))
            // The bezel changes over 130 ms rather than at once.
            verify(!Qt.colorEqual(face.color, "white"))
            tryCompare(face, "color", Qt.color("white"), 1000)
            compare(face.border.width, 2)
            f.focused = false
            tryCompare(face, "color", Qt.color("#15181C"), 1000)
            compare(face.border.width, 1)
        }
    }
}
