pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 1920
    height: 1080

    Component {
        id: hostComponent
        ShellSnackHost {}
    }

    Component {
        id: stripComponent
        DemoBanner {}
    }

    // The strip under a snack host, as the shell has them.
    Component {
        id: sceneComponent
        ShellSnackHost {
            property alias strip: strip
            anchors.fill: parent
            DemoBanner {
                id: strip
                width: parent.width
            }
        }
    }

    TestCase {
        name: "ShellBanners"
        when: windowShown

        function texts(item, into) {
            if (item instanceof Text)
                into.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                texts(item.children[i], into)
            return into
        }

        function test_banner_sits_bottom_right_and_keeps_a_left_edge_data() {
            return [
                { tag: "full HD", width: 1920, height: 1080, left: 1476, bannerWidth: 420 },
                { tag: "at the floor", width: 456, height: 700, left: 12, bannerWidth: 420 },
                { tag: "below the floor", width: 400, height: 700, left: 12, bannerWidth: 364 },
            ]
        }
        function test_banner_sits_bottom_right_and_keeps_a_left_edge(data) {
            const host = createTemporaryObject(hostComponent, root, { width: data.width, height: data.height })
            host.show("Ann shared “Heat” with you", "movie", "Movie", 30000)
            const banner = findChild(host, "shellBanner")
            tryVerify(() => banner.visible)
            compare(banner.x, data.left)
            compare(banner.width, data.bannerWidth)
            compare(banner.x + banner.width, data.width - 24)
            compare(banner.y + banner.height, data.height - 24)
            compare(findChild(host, "shellBannerKind").text, "MOVIE")
            verify(findChild(host, "shellBannerKind").visible)
            compare(findChild(host, "shellBannerMessage").text, "Ann shared “Heat” with you")
        }

        function test_a_second_banner_replaces_the_first_at_once() {
            const host = createTemporaryObject(hostComponent, root, { width: 1920, height: 1080 })
            host.show("Ann sent you a friend request", "person_add", "Friend request", 30000)
            host.show("Bo accepted your friend request", "people", "", 5000)
            const banner = findChild(host, "shellBanner")
            verify(banner.visible)
            compare(findChild(host, "shellBannerMessage").text, "Bo accepted your friend request")
            verify(!findChild(host, "shellBannerKind").visible, "no kind, no label")
            host.dismiss()
            verify(!banner.visible)
        }

        function test_a_sideways_swipe_dismisses_a_short_drag_does_not() {
            const host = createTemporaryObject(hostComponent, root, { width: 1920, height: 1080 })
            host.show("Ann sent you a friend request", "person_add", "Friend request", 30000)
            const banner = findChild(host, "shellBanner")
            waitForRendering(host)
            mouseDrag(banner, 200, banner.height / 2, 60, 0)
            verify(banner.visible, "a short drag leaves it")
            mouseDrag(banner, 200, banner.height / 2, 200, 0)
            verify(!banner.visible)
        }

        function test_a_long_message_keeps_to_two_lines() {
            const host = createTemporaryObject(hostComponent, root, { width: 1920, height: 1080 })
            host.show("word ".repeat(80), "theaters", "Shared", 30000)
            const message = findChild(host, "shellBannerMessage")
            compare(message.lineCount, 2)
            verify(message.truncated)
            const banner = findChild(host, "shellBanner")
            verify(banner.y + banner.height <= 1080 - 24)
        }

        function test_demo_line_reads_the_device_id() {
            ShellBannersScene.setUp("a1b2c3d4e5f6")
            const strip = createTemporaryObject(stripComponent, root, { width: 1920 })
            const ids = findChild(strip, "demoBannerIds")
            tryVerify(() => ids.visible)
            compare(ids.text, "Device ID  A1:B2:C3:D4:E5:F6")
            verify(strip.height > 0)
            verify(findChild(strip, "demoBannerMessage").text.length > 0)

            strip.width = 599
            verify(!ids.visible, "narrower than 600 px: no id line")
            verify(strip.visible && strip.height > 0, "the strip stays")
            strip.width = 600
            verify(ids.visible)
        }

        function test_no_id_no_line() {
            ShellBannersScene.setUp("")
            const strip = createTemporaryObject(stripComponent, root, { width: 1920 })
            tryVerify(() => strip.controller.shown)
            verify(!findChild(strip, "demoBannerIds").visible)
            verify(strip.height > 0)
        }

        function test_the_device_key_shows_nowhere() {
            ShellBannersScene.setUpRegistered("A1B2C3D4E5F6")
            const scene = createTemporaryObject(sceneComponent, root)
            const ids = findChild(scene.strip, "demoBannerIds")
            tryVerify(() => ids.visible, 5000)
            const key = ShellBannersScene.keyOf("A1B2C3D4E5F6")
            verify(key.length > 0, "the device registered")
            scene.show("Ann sent you a friend request", "person_add", "Friend request", 30000)
            const shown = texts(scene, [])
            verify(shown.indexOf("Device ID  A1:B2:C3:D4:E5:F6") >= 0)
            for (const text of shown)
                verify(text.indexOf(key) < 0, text)
        }

        function test_right_to_left_keeps_everything_inside() {
            ShellBannersScene.setUp("a1b2c3d4e5f6")
            AppStringsX.setLanguage("ar")
            try {
                const scene = createTemporaryObject(sceneComponent, root)
                scene.LayoutMirroring.enabled = true
                scene.LayoutMirroring.childrenInherit = true
                scene.show("Ann sent you a friend request", "person_add", "Friend request", 30000)
                const ids = findChild(scene.strip, "demoBannerIds")
                tryVerify(() => ids.visible)
                const message = findChild(scene.strip, "demoBannerMessage")
                const idsAt = ids.mapToItem(scene, 0, 0)
                const messageAt = message.mapToItem(scene, 0, 0)
                verify(idsAt.x < messageAt.x, "the id line is on the left")
                verify(idsAt.x >= 14 && messageAt.x + message.width <= scene.width - 14)
                verify(!ids.truncated)

                const banner = findChild(scene, "shellBanner")
                const icon = findChild(scene, "shellBannerIcon")
                const iconAt = icon.mapToItem(scene, 0, 0)
                const textAt = findChild(scene, "shellBannerMessage").mapToItem(scene, 0, 0)
                verify(iconAt.x > textAt.x, "the icon leads on the right")
                verify(iconAt.x + icon.width <= banner.x + banner.width)
                verify(textAt.x >= banner.x)
                waitForRendering(scene)
            } finally {
                AppStringsX.setLanguage("")
            }
        }
    }
}
