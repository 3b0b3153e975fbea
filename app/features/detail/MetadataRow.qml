pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The facts under a detail title joined by "  •  " (blank facts dropped; one line wide, two
// narrow) and, on narrow screens only, the genres as chips below. The screens move genres into
// the facts on wide screens.
Column {
    id: root

    property var facts: []
    property var genres: []
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property bool wide: DetailMetrics.isWide(screenWidth)
    readonly property string factLine: (root.facts || []).map(f => String(f ?? "").trim()).filter(f => f !== "").join("  \u2022  ")
    readonly property var shownGenres: (root.genres || []).map(g => String(g ?? "").trim()).filter(g => g !== "")

    spacing: 8

    ZelvoText {
        objectName: "metadataFacts"
        visible: root.factLine !== ""
        width: root.width
        text: root.factLine
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        wrapMode: Text.Wrap
        // Set, not implicit: only a set alignment follows a mirrored layout.
        horizontalAlignment: Text.AlignLeft
        maximumLineCount: root.wide ? 1 : 2
        elide: Text.ElideRight
    }

    Flow {
        objectName: "metadataGenres"
        visible: !root.wide && root.shownGenres.length > 0
        width: root.width
        spacing: 8

        Repeater {
            model: root.shownGenres

            Rectangle {
                id: chip
                required property string modelData
                width: genre.implicitWidth + 24
                height: genre.implicitHeight + 8
                radius: 24
                color: ZelvoTheme.bgSecondary

                ZelvoText {
                    id: genre
                    anchors.centerIn: parent
                    text: chip.modelData
                    textStyle: ZelvoTheme.bodySmall
                }
            }
        }
    }
}
