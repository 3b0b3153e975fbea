pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The share thumbnail's box and picture by kind: a channel's in 64 × 48, a film's or series' in
// 54 × 72, the kind's icon without a picture, and only web addresses ever loaded.
Item {
    id: root
    width: 400
    height: 300

    Component {
        id: thumbComponent
        ShareThumb {}
    }

    TestCase {
        name: "ShareThumb"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            SharedChannelScene.setUp()
        }

        function test_the_box_and_the_icon_follow_the_kind_data() {
            return [
                { tag: "channel", kind: "channel", width: 64, height: 48, icon: "live_tv" },
                { tag: "movie", kind: "movie", width: 54, height: 72, icon: "movie" },
                { tag: "series", kind: "series", width: 54, height: 72, icon: "video_collection" },
                { tag: "other", kind: "clip", width: 54, height: 72, icon: "movie" },
            ]
        }
        function test_the_box_and_the_icon_follow_the_kind(data) {
            const thumb = createTemporaryObject(thumbComponent, root, { kind: data.kind, title: "Alpha" })
            verify(thumb)
            compare(thumb.width, data.width)
            compare(thumb.height, data.height)
            const icon = findChild(thumb, "shareThumbIcon")
            verify(icon.visible)
            compare(icon.name, data.icon)
            compare(ShareTexts.kindIcon(data.kind), data.icon)
            compare(thumb.state.imageUrl, "")
        }

        function test_only_web_addresses_are_loaded_data() {
            return [
                // Loopback addresses nobody serves: a load fails at once, with no name to look up.
                { tag: "http", logo: "http://127.0.0.1:9/a.png", loaded: "http://127.0.0.1:9/a.png" },
                { tag: "https", logo: "https://127.0.0.1:9/a.png", loaded: "https://127.0.0.1:9/a.png" },
                { tag: "file", logo: "file:///etc/passwd", loaded: "" },
                { tag: "qrc", logo: "qrc:/qt/qml/ZelvoView/x.png", loaded: "" },
                { tag: "no scheme", logo: "/home/user/x.png", loaded: "" },
            ]
        }
        function test_only_web_addresses_are_loaded(data) {
            const thumb = createTemporaryObject(thumbComponent, root, { kind: "channel", title: "Alpha", logo: data.logo })
            verify(thumb)
            compare(thumb.state.imageUrl, data.loaded)
            const picture = findChild(thumb, "shareThumbPicture")
            compare(picture.url, data.loaded)
            // Gone while its request fails, the element would abort a reply that is already
            // reporting its error; let the try end first.
            tryVerify(() => picture.controller.stage !== ArtworkController.Network, 5000)
        }
    }
}
