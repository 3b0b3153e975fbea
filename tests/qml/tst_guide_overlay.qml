pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1000
    height: 640

    ListModel {
        id: channels
        ListElement { name: "One"; streamId: ""; logoUrl: ""; playlistId: ""; number: 1 }
        ListElement { name: "Two"; streamId: ""; logoUrl: ""; playlistId: ""; number: 2 }
        ListElement { name: "Three"; streamId: ""; logoUrl: ""; playlistId: ""; number: 3 }
    }

    Component {
        id: overlayComponent
        GuideOverlay {
            anchors.fill: parent
            channelModel: channels
            channelCount: channels.count
            sourceLabel: "News"
            channelIndex: 0
            pane: GuidePanes.Channels
            day: 0
            programmeIndex: 0
            actionIndex: 0
            categoryIndex: 0
            sourceLabels: ["All Channels", "My Favourites", "Recently Watched", "News"]
            sourcesLoaded: true
            sourcesBusy: false
            hasTouch: false
            clockText: "20:00"
            dayTabs: [{ top: "Today", bottom: "1 Apr" }, { top: "Tue", bottom: "2 Apr" }]
            nowMs: 0
            logosOn: false
            scheduleTitle: "One"
            scheduleHeading: "Next 24 hours"
            scheduleLoading: false
            scheduleFailed: false
            scheduleEmptyText: "Your playlist provider has no guide for this channel"
            programmeRows: []
        }
    }

    SignalSpy { id: channelTaps; signalName: "channelTapped" }

    TestCase {
        name: "GuideOverlay"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function make(width, props) {
            const host = createTemporaryObject(hostComponent, root, { width: width })
            const overlay = overlayComponent.createObject(host, props)
            waitForRendering(overlay)
            return overlay
        }
        Component {
            id: hostComponent
            Item { height: 640 }
        }
        function panesShown(overlay) {
            const out = []
            for (const name of ["categoryPane", "channelPane", "schedulePane"])
                if (findChild(overlay, name).active)
                    out.push(name)
            return out
        }

        function test_narrow_shows_only_the_pane_with_the_keys_data() {
            return [
                { tag: "categories", width: 599, pane: GuidePanes.Categories, shown: ["categoryPane"] },
                { tag: "channels", width: 599, pane: GuidePanes.Channels, shown: ["channelPane"] },
                { tag: "programmes", width: 599, pane: GuidePanes.Programmes, shown: ["schedulePane"] },
                { tag: "dates", width: 599, pane: GuidePanes.Dates, shown: ["channelPane"] },
                { tag: "wide", width: 600, pane: GuidePanes.Programmes, shown: ["categoryPane", "channelPane", "schedulePane"] },
            ]
        }
        function test_narrow_shows_only_the_pane_with_the_keys(data) {
            const overlay = make(data.width, { pane: data.pane })
            compare(overlay.narrow, data.width < 600)
            compare(panesShown(overlay), data.shown)
        }

        function test_without_touch_no_back_button_and_no_taps() {
            const keysOnly = make(1000, { hasTouch: false })
            compare(findChild(keysOnly, "guideBackButton").visible, false)
            channelTaps.target = keysOnly
            channelTaps.clear()
            const row = findChild(keysOnly, "channelRow1")
            verify(row)
            mouseClick(row)
            compare(channelTaps.count, 0)

            const touch = make(1000, { hasTouch: true })
            compare(findChild(touch, "guideBackButton").visible, true)
            channelTaps.target = touch
            mouseClick(findChild(touch, "channelRow1"))
            compare(channelTaps.count, 1)
            compare(channelTaps.signalArguments[0][0], 1)
        }

        function test_channel_column_title_is_the_source_label_in_capitals() {
            const overlay = make(1000, {})
            compare(findChild(overlay, "channelColumnTitle").text, "NEWS")
            const unnamed = make(1000, { sourceLabel: "" })
            compare(findChild(unnamed, "channelColumnTitle").text, "CHANNELS")
        }
    }
}
