pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 1400
    height: 300

    TestCase {
        name: "ZelvoIcon"
        when: windowShown

        Component {
            id: icon
            ZelvoIcon {}
        }
        Component {
            id: bar
            ZelvoTopNav { width: 1400 }
        }

        // Every ZelvoIcon under `item`: a text in the icon family.
        function iconsIn(item, out) {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.font !== undefined && c.font.family === ZelvoIcons.family && c.name !== undefined)
                    out.push(c)
                iconsIn(c, out)
            }
            return out
        }

        function test_the_icon_font_is_loaded() {
            verify(ZelvoIcons.hasIconFont)
            compare(ZelvoIcons.family, "Material Icons")
        }

        function test_a_name_is_one_square_glyph_of_the_icon_font_data() {
            return [
                { tag: "home_outlined", name: "home_outlined", size: 20, codepoint: 0xe88a },
                { tag: "settings_outlined", name: "settings_outlined", size: 24, codepoint: 0xe8b8 },
                { tag: "favorite_border", name: "favorite_border", size: 24, codepoint: 0xe87e },
                { tag: "error_outline", name: "error_outline", size: 48, codepoint: 0xe001 },
                { tag: "keyboard_capslock", name: "keyboard_capslock", size: 18, codepoint: 0xe318 },
            ]
        }
        function test_a_name_is_one_square_glyph_of_the_icon_font(data) {
            const item = createTemporaryObject(icon, root, { name: data.name, size: data.size })
            compare(item.font.family, "Material Icons")
            compare(item.text.length, 1)
            compare(item.text.charCodeAt(0), data.codepoint)
            // A glyph of the icon font is one em wide; a stand-in dot or letters are not.
            fuzzyCompare(item.contentWidth, data.size, 0.5)
        }

        function test_every_icon_of_the_top_bar_is_a_glyph_of_the_icon_font() {
            const nav = createTemporaryObject(bar, root)
            waitForRendering(nav)
            const icons = iconsIn(nav, [])
            // Six tabs, the cast button (hidden until a receiver is announced), then search,
            // favourites and settings.
            compare(icons.length, 10)
            for (const item of icons) {
                compare(item.text.length, 1, item.name)
                verify(item.text.charCodeAt(0) >= 0xe000, item.name)
                fuzzyCompare(item.contentWidth, item.size, 0.5, item.name)
            }
        }
    }
}
