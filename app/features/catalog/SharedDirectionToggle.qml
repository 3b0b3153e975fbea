pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The two-way switch between titles shared with the user and titles the user shared:
//
//     SharedDirectionToggle {
//         byMe: tab.sharedByMe
//         upHandler: () => tab.focusChips()     // leave it out and Up goes on to the screen
//         onChanged: (byMe) => tab.sharedByMe = byMe
//     }
Item {
    id: root

    property bool byMe: false
    // () => void for the Up key; null passes Up on.
    property var upHandler: null
    readonly property Item withMeFocus: withMe
    readonly property Item byMeFocus: byMeHalf

    signal changed(bool byMe)

    implicitWidth: halves.implicitWidth
    implicitHeight: halves.implicitHeight

    // Takes no focus itself.
    Keys.onUpPressed: (event) => { event.accepted = root.upHandler !== null; if (event.accepted) root.upHandler() }

    component Half: ZelvoFocusable {
        id: half
        required property string label
        required property bool selected
        radius: 24
        scaleOnFocus: true
        width: halfLabel.implicitWidth + 40
        height: 40
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: half.selected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
        }
        ZelvoText {
            id: halfLabel
            anchors.centerIn: parent
            textStyle: ZelvoTheme.bodySmall
            font.weight: 700
            color: half.selected ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary
            text: half.label
        }
    }

    Row {
        id: halves
        spacing: 8
        Half {
            id: withMe
            objectName: "sharedWithMeHalf"
            label: AppStringsX.tr("shared_with_me")
            selected: !root.byMe
            onTap: root.changed(false)
        }
        Half {
            id: byMeHalf
            objectName: "sharedByMeHalf"
            label: AppStringsX.tr("shared_by_me")
            selected: root.byMe
            onTap: root.changed(true)
        }
    }
}
