pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The extras row's "Other versions (n)": a compact detail action that opens the versions sheet
// and replaces the detail page with the picked version's. It takes no space while the title has
// no other copy; after the sheet is dismissed the focus comes back to it.
Item {
    id: root

    required property string playlistId
    required property string itemId
    required property string title
    property string year: ""
    property bool series: false
    // Both detail screens pass true; the action is drawn compact either way.
    property bool compact: true
    readonly property int count: versionsState.count
    readonly property Item button: action

    visible: versionsState.count > 0
    implicitWidth: visible ? action.implicitWidth : 0
    implicitHeight: visible ? action.implicitHeight : 0
    activeFocusOnTab: false

    OtherVersionsActionState {
        id: versionsState
        playlistId: root.playlistId
        itemId: root.itemId
        title: root.title
        year: root.year
        series: root.series
        onDismissed: Qt.callLater(() => {
            if (action.visible && !action.activeFocus)
                action.forceActiveFocus()
        })
    }

    DetailAction {
        id: action
        objectName: "otherVersionsAction"
        anchors.fill: parent
        icon: "layers"
        label: versionsState.label
        compact: true
        active: false
        primary: false
        iconOnly: false
        semanticLabel: versionsState.label
        onTapped: versionsState.open(action)
    }
}
