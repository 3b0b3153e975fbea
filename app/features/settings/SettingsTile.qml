pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One row of a settings page: icon, title, an optional second line and, when it has an
// action, the badge and a chevron. Without an action it is a plain line that takes no focus.
//
//     SettingsTile { icon: "tune"; title: AppStringsX.tr("advanced"); action: () => open() }
ZelvoFocusable {
    id: tile

    property string icon
    property string title
    property string subtitle
    // A function run when the row is activated; null for a plain line.
    property var action: null
    property bool danger: false
    property int badgeCount: 0

    readonly property bool actionable: typeof action === "function"
    readonly property color dangerColor: "#E53935"
    property color iconColor: danger ? dangerColor : ZelvoTheme.textSecondary
    property color subtitleColor: ZelvoTheme.textSecondary
    // 0: as many lines as the subtitle takes.
    property int subtitleLines: 0
    // A further line under the subtitle in a colour of its own (an expiry date, say).
    property string detail
    property color detailColor: ZelvoTheme.textSecondary

    enabled: SettingsKit.tileFocusable(actionable)
    activeFocusOnTab: SettingsKit.tileFocusable(actionable)
    autofocus: SettingsKit.tileAutofocus(actionable, wantsAutofocus)
    property bool wantsAutofocus: false
    radius: 8
    showRing: actionable
    scaleOnFocus: false
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(56, texts.implicitHeight + 24)
    onTap: if (actionable) tile.action()

    Item {
        width: tile.width
        height: tile.height

        ZelvoIcon {
            id: leading
            objectName: "tileIcon"
            // Anchored, not placed: a right-to-left page mirrors anchors only.
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 24
            color: tile.iconColor
        }

        Column {
            id: texts
            anchors.left: leading.right
            anchors.leftMargin: 16
            anchors.right: trailing.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZelvoText {
                objectName: "tileTitle"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
                // direction, and the English fallbacks would stay at the left.
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleLarge
                color: tile.danger ? tile.dangerColor : "white"
                text: tile.title
            }
            ZelvoText {
                objectName: "tileSubtitle"
                visible: tile.subtitle !== ""
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                color: tile.subtitleColor
                maximumLineCount: tile.subtitleLines > 0 ? tile.subtitleLines : 2147483647
                elide: tile.subtitleLines > 0 ? Text.ElideRight : Text.ElideNone
                text: tile.subtitle
            }
            ZelvoText {
                objectName: "tileDetail"
                visible: tile.detail !== ""
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                color: tile.detailColor
                text: tile.detail
            }
        }

        Row {
            id: trailing
            objectName: "tileTrailing"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: tile.actionable
            width: visible ? implicitWidth : 0

            Rectangle {
                objectName: "tileBadge"
                readonly property string label: SettingsKit.badgeText(tile.badgeCount)
                visible: label !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(22, badgeText.implicitWidth + 12)
                height: 22
                radius: 11
                color: ZelvoTheme.accent
                ZelvoText {
                    id: badgeText
                    objectName: "tileBadgeText"
                    anchors.centerIn: parent
                    textStyle: ZelvoTheme.labelSmall
                    font.weight: Font.Bold
                    color: ZelvoTheme.onAccent
                    text: parent.label
                }
            }
            ZelvoIcon {
                objectName: "tileChevron"
                anchors.verticalCenter: parent.verticalCenter
                // Points the reading way, as the row leads on: left when mirrored.
                name: tile.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                size: 24
                color: ZelvoTheme.textTertiary
            }
        }
    }
}
