pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The player's views built alone from plain inputs: what they show and what they hand back.
Item {
    id: root
    width: 1280
    height: 720

    Navigator { id: nav }

    QtObject {
        id: picked
        property var value: undefined
        property int calls: 0
        function choose(v) { value = v; calls += 1 }
    }

    SignalSpy { id: answers; signalName: "answered" }
    SignalSpy { id: overlaySignals }

    Component {
        id: overlayComponent
        PlayerOverlay {
            width: root.width
            height: root.height
            title: "News 24"
            subtitle: ""
            clockText: "20:15"
            dateText: "Wed, 16 Dec"
            isLive: true
            isPlaying: true
            tvMode: false
            positionText: "00:00"
            durationText: "--:--"
            positionSeconds: 0
            durationSeconds: 0
            seekEnabled: false
            channelButtonsShown: false
            previousEnabled: false
            nextEnabled: false
            aspectLabel: "Fit"
        }
    }
    Component {
        id: errorComponent
        StreamErrorOverlay {
            width: root.width
            height: root.height
        }
    }
    Component {
        id: volumeComponent
        PcVolumeBadge {}
    }
    Component {
        id: pickerComponent
        ChannelPickerSheet {
            navigator: nav
            choice: picked
        }
    }
    Component {
        id: tracksComponent
        AudioSubtitleSheet {
            navigator: nav
            choice: picked
        }
    }
    Component {
        id: iconButtonComponent
        FocusIconButton {
            icon: "refresh"
        }
    }
    // The player's screen behind its controls: taps that the controls take must not reach it.
    Item {
        id: screenBehind
        anchors.fill: parent
        TapHandler {
            id: screenTaps
            property int count: 0
            onSingleTapped: count += 1
        }
    }

    Component {
        id: fallbackComponent
        PrerollFallbackBg {
            width: 640
            height: 720
        }
    }

    TestCase {
        name: "PlayerViews"
        when: windowShown

        function init() {
            picked.value = undefined
            picked.calls = 0
            answers.clear()
            screenTaps.count = 0
        }

        function visibleNamed(item, name) {
            const found = findChild(item, name)
            return found !== null && found.visible
        }

        function test_channel_buttons_follow_the_zap_list_data() {
            return [
                { tag: "one entry", shown: false, previous: false, next: false },
                { tag: "first of several", shown: true, previous: false, next: true },
                { tag: "last of several", shown: true, previous: true, next: false },
            ]
        }
        function test_channel_buttons_follow_the_zap_list(data) {
            const overlay = createTemporaryObject(overlayComponent, root, {
                channelButtonsShown: data.shown, previousEnabled: data.previous, nextEnabled: data.next })
            for (const name of ["previousButton", "nextButton", "channelListButton", "multiViewButton"])
                compare(visibleNamed(overlay, name), data.shown, name)
            if (data.shown) {
                compare(findChild(overlay, "previousButton").enabled, data.previous)
                compare(findChild(overlay, "nextButton").enabled, data.next)
                verify(findChild(overlay, "channelListButton").enabled)
            }
            verify(visibleNamed(overlay, "liveRow"))
            verify(!visibleNamed(overlay, "seekRow"))
        }

        function test_buttons_keep_their_clicks_and_a_disabled_one_greys_and_lets_them_by() {
            const overlay = createTemporaryObject(overlayComponent, root, {
                channelButtonsShown: true, previousEnabled: false, nextEnabled: true })
            overlaySignals.clear()
            overlaySignals.target = overlay
            overlaySignals.signalName = "previousRequested"
            const previous = findChild(overlay, "previousButton")
            compare(findChild(previous, "iconButtonIcon").color, ZelvoTheme.textTertiary)
            mouseClick(previous)
            compare(overlaySignals.count, 0)
            overlaySignals.signalName = "nextRequested"
            overlaySignals.clear()
            screenTaps.count = 0
            mouseClick(findChild(overlay, "nextButton"))
            compare(overlaySignals.count, 1)
            compare(screenTaps.count, 0, "the click stayed on the button")
            mouseClick(overlay, overlay.width / 2, overlay.height / 2)
            compare(screenTaps.count, 1, "a click on the open picture goes through")
        }

        function test_a_mirrored_top_bar_puts_a_latin_title_beside_its_back_button() {
            const overlay = createTemporaryObject(overlayComponent, root)
            overlay.LayoutMirroring.enabled = true
            overlay.LayoutMirroring.childrenInherit = true
            waitForRendering(overlay)
            const back = findChild(overlay, "backButton")
            const title = findChild(overlay, "overlayTitle")
            compare(back.icon, "arrow_forward", "the back arrow points to the start side")
            const backLeft = back.mapToItem(overlay, 0, 0).x
            const titleRight = title.mapToItem(overlay, title.width, 0).x
            verify(backLeft > overlay.width / 2, "the back button stands at the right")
            verify(titleRight <= backLeft && titleRight > backLeft - 40, "the title's box ends at the back button")
            compare(title.effectiveHorizontalAlignment, Text.AlignRight, "and its text keeps to that end")
        }

        function test_the_multi_view_button_ends_the_row_and_asks_for_multi_view() {
            const overlay = createTemporaryObject(overlayComponent, root, {
                channelButtonsShown: true, previousEnabled: true, nextEnabled: true })
            const grid = findChild(overlay, "multiViewButton")
            const aspect = findChild(overlay, "aspectButton")
            compare(grid.icon, "grid_view")
            compare(grid.tooltip, "Watch 2 channels")
            verify(aspect.mapToItem(overlay, aspect.width, 0).x < grid.mapToItem(overlay, 0, 0).x,
                   "the aspect button stands before it")
            overlaySignals.clear()
            overlaySignals.target = overlay
            overlaySignals.signalName = "multiViewRequested"
            mouseClick(grid)
            compare(overlaySignals.count, 1)
        }

        function test_play_button_names_what_it_does_data() {
            return [
                { tag: "live", live: true, playing: true, icon: "refresh", tip: "Refresh" },
                { tag: "playing film", live: false, playing: true, icon: "pause", tip: "Pause" },
                { tag: "paused film", live: false, playing: false, icon: "play_arrow", tip: "Play" },
            ]
        }
        function test_play_button_names_what_it_does(data) {
            const overlay = createTemporaryObject(overlayComponent, root, { isLive: data.live, isPlaying: data.playing })
            const button = overlay.playPauseButton
            compare(button.icon, data.icon)
            compare(button.tooltip, data.tip)
            compare(button.width, 34 + 16)
        }

        function test_unknown_length_shows_dashes_and_a_disabled_slider() {
            const overlay = createTemporaryObject(overlayComponent, root, {
                isLive: false, positionSeconds: 12, durationSeconds: 0, seekEnabled: false })
            verify(visibleNamed(overlay, "seekRow"))
            verify(!visibleNamed(overlay, "liveRow"))
            compare(findChild(overlay, "durationText").text, "--:--")
            const slider = findChild(overlay, "seekSlider")
            verify(!slider.enabled)
            compare(slider.from, 0)
            compare(slider.to, 1)
            compare(slider.value, 0)
        }

        function test_a_click_on_the_slider_seeks_to_whole_seconds() {
            const overlay = createTemporaryObject(overlayComponent, root, {
                isLive: false, positionSeconds: 30, durationSeconds: 5401, seekEnabled: true,
                positionText: "00:30", durationText: "1:30:01" })
            const slider = findChild(overlay, "seekSlider")
            compare(slider.to, 5401)
            compare(slider.value, 30)
            overlaySignals.clear()
            overlaySignals.target = overlay
            overlaySignals.signalName = "seekRequested"
            mouseClick(slider, slider.width / 2, slider.height / 2)
            verify(overlaySignals.count >= 1)
            const seconds = overlaySignals.signalArguments[overlaySignals.count - 1][0]
            compare(seconds, Math.round(seconds))
            verify(Math.abs(seconds - 2700) < 200, "near the middle: " + seconds)
        }

        function test_the_error_card_lays_out_its_buttons_with_the_primary_focused() {
            const card = createTemporaryObject(errorComponent, root, { card: {
                devicesIcon: false, title: "Can't play this channel", message: "The stream did not answer.",
                buttons: [
                    { icon: "refresh", label: "Retry", action: 3, primary: true },
                    { icon: "skip_next", label: "Next channel", action: 5, primary: false },
                ] } })
            compare(findChild(card, "errorTitle").text, "Can't play this channel")
            compare(findChild(card, "errorIcon").name, "error")
            compare(findChild(card, "errorMessage").maximumLineCount, 8)
            const first = findChild(card, "errorButton0")
            const second = findChild(card, "errorButton1")
            compare(first.label, "Retry")
            compare(second.label, "Next channel")
            verify(first.x < second.x, "left to right")
            compare(card.firstButton, first)
            tryVerify(() => first.activeFocus)

            const actions = []
            card.action.connect(a => actions.push(a))
            keyClick(Qt.Key_Return)
            mouseClick(second)
            compare(actions, [3, 5])
            compare(screenTaps.count, 0, "the clicks stayed on the card")
        }

        function test_the_error_card_primary_need_not_come_first() {
            const card = createTemporaryObject(errorComponent, root, { card: {
                devicesIcon: true, title: "Another device is watching", message: "Line 1\nLine 2",
                buttons: [ { icon: "home", label: "Home", action: 2, primary: true } ] } })
            compare(findChild(card, "errorIcon").name, "devices")
            compare(findChild(card, "errorIcon").color, ZelvoTheme.accent)
            compare(findChild(card, "errorMessage").maximumLineCount, 20)
            compare(card.firstButton, findChild(card, "errorButton0"))
        }

        function test_volume_badge_icon_and_number_data() {
            return [
                { tag: "muted at 60", level: 60, muted: true, icon: "volume_off", number: "0", fill: 0 },
                { tag: "zero", level: 0, muted: false, icon: "volume_off", number: "0", fill: 0 },
                { tag: "low", level: 49, muted: false, icon: "volume_down", number: "49", fill: 0.49 },
                { tag: "half", level: 50, muted: false, icon: "volume_up", number: "50", fill: 0.5 },
                { tag: "full", level: 100, muted: false, icon: "volume_up", number: "100", fill: 1 },
            ]
        }
        function test_volume_badge_icon_and_number(data) {
            const badge = createTemporaryObject(volumeComponent, root, { level: data.level, muted: data.muted })
            compare(findChild(badge, "volumeIcon").name, data.icon)
            compare(findChild(badge, "volumeNumber").text, data.number)
            fuzzyCompare(findChild(badge, "volumeFill").width, 120 * data.fill, 0.01)
        }

        function test_volume_badge_keeps_its_width_as_the_number_changes() {
            const badge = createTemporaryObject(volumeComponent, root, { level: 100, muted: false })
            const wide = badge.width
            badge.level = 5
            compare(badge.width, wide)
            const number = findChild(badge, "volumeNumber")
            compare(number.x + number.width, number.parent.width, "right-aligned")
        }

        function channelList(count) {
            const list = []
            for (let i = 0; i < count; ++i)
                list.push({ title: "Channel " + (i + 1), subtitle: i % 2 ? "News at " + i : "" })
            return list
        }

        function openPicker(current) {
            const sheet = createTemporaryObject(pickerComponent, root, {
                channels: channelList(40), current: current, initialOffset: Math.max(0, current * 60 - 100) })
            answers.target = sheet
            sheet.open()
            tryCompare(sheet, "opened", true)
            return sheet
        }

        function test_the_picker_opens_at_its_offset_with_the_current_row_focused() {
            const sheet = openPicker(12)
            verify(sheet.height <= root.height * 0.85 + 0.5)
            compare(findChild(sheet.contentItem, "channelPickerHeader").text, "Channel list")
            const rows = sheet.list
            compare(rows.contentY - rows.originY, 12 * 60 - 100)
            const current = rows.itemAtIndex(12)
            verify(current.height >= 60)
            tryVerify(() => current.activeFocus)
            // Lazy: rows far below the view are not built.
            compare(rows.itemAtIndex(39), null)

            keyClick(Qt.Key_Down)
            tryVerify(() => rows.itemAtIndex(13).activeFocus)
            keyClick(Qt.Key_Return)
            compare(picked.value, 13)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
            tryCompare(sheet, "opened", false)
            compare(answers.count, 1, "closing after the answer answers nothing more")
        }

        function test_the_picker_near_the_top_starts_at_zero_and_a_click_chooses() {
            const sheet = openPicker(1)
            compare(sheet.list.contentY - sheet.list.originY, 0)
            mouseClick(sheet.list.itemAtIndex(3))
            compare(picked.value, 3)
            compare(answers.signalArguments[0][0], true)
        }

        function test_the_picker_answers_no_when_dismissed() {
            const ways = [
                function() { nav.maybePop() },
                function() { keyClick(Qt.Key_Escape) },
                function() { mouseClick(root, 4, 4) },
            ]
            for (let i = 0; i < ways.length; ++i) {
                answers.clear()
                const sheet = openPicker(5)
                ways[i]()
                tryCompare(sheet, "opened", false)
                compare(answers.count, 1, "way " + i)
                compare(answers.signalArguments[0][0], false, "way " + i)
                compare(picked.calls, 0, "way " + i)
            }
        }

        function openTracks(properties) {
            const sheet = createTemporaryObject(tracksComponent, root, properties)
            answers.target = sheet
            sheet.open()
            tryCompare(sheet, "opened", true)
            return sheet
        }

        function test_without_subtitle_tracks_the_sheet_says_so_and_has_no_off_row() {
            const sheet = openTracks({ audio: [{ label: "English", selected: true }], subtitles: [],
                                       focusKind: "audio", focusIndex: 0 })
            verify(visibleNamed(sheet.contentItem, "noSubtitles"))
            compare(findChild(sheet.contentItem, "noSubtitles").text, "No subtitles available")
            verify(!visibleNamed(sheet.contentItem, "subtitlesOffRow"))
            verify(!visibleNamed(sheet.contentItem, "noAudioTracks"))
            tryVerify(() => findChild(sheet.contentItem, "audioRow0").activeFocus)
        }

        function test_the_sheet_focuses_the_given_row_and_chooses_by_kind() {
            const sheet = openTracks({ audio: [], subtitles: [
                    { label: "English", selected: false }, { label: "Deutsch", selected: true }],
                focusKind: "subtitle", focusIndex: 1 })
            compare(findChild(sheet.contentItem, "noAudioTracks").text, "No audio tracks")
            const off = findChild(sheet.contentItem, "subtitlesOffRow")
            verify(off.visible)
            compare(findChild(off, "optionLabel").text, "Off")
            verify(!off.selected)
            verify(findChild(sheet.contentItem, "subtitleRow1").selected)
            const deutsch = findChild(sheet.contentItem, "subtitleRow1")
            tryVerify(() => deutsch.activeFocus)
            // The rows stand in place once the column has been laid out.
            tryVerify(() => off.y > 0)
            mouseClick(off)
            compare(picked.value.kind, "off")
            compare(answers.signalArguments[0][0], true)

            answers.clear()
            const again = openTracks({ audio: [{ label: "Stereo", selected: false }, { label: "5.1", selected: true }],
                                       subtitles: [], focusKind: "audio", focusIndex: 1 })
            keyClick(Qt.Key_Return)
            compare(picked.value.kind, "audio")
            compare(picked.value.index, 1)
        }

        function test_the_sheet_answers_no_on_back() {
            const sheet = openTracks({ audio: [], subtitles: [], focusKind: "", focusIndex: 0 })
            nav.maybePop()
            tryCompare(sheet, "opened", false)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], false)
            compare(picked.calls, 0)
        }

        function test_the_fallback_backdrop_is_our_own_picture_decoded_at_1280() {
            const backdrop = createTemporaryObject(fallbackComponent, root)
            tryCompare(backdrop, "status", Image.Ready)
            compare(backdrop.sourceSize.width, 1280)
            compare(backdrop.implicitWidth, 1280)
            compare(backdrop.fillMode, Image.PreserveAspectCrop)
        }

        function test_the_icon_button_hands_left_to_its_left_action_when_given() {
            let lefts = 0
            let clicks = 0
            const plain = createTemporaryObject(iconButtonComponent, root, { x: 300 })
            const withLeft = createTemporaryObject(iconButtonComponent, root, { x: 400, leftAction: () => { lefts += 1 } })
            withLeft.clicked.connect(() => { clicks += 1 })
            withLeft.forceActiveFocus()
            keyClick(Qt.Key_Left)
            compare(lefts, 1)
            verify(withLeft.activeFocus)
            for (const key of [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space])
                keyClick(key)
            compare(clicks, 3)

            plain.forceActiveFocus()
            let reached = false
            const spy = (event) => { reached = event.key === Qt.Key_Left }
            root.Keys.pressed.connect(spy)
            keyClick(Qt.Key_Left)
            root.Keys.pressed.disconnect(spy)
            verify(reached, "without a left action Left goes on")

            // Mirrored, the bar starts at the right: Right is the key off its edge, Left moves in.
            withLeft.LayoutMirroring.enabled = true
            withLeft.forceActiveFocus()
            keyClick(Qt.Key_Left)
            compare(lefts, 1, "mirrored, Left is a plain move")
            keyClick(Qt.Key_Right)
            compare(lefts, 2, "mirrored, Right calls the action")
        }
    }
}
