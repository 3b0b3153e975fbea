pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: plain
        SplashScreen { anchors.fill: parent }
    }
    Component {
        id: full
        SplashScreen {
            anchors.fill: parent
            message: "Loading your library…"
            showProgress: true
            expectedDurationMs: 400
        }
    }

    TestCase {
        name: "SplashScreen"
        when: windowShown

        function test_without_message_or_bar_only_logo_and_dots_show() {
            const s = createTemporaryObject(plain, root)
            waitForRendering(s)
            verify(findChild(s, "splashLogo").visible)
            const dots = findChild(s, "splashDots")
            verify(dots.visible)
            compare(dots.children.length, 6) // five dots and their repeater
            verify(!findChild(s, "splashMessage").visible)
            verify(!findChild(s, "splashProgress").visible)
            compare(s.progressValue, 0) // the bar's animation never started
        }

        function test_message_and_bar_creep_to_ninety_five_per_cent() {
            const s = createTemporaryObject(full, root)
            const message = findChild(s, "splashMessage")
            verify(message.visible)
            compare(message.text, "Loading your library…")
            verify(findChild(s, "splashProgress").visible)
            const percent = findChild(s, "splashPercent")
            tryCompare(percent, "text", "95%", 3000)
            wait(100)
            compare(percent.text, "95%")
            fuzzyCompare(s.progressValue, 0.95, 1e-9)
        }

        function test_dots_pulse() {
            const s = createTemporaryObject(plain, root)
            const dots = findChild(s, "splashDots")
            const first = dots.children[0].children[0]
            const seen = {}
            for (let i = 0; i < 8; ++i) {
                seen[first.opacity.toFixed(2)] = true
                wait(80)
            }
            verify(Object.keys(seen).length > 2, JSON.stringify(seen))
            verify(first.opacity >= 0.35 && first.opacity <= 1)
        }
    }
}
