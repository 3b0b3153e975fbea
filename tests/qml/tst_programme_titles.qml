pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The rows that show the provider's programme and channel titles, each on black in either
// layout direction, holding a Latin, an Arabic or a Hebrew title.
Item {
    id: root
    width: 700
    height: 200

    component TitleHost: Item {
        property bool mirrored: false
        property string title
        width: 600
        height: 140
        LayoutMirroring.enabled: mirrored
        LayoutMirroring.childrenInherit: true
        Rectangle { anchors.fill: parent; color: "black" }
    }

    Component {
        id: guideProgrammeRow
        TitleHost {
            id: host
            GuideProgrammeRow {
                objectName: "subject"
                width: host.width
                index: 0
                actionIndex: 0
                hasTouch: false
                modelData: ({ selected: false, current: false, booked: false, bell: false, time: "20:00",
                              title: host.title, description: "", chips: false, chip0Icon: "", chip0Label: "",
                              hasChip1: false, chip1Icon: "", chip1Label: "" })
            }
        }
    }
    Component {
        id: guideChannelRow
        TitleHost {
            id: host
            GuideChannelRow {
                objectName: "subject"
                width: host.width
                index: 0
                name: host.title
                streamId: ""
                logoUrl: ""
                playlistId: ""
                number: 7
                focusedRow: false
                playing: false
                logosOn: false
                nowMs: 0
            }
        }
    }
    Component {
        id: epgProgrammeBlock
        TitleHost {
            id: host
            EpgProgrammeBlock {
                objectName: "subject"
                height: 64
                index: 0
                blockX: 0
                blockWidth: host.width
                title: host.title
                kind: "upcoming"
                focused: false
            }
        }
    }
    Component {
        id: channelEpgProgrammeRow
        TitleHost {
            id: host
            ChannelEpgProgrammeRow {
                objectName: "subject"
                width: host.width
                index: 0
                startTime: "20:00"
                title: host.title
                description: ""
                timeRange: ""
                onAir: false
                past: false
                scheduled: false
                reminded: false
                progress: 0
            }
        }
    }
    Component {
        id: guideCategoryColumn
        TitleHost {
            id: host
            GuideCategoryColumn {
                width: host.width
                height: host.height
                categoryIndex: -1
                sourceLabels: [host.title]
                sourcesLoaded: true
                sourcesBusy: false
                focusedColumn: false
                categoryQuery: ""
                showSearch: false
                hasTouch: false
            }
        }
    }
    Component {
        id: catchupProgrammeRow
        TitleHost {
            id: host
            CatchupProgrammeRow {
                objectName: "subject"
                width: host.width
                timeRange: "20:00 - 20:30"
                title: host.title
            }
        }
    }

    TestCase {
        name: "ProgrammeTitles"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        // Columns of `image` inside `item`'s box with bright ink in its rows, as [first, last],
        // or null. Titles are drawn in white or light grey; the rows' fills stay darker.
        function inkSpan(image, host, item) {
            const at = item.mapToItem(host, 0, 0)
            let first = -1
            let last = -1
            for (let x = Math.max(0, Math.floor(at.x)); x < Math.min(image.width, Math.ceil(at.x + item.width)); ++x) {
                for (let y = Math.max(0, Math.floor(at.y)); y < Math.min(image.height, Math.ceil(at.y + item.height)); ++y) {
                    if (image.red(x, y) + image.green(x, y) + image.blue(x, y) > 400) {
                        if (first < 0)
                            first = x
                        last = x
                        break
                    }
                }
            }
            return first < 0 ? null : [first, last]
        }
        function span(item, host) {
            const left = item.mapToItem(host, 0, 0).x
            return [left, left + item.width]
        }

        // Each row with the name of its title and of what stands before the title in the row
        // (its time or number), "" when nothing does; a row inside a column is named.
        function test_a_title_starts_on_the_leading_side_of_its_row_data() {
            const rows = [
                { row: "guide programme", component: guideProgrammeRow, title: "programmeTitle", lead: "programmeTime" },
                { row: "guide channel", component: guideChannelRow, title: "channelName", lead: "channelNumber" },
                { row: "grid block", component: epgProgrammeBlock, title: "blockTitle", lead: "" },
                { row: "channel schedule", component: channelEpgProgrammeRow, title: "channelEpgTitle", lead: "channelEpgStart" },
                { row: "catch-up", component: catchupProgrammeRow, title: "catchupRowTitle", lead: "catchupRowTime" },
                { row: "guide category", component: guideCategoryColumn, subject: "categoryRow0", title: "categoryLabel", lead: "" },
            ]
            const titles = [
                { script: "latin", text: "Evening news" },
                { script: "arabic", text: "نشرة الأخبار" },
                { script: "hebrew", text: "חדשות הערב" },
            ]
            const out = []
            for (const r of rows)
                for (const t of titles)
                    for (const mirrored of [false, true])
                        out.push({ tag: r.row + ", " + t.script + (mirrored ? ", right to left" : ", left to right"),
                                   component: r.component, subjectName: r.subject ?? "subject",
                                   titleName: r.title, leadName: r.lead,
                                   title: t.text, mirrored: mirrored })
            return out
        }
        function test_a_title_starts_on_the_leading_side_of_its_row(data) {
            const host = createTemporaryObject(data.component, root, { mirrored: data.mirrored, title: data.title })
            waitForRendering(host)
            const subject = findChild(host, data.subjectName)
            verify(subject !== null, data.subjectName)
            const title = findChild(subject, data.titleName)
            verify(title !== null, data.titleName)
            compare(title.text, data.title)

            const row = span(subject, host)
            const box = span(title, host)
            verify(box[0] >= row[0] - 0.5 && box[1] <= row[1] + 0.5, "title box " + box + " in row " + row)
            const ink = inkSpan(grabImage(host), host, title)
            verify(ink !== null, "the title is drawn")
            // Within a few pixels of its box's start (after its padding), as glyph bearings allow.
            if (data.mirrored)
                verify(box[1] - title.rightPadding - ink[1] <= 4, "title ink " + ink + " in " + box)
            else
                verify(ink[0] - box[0] - title.leftPadding <= 4, "title ink " + ink + " in " + box)

            if (data.leadName === "")
                return
            const lead = span(findChild(subject, data.leadName), host)
            if (data.mirrored)
                verify(lead[0] >= box[1] - 0.5, "lead " + lead + " after the title " + box)
            else
                verify(lead[1] <= box[0] + 0.5, "lead " + lead + " before the title " + box)
        }
    }
}
