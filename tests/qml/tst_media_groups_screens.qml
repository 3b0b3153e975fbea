pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 900
    height: 700

    Component {
        id: manageComponent
        MediaGroupsManageScreen { anchors.fill: parent }
    }
    Component {
        id: membersComponent
        GroupMembersScreen { anchors.fill: parent }
    }
    Component {
        id: promptComponent
        GroupNamePrompt { title: "Rename" }
    }
    QtObject {
        id: choice
        property var chosen: null
        function choose(value) { chosen = value }
    }

    TestCase {
        name: "MediaGroupsScreens"
        when: windowShown

        property var seeded: []

        function init() { failOnWarning(/.*/) }
        function cleanup() {
            for (const id of seeded)
                ReactiveProbe.deleteMediaGroup(id)
            seeded = []
        }

        function tileNamed(page, name) {
            for (let i = 0; i < 200; ++i) {
                const tile = findChild(page, "groupTile" + i)
                if (!tile)
                    return null
                if (tile.groupName === name)
                    return tile
            }
            return null
        }

        function test_the_create_pill_has_focus_and_creates_and_deletes_through_its_dialogs() {
            const page = createTemporaryObject(manageComponent, root, { kind: "movie" })
            compare(findChild(page, "groupsTitle").text, "Film groups")
            tryVerify(() => page.createButton.activeFocus)

            // The name prompt: its field has the focus and saves what was typed, trimmed.
            const name = "Kids " + String(Date.now()).slice(-6)
            keyClick(Qt.Key_Return)
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.objectName === "inlineInput")
            keyClick(" ")
            for (const ch of name)
                keyClick(ch)
            keyClick(Qt.Key_Return)
            tryVerify(() => tileNamed(page, name) !== null)
            const tile = tileNamed(page, name)
            compare(findChild(tile, "groupCount").text, "0")

            // The delete dialog starts on Cancel; Delete is one step to the right.
            mouseClick(findChild(tile, "groupDelete"))
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.objectName === "cancelButton")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryVerify(() => tileNamed(page, name) === null)
        }

        function test_the_name_prompt_stops_at_thirty_characters_and_escape_answers_no() {
            choice.chosen = null
            const prompt = createTemporaryObject(promptComponent, root, { initial: "News", choice: choice })
            const answers = []
            prompt.answered.connect(saved => answers.push(saved))
            prompt.open()
            tryVerify(() => prompt.opened)
            compare(findChild(prompt.contentItem, "groupNameField").label, "Group name")
            tryVerify(() => root.Window.activeFocusItem && root.Window.activeFocusItem.objectName === "inlineInput")
            for (let i = 0; i < 27; ++i)
                keyClick("x")
            compare(prompt.nameField.text.length, 30)
            keyClick(Qt.Key_Return)
            compare(answers, [true])
            compare(choice.chosen, "News" + "x".repeat(26))

            choice.chosen = null
            const again = createTemporaryObject(promptComponent, root, { choice: choice })
            const later = []
            again.answered.connect(saved => later.push(saved))
            again.open()
            tryVerify(() => again.opened)
            keyClick(Qt.Key_Escape)
            compare(later, [false])
            compare(choice.chosen, null)
        }

        function test_the_first_member_row_has_focus_and_rows_are_numbered() {
            const id = ReactiveProbe.seedMediaGroup("channel", "Seeded", [
                { id: "1", playlistId: "p", title: "NF: One" },
                { id: "2", playlistId: "p", title: "Two" }
            ])
            seeded = [id]
            const page = createTemporaryObject(membersComponent, root, { groupId: id, groupName: "Seeded" })
            compare(findChild(page, "membersTitle").text, "Seeded")
            tryVerify(() => findChild(page, "memberRow0") !== null && findChild(page, "memberRow0").activeFocus)
            const first = findChild(page, "memberRow0")
            compare(findChild(first, "memberNumber").text, "1")
            const titles = [findChild(first, "memberTitle").text, findChild(findChild(page, "memberRow1"), "memberTitle").text]
            titles.sort()
            compare(titles, ["NF: One", "Two"])
            compare(findChild(findChild(page, "memberRow1"), "memberNumber").text, "2")
            keyClick(Qt.Key_Down)
            verify(findChild(page, "memberRow1").activeFocus)
            verify(!findChild(page, "membersEmpty").visible)
        }

        function test_an_empty_group_says_so() {
            const id = ReactiveProbe.seedMediaGroup("movie", "Nothing", [])
            seeded = [id]
            const page = createTemporaryObject(membersComponent, root, { groupId: id, groupName: "Nothing", kind: "movie" })
            tryVerify(() => findChild(page, "membersEmpty").visible)
            compare(findChild(page, "membersEmpty").text, "This group is empty")
            verify(!findChild(page, "membersLoading").visible)
        }
    }
}
