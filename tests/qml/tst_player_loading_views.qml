pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The loading screen and the remote seek bar over their real states (on the system clock:
// a view alone attaches to no container).
Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: prerollComponent
        PrerollOverlay {
            width: root.width
            height: root.height
            title: "The Long Road Home"
            meta: "Movie  •  2019"
        }
    }
    Component {
        id: seekComponent
        TvSeekBar {
            width: 900
            positionMs: 60000
            durationMs: 5400000
        }
    }

    Component {
        id: overlayComponent
        PlayerOverlay {
            width: root.width
            height: root.height
            title: "The Long Road Home"
            subtitle: ""
            clockText: "20:15"
            dateText: "Wed, 16 Dec"
            isLive: false
            isPlaying: true
            tvMode: true
            positionText: "1:00"
            durationText: "1:30:00"
            positionSeconds: 60
            durationSeconds: 5400
            seekEnabled: true
            channelButtonsShown: false
            previousEnabled: false
            nextEnabled: false
            aspectLabel: "Fit"
        }
    }

    TestCase {
        name: "PlayerLoadingViews"
        when: windowShown

        function test_the_preroll_without_artwork_shows_our_backdrop_and_the_popcorn() {
            const overlay = createTemporaryObject(prerollComponent, root)
            const state = findChild(overlay, "prerollState")
            verify(findChild(overlay, "prerollFallbackBg").visible)
            verify(!findChild(overlay, "prerollBlur").visible)
            verify(findChild(overlay, "prerollPopcorn").visible)
            compare(findChild(overlay, "prerollHeading").text, "Getting your movie ready")
            compare(findChild(overlay, "prerollTitle").text, "The Long Road Home")
            compare(findChild(overlay, "prerollMeta").text, "Movie  •  2019")
            compare(findChild(overlay, "prerollStatus").text, "Loading the video…")
            verify(findChild(overlay, "prerollProgress").indeterminate)
            compare(findChild(overlay, "prerollTrivia").text, state.tipText)
            verify(!findChild(overlay, "prerollSlowPanel").visible)
        }

        function test_the_heading_follows_the_kind_of_item_data() {
            return [
                { tag: "episode", episode: true, catchup: false, text: "Getting your episode ready" },
                { tag: "catch-up", episode: true, catchup: true, text: "Getting your catch-up ready" },
            ]
        }
        function test_the_heading_follows_the_kind_of_item(data) {
            const overlay = createTemporaryObject(prerollComponent, root, { isEpisode: data.episode, isCatchup: data.catchup })
            compare(findChild(overlay, "prerollHeading").text, data.text)
        }

        // The panel itself shows 30 s in, on the player's clock; here only its wiring.
        function test_the_slow_panel_buttons_reach_the_state() {
            const overlay = createTemporaryObject(prerollComponent, root)
            let retries = 0
            let backs = 0
            overlay.retryRequested.connect(() => { retries += 1 })
            overlay.backRequested.connect(() => { backs += 1 })
            findChild(overlay, "prerollSlowRetry").activate()
            findChild(overlay, "prerollSlowBack").activate()
            compare(retries, 1)
            compare(backs, 1)
        }

        function test_the_seek_bar_nudges_and_lets_other_keys_go() {
            const bar = createTemporaryObject(seekComponent, root)
            bar.forceActiveFocus()
            const shown = findChild(bar, "tvSeekShown")
            compare(shown.text, "1:00")
            compare(findChild(bar, "tvSeekTotal").text, "1:30:00")
            let activity = 0
            bar.activity.connect(() => { activity += 1 })
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(shown.text, "1:20")
            compare(shown.color, ZelvoTheme.accent)
            compare(activity, 2)
            const seeks = []
            bar.seekRequested.connect(ms => seeks.push(ms))
            tryCompare(seeks, "length", 1, 2000)
            compare(seeks[0], 80000)
        }

        function test_tv_mode_puts_the_remote_seek_bar_in_place_of_the_slider() {
            const overlay = createTemporaryObject(overlayComponent, root)
            verify(!findChild(overlay, "seekRow").visible)
            const loader = findChild(overlay, "tvSeekBarLoader")
            tryCompare(loader, "status", Loader.Ready)
            const seeks = []
            let activity = 0
            overlay.seekRequested.connect(seconds => seeks.push(seconds))
            overlay.activity.connect(() => { activity += 1 })
            loader.item.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(activity, 1)
            tryCompare(seeks, "length", 1, 2000)
            compare(seeks[0], 70)
        }

        function test_the_seek_bar_of_an_unknown_length_refuses_nudges() {
            const bar = createTemporaryObject(seekComponent, root, { durationMs: 0 })
            bar.forceActiveFocus()
            let reached = false
            const spy = (event) => { reached = event.key === Qt.Key_Left }
            root.Keys.pressed.connect(spy)
            keyClick(Qt.Key_Left)
            root.Keys.pressed.disconnect(spy)
            verify(reached, "the key goes on")
            compare(findChild(bar, "tvSeekTotal").text, "--:--")
        }
    }
}
