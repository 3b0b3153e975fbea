pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The second-channel picker's playlist sheet and channel sheet by keys, in both directions.
Item {
    id: root
    width: 1000
    height: 720

    Component {
        id: playlistSheetComponent
        SecondChannelPlaylistSheet {}
    }
    Component {
        id: channelSheetComponent
        SecondChannelPickerSheet {}
    }
    Component {
        id: choiceComponent
        QtObject {
            property int chosen: -1
            function choose(value) { chosen = value }
        }
    }
    SignalSpy {
        id: answers
        signalName: "answered"
    }

    TestCase {
        name: "SecondChannelSheets"
        when: windowShown

        function init() { failOnWarning(/.*/) }
        function cleanup() { AppStringsX.setLanguage("") }

        function named(item, name: string): Item {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }
        function openPlaylists(): var {
            const choice = createTemporaryObject(choiceComponent, root)
            const sheet = createTemporaryObject(playlistSheetComponent, root, {
                rows: [{ name: "Home line", samePlaylist: true }, { name: "Second line", samePlaylist: false }],
                choice: choice
            })
            answers.clear()
            answers.target = sheet
            sheet.open()
            tryVerify(() => sheet.opened)
            return { sheet: sheet, choice: choice }
        }
        function openChannels(): var {
            const controller = SecondChannelProbe.controller("Home",
                ["1|BBC News|10", "2|Sky Sports|20", "3|news 24|10", "4|Film|"], ["10|News", "20|Sport"], "Film")
            const sheet = createTemporaryObject(channelSheetComponent, root, { controller: controller })
            answers.clear()
            answers.target = sheet
            sheet.open()
            tryVerify(() => sheet.opened)
            return sheet
        }

        function test_the_playlist_sheet_focuses_the_same_playlist_and_back_answers_no() {
            let shown = openPlaylists()
            const home = named(shown.sheet.contentItem, "secondChannelPlaylistRow0")
            tryVerify(() => home.activeFocus, 2000, "the same playlist has the focus")
            verify(named(home, "secondChannelSamePlaylist").visible)
            keyClick(Qt.Key_Down)
            tryVerify(() => named(shown.sheet.contentItem, "secondChannelPlaylistRow1").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(answers, "count", 1)
            compare(answers.signalArguments[0][0], true)
            compare(shown.choice.chosen, 1)

            shown = openPlaylists()
            tryVerify(() => named(shown.sheet.contentItem, "secondChannelPlaylistRow0").activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(answers, "count", 1)
            compare(answers.signalArguments[0][0], false)
            compare(shown.choice.chosen, -1)
        }

        function test_search_group_view_and_back() {
            const sheet = openChannels()
            const title = named(sheet.contentItem, "secondChannelSheetTitle")
            compare(title.text, "Home — 4 channels")
            tryVerify(() => named(sheet.channelList, "secondChannelRow0").activeFocus, 2000, "the first row has the focus")

            sheet.searchField.setQuery("NEWS")
            tryCompare(sheet.channelList, "count", 2)
            compare(title.text, "Home — 4 channels", "the count stays while searching")

            // Up from the first row reaches the search field, then the group selector.
            tryVerify(() => named(sheet.channelList, "secondChannelRow0").activeFocus, 2000)
            keyClick(Qt.Key_Up)
            verify(sheet.searchField.buttonItem.activeFocus, "Up from the first row reaches the search field")
            keyClick(Qt.Key_Up)
            verify(sheet.groupSelector.activeFocus, "Up from the search field reaches the group selector")
            keyClick(Qt.Key_Return)
            tryVerify(() => sheet.controller.groupView)
            compare(title.text, AppStringsX.tr("categories"))
            const allRow = named(sheet.groupList, "secondChannelGroupRow0")
            tryVerify(() => allRow.activeFocus, 2000, "the selected group has the focus")
            compare(named(allRow, "secondChannelGroupCount").text, "4")
            compare(named(named(sheet.groupList, "secondChannelGroupRow1"), "secondChannelGroupCount").text, "2")
            keyClick(Qt.Key_Down)
            tryVerify(() => named(sheet.groupList, "secondChannelGroupRow1").activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.controller.groupView)
            compare(sheet.searchField.text, "", "choosing a group empties the search field")
            compare(sheet.controller.searchText, "")
            compare(named(sheet.contentItem, "secondChannelGroupLabel").text, "News")
            tryCompare(sheet.channelList, "count", 2)
            tryVerify(() => named(sheet.channelList, "secondChannelRow0").activeFocus)

            keyClick(Qt.Key_Escape)
            tryCompare(answers, "count", 1)
            verify(!sheet.visible)
            compare(SecondChannelProbe.picked(sheet.controller), "")
        }

        function test_a_row_picks_its_channel_and_the_left_one_is_marked() {
            const sheet = openChannels()
            tryVerify(() => named(sheet.channelList, "secondChannelRow0").activeFocus)
            const left = named(sheet.channelList, "secondChannelRow3")
            verify(left.onTheLeft)
            left.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(answers, "count", 1)
            compare(SecondChannelProbe.picked(sheet.controller), "Film")
        }

        function test_right_to_left_mirrors_both_sheets() {
            AppStringsX.setLanguage("ar")
            const shown = openPlaylists()
            const home = named(shown.sheet.contentItem, "secondChannelPlaylistRow0")
            tryVerify(() => home.activeFocus)
            const homeName = named(shown.sheet.contentItem, "secondChannelPlaylistTitle")
            compare(homeName.effectiveHorizontalAlignment, Text.AlignRight)
            keyClick(Qt.Key_Escape)
            tryCompare(answers, "count", 1)

            const sheet = openChannels()
            const row = named(sheet.channelList, "secondChannelRow0")
            tryVerify(() => row.activeFocus)
            const icon = named(row, "secondChannelRowIcon")
            verify(icon.mapToItem(row, 0, 0).x > row.width / 2, "the channel's icon sits at the right")
            compare(named(sheet.contentItem, "secondChannelSheetTitle").effectiveHorizontalAlignment, Text.AlignRight)
        }
    }
}
