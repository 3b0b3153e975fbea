pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The player's casting screen: its stop button holds the focus, so OK stops casting.
Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: overlay
        CastingOverlay {
            height: 720
            heading: "Casting to Living Room"
            title: "  A film whose title is long enough to need more than two lines on a screen this narrow, and then some more words, and more again, until it surely runs past what two lines can hold  "
            subtitle: " 2021 · a subtitle that is far too long for one line on a screen this narrow, so it is cut "
        }
    }

    TestCase {
        name: "CastingOverlay"
        when: windowShown

        function findNamed(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_stopHasTheFocusAndTextsStayInTheirLines() {
            const made = createTemporaryObject(overlay, root, {width: 420})
            verify(made)
            tryVerify(() => made.firstButton.activeFocus)
            const title = findNamed(made, "castingTitle")
            const subtitle = findNamed(made, "castingSubtitle")
            verify(title.lineCount <= 2)
            verify(title.truncated)
            compare(subtitle.lineCount, 1)
            verify(subtitle.truncated)
            verify(!title.text.startsWith(" "))

            let stopped = 0
            made.stopRequested.connect(() => ++stopped)
            keyClick(Qt.Key_Return)
            compare(stopped, 1)
        }
    }
}
