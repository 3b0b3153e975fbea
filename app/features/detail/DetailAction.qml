pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The one framed button of the detail screens: an icon and a label, 44 px high (38 compact),
// a filled accent body when `primary`, else a translucent dark one with a thin white border;
// `active` tints the icon (`activeColor`, the accent unless given). `iconOnly` makes it square
// without its label. Disabled (`enabled: false`: no handler) it is dimmed and cannot take the
// focus. Its width is DetailMetrics.actionWidth of its label, frame included.
//
//     DetailAction { icon: "play_arrow"; label: AppStringsX.tr("play"); primary: true; onTapped: play() }
Item {
    id: root

    property string icon
    property string label
    property bool active: false
    property bool primary: false
    property bool compact: false
    property bool iconOnly: false
    // A minimum width of the body; <= 0 is none. Ignored when icon-only.
    property real minWidth: 0
    property color activeColor: ZelvoTheme.accent
    property string semanticLabel
    property bool autofocus: false
    readonly property bool focused: button.focused
    // Whether its focus scope would give it the focus, also while the scope has none.
    readonly property bool holdsFocus: button.focus
    readonly property real bodyHeight: compact ? 38 : 44

    signal tapped()

    function takeFocus() {
        if (root.enabled)
            button.forceActiveFocus()
    }
    // Makes it the focus of its scope without taking the active focus from another page.
    function holdFocus() {
        if (root.enabled)
            button.focus = true
    }

    implicitWidth: body.width + 6
    implicitHeight: body.height + 6

    TextMetrics {
        id: metrics
        font: caption.font
        text: root.label
    }

    ZelvoFocusable {
        id: button
        objectName: "detailActionButton"
        width: root.width
        height: root.height
        radius: 11
        showRing: false
        scaleOnFocus: false
        activeFocusOnTab: root.enabled
        autofocus: root.autofocus && root.enabled
        onTap: if (root.enabled) root.tapped()

        Accessible.role: Accessible.Button
        Accessible.name: root.semanticLabel !== "" ? root.semanticLabel : root.label

        HubCardFrame {
            width: button.width
            height: button.height
            focused: button.focused
            radius: 11

            Rectangle {
                id: body
                objectName: "detailActionBody"
                x: 3
                y: 3
                height: root.bodyHeight
                // Padding, icon and gap with 2 to spare, as DetailMetrics measures it.
                width: root.iconOnly ? root.bodyHeight
                                     : Math.max(Math.ceil(metrics.advanceWidth) + (root.compact ? 50 : 58),
                                                root.minWidth > 0 ? root.minWidth : 0)
                radius: 8
                opacity: root.enabled ? 1 : 0.5
                color: root.primary ? ZelvoTheme.accent
                                    : Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.55)
                border.width: root.primary ? 0 : 1
                border.color: Qt.rgba(1, 1, 1, 0.3)

                Row {
                    anchors.centerIn: parent
                    spacing: root.compact ? 6 : 8

                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.icon
                        size: root.compact ? 18 : 20
                        color: root.primary ? ZelvoTheme.onAccent : root.active ? root.activeColor : "white"
                        Accessible.ignored: true
                    }
                    Text {
                        id: caption
                        objectName: "detailActionLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.iconOnly
                        text: root.label
                        textFormat: Text.PlainText
                        font: root.compact ? Qt.font({ family: ZelvoTheme.bodyMedium.family, pixelSize: ZelvoTheme.bodyMedium.pixelSize, weight: 600 })
                                           : DetailMetrics.actionLabelFont
                        color: root.primary ? ZelvoTheme.onAccent : "white"
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
