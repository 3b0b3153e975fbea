pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A plot cut to `maxLines` with an ellipsis, and a More link under it when it does not fit;
// More shows all of it (the link then reads Less). `expanded` stays when the text changes.
//
//     ExpandableText { width: parent.width; text: film.plot; maxLines: 3 }
Item {
    id: root

    property string text
    property int maxLines: 3
    property bool expanded: false
    readonly property bool overflows: probe.lineCount > Math.max(1, root.maxLines)
    readonly property bool blank: root.text.trim() === ""

    implicitHeight: blank ? 0 : body.height + (link.visible ? 4 + link.height : 0)
    visible: !blank

    // The whole text laid out at this width, to learn whether it fits.
    ZelvoText {
        id: probe
        width: root.width
        visible: false
        text: root.text
        textStyle: ZelvoTheme.bodyMedium
        wrapMode: Text.Wrap
    }

    ZelvoText {
        id: body
        objectName: "expandableBody"
        width: root.width
        height: implicitHeight
        clip: true
        text: root.text
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        wrapMode: Text.Wrap
        // Set, not implicit: only a set alignment follows a mirrored layout.
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: root.expanded ? 2147483647 : Math.max(1, root.maxLines)
        Behavior on height { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }

    ZelvoFocusable {
        id: link
        objectName: "expandableLink"
        anchors.left: parent.left
        y: body.height + 4
        visible: root.overflows || root.expanded
        radius: 24
        showRing: true
        scaleOnFocus: false
        leftPadding: 0
        onTap: root.expanded = !root.expanded

        ZelvoText {
            objectName: "expandableLinkText"
            leftPadding: 6
            rightPadding: 6
            text: root.expanded ? AppStringsX.tr("less") : AppStringsX.tr("more")
            textStyle: ZelvoTheme.titleMedium
            color: ZelvoTheme.accent
        }
    }
}
