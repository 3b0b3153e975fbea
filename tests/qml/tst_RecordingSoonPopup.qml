pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1280
    height: 720

    SignalSpy { id: choices; signalName: "chosen" }
    SignalSpy { id: answers; signalName: "answered" }

    Navigator { id: nav }

    // What held the focus before the pop-up opened.
    Rectangle {
        id: underneath
        objectName: "underneath"
        width: 100
        height: 40
        focus: true
        activeFocusOnTab: true
    }

    Component {
        id: popupComponent
        RecordingSoonPopup {
            title: "Arte — Evening news"
            navigator: nav
        }
    }

    TestCase {
        name: "RecordingSoonPopup"
        when: windowShown

        function cleanup() {
            AppStringsX.setLanguage("en")
        }

        function opened(properties) {
            underneath.forceActiveFocus()
            const popup = createTemporaryObject(popupComponent, root, properties)
            choices.clear()
            answers.clear()
            choices.target = popup
            answers.target = popup
            popup.open()
            tryCompare(popup, "opened", true)
            return popup
        }
        function named(popup, name) {
            return findChild(popup.contentItem, name)
        }
        function focusedName(popup) {
            const names = ["viewNowButton", "shareButton", "dismissButton"]
            for (let i = 0; i < names.length; ++i)
                if (named(popup, names[i]).activeFocus)
                    return names[i]
            return ""
        }
        function sceneX(item) {
            return item.mapToItem(root, 0, 0).x
        }

        // The focus walks the shown buttons in reading order with the arrow that points on,
        // and stops at the ends.
        function test_buttons_and_focus_order_data() {
            return [
                { tag: "channel, sharing offered", hasChannel: true, showShare: true, rtl: false,
                  order: ["viewNowButton", "shareButton", "dismissButton"] },
                { tag: "channel", hasChannel: true, showShare: false, rtl: false,
                  order: ["viewNowButton", "dismissButton"] },
                { tag: "no channel", hasChannel: false, showShare: true, rtl: false,
                  order: ["dismissButton"] },
                { tag: "channel, sharing offered, right-to-left", hasChannel: true, showShare: true, rtl: true,
                  order: ["viewNowButton", "shareButton", "dismissButton"] },
                { tag: "no channel, right-to-left", hasChannel: false, showShare: false, rtl: true,
                  order: ["dismissButton"] },
            ]
        }
        function test_buttons_and_focus_order(data) {
            AppStringsX.setLanguage(data.rtl ? "ar" : "en")
            const popup = opened({ hasChannel: data.hasChannel, showShare: data.showShare })
            const names = ["viewNowButton", "shareButton", "dismissButton"]
            for (let i = 0; i < names.length; ++i)
                compare(named(popup, names[i]).visible, data.order.indexOf(names[i]) >= 0, names[i])
            const on = data.rtl ? Qt.Key_Left : Qt.Key_Right
            const back = data.rtl ? Qt.Key_Right : Qt.Key_Left
            compare(focusedName(popup), data.order[0])
            for (let i = 1; i < data.order.length; ++i) {
                keyClick(on)
                compare(focusedName(popup), data.order[i], "step " + i)
            }
            keyClick(on)
            compare(focusedName(popup), data.order[data.order.length - 1], "stays at the end")
            for (let i = data.order.length - 2; i >= 0; --i) {
                keyClick(back)
                compare(focusedName(popup), data.order[i], "back to " + i)
            }
            keyClick(back)
            compare(focusedName(popup), data.order[0], "stays at the start")
            compare(choices.count, 0)
        }

        function test_texts_are_plain_and_the_body_keeps_to_two_lines() {
            const popup = opened({ title: "<b>News</b> %s", hasChannel: true })
            const title = named(popup, "recordingSoonTitle")
            compare(title.text, "<b>News</b> %s")
            compare(title.textFormat, Text.PlainText)
            compare(title.maximumLineCount, 1)
            const body = named(popup, "recordingSoonBody")
            compare(body.text, AppStringsX.tr("recording_soon_body"))
            verify(body.lineCount <= 2, "body lines: " + body.lineCount)
            verify(named(popup, "recordingSoonTexts").width <= 420)
            compare(named(popup, "recordingSoonDot").color, Qt.color("#E53935"))
            compare(named(popup, "viewNowButton").label, "View now")
            compare(named(popup, "dismissButton").label, "Dismiss")
            // At the bottom centre.
            compare(Math.round(popup.x + popup.width / 2), root.width / 2)
            compare(popup.y + popup.height, root.height - 24)
        }

        function test_right_to_left_puts_the_dot_and_view_now_on_the_right() {
            for (const rtl of [false, true]) {
                AppStringsX.setLanguage(rtl ? "ar" : "en")
                const popup = opened({ hasChannel: true, showShare: true })
                const dot = sceneX(named(popup, "recordingSoonDot"))
                const texts = sceneX(named(popup, "recordingSoonTexts"))
                const view = sceneX(named(popup, "viewNowButton"))
                const dismiss = sceneX(named(popup, "dismissButton"))
                compare(dot > texts, rtl, "dot side, rtl " + rtl)
                compare(texts > view, rtl, "buttons side, rtl " + rtl)
                compare(view > dismiss, rtl, "button order, rtl " + rtl)
                compare(named(popup, "recordingSoonTitle").effectiveHorizontalAlignment,
                        rtl ? Text.AlignRight : Text.AlignLeft, "title starts at the reading side")
                popup.close()
                tryCompare(popup, "opened", false)
            }
        }

        function test_a_button_chooses_once_and_closes() {
            const popup = opened({ hasChannel: true, showShare: true })
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "opened", false)
            compare(choices.count, 1)
            compare(choices.signalArguments[0][0], "share")
            compare(answers.count, 1)
        }

        // Every way out dismisses it and gives the focus back to what had it.
        function test_back_escape_and_a_press_outside_dismiss() {
            const ways = [
                function() { nav.maybePop() },
                function() { keyClick(Qt.Key_Escape) },
                function() { mouseClick(root, root.width - 4, 4) },
                function() { keyClick(Qt.Key_Return) }, // Dismiss, focused without a channel
            ]
            for (let i = 0; i < ways.length; ++i) {
                const popup = opened({ hasChannel: i % 2 === 0 })
                verify(!underneath.activeFocus)
                ways[i]()
                tryCompare(popup, "opened", false)
                compare(choices.count, 1, "way " + i)
                compare(choices.signalArguments[0][0], "dismiss", "way " + i)
                compare(answers.count, 1, "way " + i)
                tryVerify(() => underneath.activeFocus, 1000, "focus back, way " + i)
            }
        }
    }
}
