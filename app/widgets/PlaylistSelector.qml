pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// The chip with which a screen chooses its playlists: it shows the chosen playlist (or all of
// them) and opens the playlist popup under itself. A scope chip sets its scope holder; the
// Live chip (scopeOnly off) makes the chosen playlist active. `changed` follows an applied
// choice.
//
//     PlaylistSelector { scope: PlaylistSelectorState.VodScope; showAll: true; scopeOnly: true }
ZelvoFocusable {
    id: chip

    property int scope: PlaylistSelectorState.SearchScope
    property bool compact: false
    property bool showAll: false
    property bool scopeOnly: false
    readonly property PlaylistSelectorState selector: selectorState

    signal changed()

    readonly property real sidePadding: compact ? 12 : 16
    readonly property real endPadding: compact ? 7 : 11

    radius: 24
    showRing: true
    scaleOnFocus: false
    implicitWidth: chipRow.implicitWidth + 2 * sidePadding
    implicitHeight: chipRow.implicitHeight + 2 * endPadding
    onTap: selectorState.open()

    PlaylistSelectorState {
        id: selectorState
        view: chip
        scope: chip.scope
        showAll: chip.showAll
        scopeOnly: chip.scopeOnly
        onChanged: chip.changed()
    }

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: ZelvoTheme.bgSecondary
    }

    RowLayout {
        id: chipRow
        anchors.fill: parent
        anchors.leftMargin: chip.sidePadding
        anchors.rightMargin: chip.sidePadding
        anchors.topMargin: chip.endPadding
        anchors.bottomMargin: chip.endPadding
        spacing: 0

        ZelvoIcon {
            objectName: "chipAllIcon"
            visible: selectorState.allOn
            name: "all_inclusive"
            size: chip.compact ? 15 : 17
            color: ZelvoTheme.accent
        }
        PlaylistMark {
            objectName: "chipMark"
            visible: !selectorState.allOn && mark.shown
            playlistId: selectorState.markId
            size: chip.compact ? 11 : 13
        }
        Item { implicitWidth: 8 }
        ZelvoText {
            objectName: "chipLabel"
            Layout.fillWidth: true
            // Stated, so a mirrored row keeps the label beside its mark: an implicit one follows
            // the text's own direction, and a Latin name would cross to the far end.
            horizontalAlignment: Text.AlignLeft
            textStyle: chip.compact ? ZelvoTheme.bodySmall : ZelvoTheme.titleMedium
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            text: selectorState.label
        }
        ZelvoIcon {
            name: "expand_more"
            size: chip.compact ? 18 : 22
            color: ZelvoTheme.textSecondary
        }
    }
}
