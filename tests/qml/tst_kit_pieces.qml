pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: test
        name: "KitPieces"
        when: windowShown

        function findNamed(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = findNamed(c, name)
                if (found)
                    return found
            }
            return null
        }

        function cleanup() {
            ZelvoTheme.choose("navy")
        }

        Component {
            id: emptyState
            EmptyState { width: 600; height: 400; icon: "tv"; title: "Nothing here" }
        }
        Component {
            id: actionButton
            ZelvoDialogButton { label: "Retry" }
        }

        function test_empty_state_shows_only_what_it_is_given() {
            const bare = createTemporaryObject(emptyState, root)
            compare(findNamed(bare, "emptyStateTitle").text, "Nothing here")
            verify(!findNamed(bare, "emptyStateMessage").visible)
            verify(!findNamed(bare, "emptyStateAction").visible)

            const button = createTemporaryObject(actionButton, null)
            const full = createTemporaryObject(emptyState, root, { message: "Try later" })
            full.action = button
            const message = findNamed(full, "emptyStateMessage")
            verify(message.visible)
            compare(message.text, "Try later")
            compare(message.color, ZelvoTheme.textSecondary)
            const slot = findNamed(full, "emptyStateAction")
            verify(slot.visible)
            compare(button.parent, slot)
            verify(slot.height > 0)
        }

        Component {
            id: dialogButton
            ZelvoDialogButton { label: "Remove" }
        }

        function test_dialog_button_faces_data() {
            return [
                { tag: "danger", danger: true },
                { tag: "plain", danger: false },
            ]
        }

        function test_dialog_button_faces(data) {
            const button = createTemporaryObject(dialogButton, root, { danger: data.danger })
            const other = createTemporaryObject(dialogButton, root, { x: 300 })
            const tone = data.danger ? Qt.color("#E53935") : ZelvoTheme.accent
            const face = findNamed(button, "dialogButtonFace")
            other.forceActiveFocus()
            compare(button.labelColor, tone)
            compare(face.color.a, 0)

            button.forceActiveFocus()
            compare(button.labelColor, data.danger ? Qt.color("white") : ZelvoTheme.onAccent)
            tryCompare(face, "color", tone)

            let pressed = 0
            button.pressed.connect(() => pressed++)
            keyClick(Qt.Key_Return)
            compare(pressed, 1)
        }

        Component {
            id: railPanel
            RailPanel {
                height: 400
                railWidth: 210
                railHeight: 104
                rail: ListView { objectName: "rail" }
                Rectangle { anchors.fill: parent }
            }
        }

        function test_rail_panel_switches_at_the_breakpoint_data() {
            return [
                { tag: "599.9 wide: top rail", width: 599.9, side: false },
                { tag: "600 wide: side rail", width: 600, side: true },
            ]
        }

        function test_rail_panel_switches_at_the_breakpoint(data) {
            const panel = createTemporaryObject(railPanel, root, { width: data.width })
            const content = findNamed(panel, "railPanelContent")
            const rail = findNamed(panel, "rail")
            compare(rail.orientation, data.side ? ListView.Vertical : ListView.Horizontal)
            compare(rail.width, data.side ? 210 : data.width)
            compare(rail.height, data.side ? 400 : 104)
            if (data.side) {
                compare(content.x, 226)
                compare(content.width, data.width - 226)
                compare(content.height, 400)
            } else {
                compare(content.y, 116)
                compare(content.height, 400 - 116)
                compare(content.width, data.width)
            }
        }

        Component {
            id: backdrop
            ThemeBackdrop { width: 400; height: 300 }
        }

        function test_theme_backdrop_only_for_palettes_with_a_picture() {
            const b = createTemporaryObject(backdrop, root)
            verify(!b.visible)
            ZelvoTheme.choose("spacebg")
            verify(b.visible)
            verify(findNamed(b, "backdropStandIn").visible)
            verify(!b.enabled)
        }

        Component {
            id: logo
            ZelvoLogo { height: 46 }
        }

        function test_logo_without_its_picture_draws_the_wordmark() {
            const l = createTemporaryObject(logo, root)
            verify(!l.pictureShown)
            const wordmark = findNamed(l, "logoWordmark")
            verify(wordmark.visible)
            compare(wordmark.fontSize, 46 * 0.42 * ZelvoTheme.textScale)
            compare(findNamed(wordmark, "wordmarkHead").color, Qt.color("white"))
            compare(findNamed(wordmark, "wordmarkTail").color, ZelvoTheme.accent)
        }

        Component {
            id: avatar
            ChannelAvatar { width: 80; height: 80 }
        }

        function test_channel_avatar_without_a_logo_shows_initials() {
            const a = createTemporaryObject(avatar, root, { channelName: "UK | BBC One" })
            compare(findNamed(a, "initials").text, "BO")
            verify(findNamed(a, "initialsTile").visible)
            const withUnloadableLogo = createTemporaryObject(avatar, root, { channelName: "ESPN", showLogo: true, logoUrl: "file:///no/such/logo.png" })
            tryVerify(() => findNamed(withUnloadableLogo, "initialsTile").visible)
            compare(findNamed(withUnloadableLogo, "initials").text, "ES")
        }

        Component {
            id: chip
            RatingChip { rating: "7.2" }
        }

        function test_rating_chip_sizes() {
            const small = createTemporaryObject(chip, root)
            const large = createTemporaryObject(chip, root, { large: true })
            compare(small.radius, 4)
            compare(large.radius, 6)
            compare(findNamed(small, "ratingText").text, "7.2")
            compare(findNamed(large, "ratingText").font.pixelSize, Math.round(19 * ZelvoTheme.textScale))
            verify(large.implicitHeight > small.implicitHeight)
        }

        Component {
            id: actionRow
            PlaylistActionRow { width: 300; icon: "tv"; label: "My playlist"; onTap: {} }
        }

        function test_playlist_action_row_marks_the_selected_one() {
            const chosen = createTemporaryObject(actionRow, root, { selected: true })
            const plain = createTemporaryObject(actionRow, root, { selected: false, y: 100 })
            verify(findNamed(chosen, "selectedCheck").visible)
            verify(!findNamed(plain, "selectedCheck").visible)
            compare(findNamed(chosen, "rowLabel").color, Qt.color("white"))
            compare(findNamed(chosen, "rowLabel").font.weight, Font.Bold)
            compare(findNamed(plain, "rowLabel").color, ZelvoTheme.textSecondary)
        }

        Component {
            id: appBar
            ZelvoAppBar { width: 800 }
        }

        function test_app_bar_buttons_raise_their_actions() {
            const bar = createTemporaryObject(appBar, root)
            compare(bar.height, 56)
            let opened = []
            bar.myList.connect(() => opened.push("myList"))
            bar.favourites.connect(() => opened.push("favourites"))
            bar.settings.connect(() => opened.push("settings"))
            mouseClick(findNamed(bar, "myListButton"))
            findNamed(bar, "settingsButton").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(opened, ["myList", "settings"])
        }

        Component {
            id: banner
            LiveBannerBackdrop { width: 1000; height: 400; channelName: "Sky News" }
        }

        function test_live_banner_places_the_logo_tile_on_the_right() {
            const b = createTemporaryObject(banner, root, { category: "news" })
            const tile = findNamed(b, "bannerLogoTile")
            compare(tile.width, 196)
            compare(tile.height, 110)
            compare(tile.x, 1000 - 48 - 196)
            compare(tile.y, (400 - 110) * 0.24)
        }

        Component {
            id: mirroredBanner
            Item {
                width: 1000
                height: 400
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                LiveBannerBackdrop { anchors.fill: parent; channelName: "Sky News" }
            }
        }

        function test_live_banner_mirrored_keeps_the_logo_tile_clear_of_the_copy() {
            const b = createTemporaryObject(mirroredBanner, root)
            compare(findNamed(b, "bannerLogoTile").x, 48)
        }
    }
}
