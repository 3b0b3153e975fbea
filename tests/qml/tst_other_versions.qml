pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 900
    height: 700

    Component {
        id: modelComponent
        OtherVersionsSheetModel {}
    }
    Component {
        id: sheetComponent
        OtherVersionsSheet {}
    }

    TestCase {
        name: "OtherVersionsSheet"
        when: windowShown

        function openWith(versions) {
            const model = createTemporaryObject(modelComponent, root, { versions: versions })
            const sheet = createTemporaryObject(sheetComponent, root, { sheet: model })
            const answers = []
            sheet.answered.connect(chose => answers.push(chose))
            sheet.open()
            tryCompare(sheet, "opened", true)
            return { model: model, sheet: sheet, answers: answers }
        }
        function rowOf(sheet, index) {
            const row = findChild(sheet.contentItem, "versionRow" + index)
            verify(row, "row " + index)
            return row
        }
        function textIn(row, name) {
            return findChild(row, name).text
        }

        function test_rows_show_the_model_texts() {
            const opened = openWith([
                { id: "1", name: "|FR| The Matrix (1999)", label: "FR", year: 1999, hasArt: false },
                { id: "2", name: "The Matrix 2160p", label: "4K", is4k: true, artUrl: "http://127.0.0.1:1/none.jpg" },
                { id: "3", name: "|NF-DO| The Matrix", label: "Netflix DO", artUrl: "http://127.0.0.1:1/none.jpg" },
            ])
            compare(findChild(opened.sheet.contentItem, "versionsSheetTitle").text, "Other versions")
            compare(findChild(opened.sheet.contentItem, "versionsSheetHint").text, "Same title, different language or quality")

            const first = rowOf(opened.sheet, 0)
            compare(textIn(first, "versionTitle"), "|FR| The Matrix (1999)")
            compare(textIn(first, "versionBadgeText"), "FR")
            compare(textIn(first, "versionSub"), "French · 1999 · No artwork")
            verify(findChild(first, "versionThumbIcon").visible, "no artwork shows the film icon")

            const uhd = rowOf(opened.sheet, 1)
            compare(textIn(uhd, "versionBadgeText"), "4K")
            compare(findChild(uhd, "versionBadge").color, ZelvoTheme.accent)
            verify(textIn(uhd, "versionSub").startsWith("4K Ultra HD"))

            const brand = rowOf(opened.sheet, 2)
            compare(textIn(brand, "versionBadgeText"), "Netflix DO")
            verify(!findChild(brand, "versionSub").visible, "no meaning, year or note: no sub line")
            verify(findChild(brand, "versionBadge").color !== ZelvoTheme.accent)
        }

        function test_activating_a_row_picks_it_and_escape_picks_nothing() {
            const versions = [
                { id: "1", name: "The Matrix", label: "•", hasArt: true, artUrl: "http://127.0.0.1:1/a.jpg" },
                { id: "2", name: "The Matrix", label: "•", hasArt: true, artUrl: "http://127.0.0.1:1/b.jpg" },
            ]
            let opened = openWith(versions)
            compare(textIn(rowOf(opened.sheet, 0), "versionSub"), "Copy 1")
            compare(textIn(rowOf(opened.sheet, 1), "versionSub"), "Copy 2")
            // Outside TV mode no row holds the focus at first.
            verify(!rowOf(opened.sheet, 0).activeFocus)
            rowOf(opened.sheet, 1).forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => opened.answers.length === 1, 2000, "answered once closed")
            compare(opened.answers, [true])
            compare(opened.model.picked, 1)

            opened = openWith(versions)
            keyClick(Qt.Key_Escape)
            tryVerify(() => opened.answers.length === 1, 2000, "answered once closed")
            compare(opened.answers, [false])
            compare(opened.model.picked, -1)
        }

        function test_sheet_fits_its_rows_up_to_72_percent_of_the_window() {
            const few = openWith([{ id: "1", name: "Dune", label: "•" }])
            verify(few.sheet.height < root.height * 0.72, "one row: " + few.sheet.height)
            compare(few.sheet.y + few.sheet.height, root.height)
            few.sheet.close()
            tryCompare(few.sheet, "opened", false)

            const many = []
            for (let i = 0; i < 12; ++i)
                many.push({ id: "" + i, name: "Dune " + i, label: "•" })
            const tall = openWith(many)
            compare(tall.sheet.height, root.height * 0.72)
            verify(tall.sheet.rowsView.contentHeight > tall.sheet.rowsView.height, "the rows scroll")
        }
    }
}
