pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The series page's row above the episodes: the season picker, the episode count and, for more
// than one episode, the order switch.
Item {
    id: bar

    required property SeriesDetailController controller
    property real inset: 16
    readonly property alias seasonPicker: seasonPicker
    readonly property alias orderSwitch: orderSwitch

    implicitHeight: Math.max(seasonPicker.implicitHeight, 44)

    Row {
        x: bar.inset
        width: bar.width - 2 * bar.inset
        height: parent.height
        spacing: 12

        DetailDropdown {
            id: seasonPicker
            objectName: "seriesSeason"
            anchors.verticalCenter: parent.verticalCenter
            model: bar.controller.seasonItems
            value: bar.controller.selectedSeason
            onPicked: (value) => bar.controller.pickSeason(value)
            // The whole-program tests follow the focus along the page.
            onFocusedChanged: if (focused) ScreenTrace.shown("detailFocus", "season")
        }
        ZelvoText {
            objectName: "seriesEpisodeCount"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - seasonPicker.width - (orderSwitch.visible ? orderSwitch.width + parent.spacing : 0) - parent.spacing
            textStyle: ZelvoTheme.bodyMedium
            elide: Text.ElideRight
            maximumLineCount: 1
            text: bar.controller.countText
        }
        DetailDropdown {
            id: orderSwitch
            objectName: "seriesSort"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.controller.orderSwitchShown
            model: bar.controller.orderItems
            value: bar.controller.descending
            caption: bar.controller.orderCaption
            icon: "sort"
            onPicked: (value) => bar.controller.pickOrder(value)
            onFocusedChanged: if (focused) ScreenTrace.shown("detailFocus", "sort")
        }
    }
}
