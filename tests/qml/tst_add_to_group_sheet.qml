pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 900
    height: 700

    Component {
        id: sheetComponent
        AddToGroupSheet {}
    }

    TestCase {
        name: "AddToGroupSheet"
        when: windowShown

        // A kind of its own: the test program's database is shared by every test file, and no
        // other file makes groups of this kind.
        function looseItem() {
            return { kind: "sheet-test", id: "7", playlistId: "p", name: "BBC One", isAdult: false }
        }

        function test_without_groups_new_group_has_the_focus_and_escape_closes() {
            const sheet = createTemporaryObject(sheetComponent, root, { item: looseItem() })
            const answers = []
            sheet.answered.connect(closed => answers.push(closed))
            sheet.open()
            tryCompare(sheet, "opened", true)
            const newGroup = findChild(sheet.contentItem, "newGroupRow")
            tryVerify(() => newGroup.activeFocus)
            tryCompare(sheet.sheetState, "groupsLoading", false)
            verify(newGroup.activeFocus, "the focus stays on New group once the groups are known")
            compare(findChild(sheet.contentItem, "groupRow0"), null)
            // The playlists of the test program are known and none has the id.
            tryCompare(findChild(sheet.contentItem, "sheetTitle"), "text", "Add to group · BBC One · ?p")

            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)
            compare(answers, [true])
        }
    }
}
