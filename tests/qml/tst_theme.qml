pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 400
    height: 200

    TestCase {
        id: test
        name: "Theme"
        when: windowShown

        ZelvoText { id: body; textStyle: ZelvoTheme.bodyMedium; text: "body" }
        ZelvoText { id: title; textStyle: ZelvoTheme.titleMedium; text: "title" }
        Rectangle { id: surface; color: ZelvoTheme.bgSecondary }
        ProfileAvatar { id: avatar; size: 100; token: "letter:Z:0" }

        function cleanup() {
            ZelvoTheme.choose("navy")
        }

        function test_palette_switch_reaches_bindings() {
            compare(ZelvoTheme.paletteId, "navy")
            compare(body.color, Qt.color("#C5D1E0"))
            ZelvoTheme.choose("crimson")
            compare(ZelvoTheme.paletteId, "crimson")
            compare(body.color, Qt.color("#E4CBCF"))
            compare(title.color, Qt.color("white"))
            compare(surface.color, Qt.color("#331419"))
            compare(ZelvoTheme.dark.primary, Qt.color("#D32F45"))
        }

        function test_unknown_or_wrongly_cased_ids_choose_the_first_palette() {
            ZelvoTheme.choose("mono")
            compare(ZelvoTheme.palette.name, "Mono")
            ZelvoTheme.choose("Mono")
            compare(ZelvoTheme.palette.name, "Midnight Blue")
        }

        function test_text_styles_reach_text() {
            // The styles carry the interface text scale (0.9 on a fresh installation).
            compare(body.font.pixelSize, Math.round(14 * ZelvoTheme.textScale))
            compare(body.lineHeight, Math.round(body.font.pixelSize * 20 / 14))
            compare(title.font.weight, 600)
            compare(ZelvoTheme.palettes.length, 40)
            compare(ZelvoTheme.labelSmall.letterSpacing, 0.5)
        }

        function test_sizes_set_by_hand_follow_the_text_scale() {
            verify(ZelvoTheme.textScale !== 1)
            const letter = avatar.children[0]
            compare(letter.objectName, "avatarLetter")
            compare(letter.font.pixelSize, Math.round(100 * 0.4 * ZelvoTheme.textScale))
        }
    }
}
