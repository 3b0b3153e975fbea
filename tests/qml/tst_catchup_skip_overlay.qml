pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The layer over a past programme while it moves to another point.
Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: overlayComponent
        CatchupSkipOverlay {
            width: root.width
            height: root.height
            clock: "1:02:05"
        }
    }

    TestCase {
        name: "CatchupSkipOverlay"
        when: windowShown

        function test_the_clock_follows_the_translated_words_over_a_dimmed_picture() {
            const overlay = createTemporaryObject(overlayComponent, root)
            compare(findChild(overlay, "catchupSkipText").text, "Skipping to 1:02:05")
            overlay.clock = "09:07"
            compare(findChild(overlay, "catchupSkipText").text, "Skipping to 09:07")
            const backdrop = findChild(overlay, "catchupSkipBackdrop")
            compare(backdrop.width, root.width)
            compare(backdrop.opacity, 0.72)
        }
    }
}
