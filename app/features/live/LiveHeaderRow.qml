pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Live tab's header from 600 px of body width: the playlist switcher, "All Channels", then
// the mode chips sharing the rest, in sections of flex 1, 1 and 2 so that they line up over the
// rail, the channel column and the preview. Narrower it is an empty box. The sections are
// anchored, not placed, so that a right-to-left page mirrors them as it mirrors the panes.
Item {
    id: header

    required property LiveScreenController controller
    readonly property Item switcher: switcherBox
    readonly property Item allChannelsButton: allChannels

    signal pickerRequested()

    // The button of a mode's chip ("liveChip" + index); null for a mode without one here.
    function chipFor(mode: int): Item {
        if (mode === LiveScreenController.AllChannels)
            return allChannels
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAt(i)
            if (chip && chip.mode === mode)
                return chip
        }
        return null
    }

    readonly property bool shown: controller.wide
    readonly property real unit: width / 4

    implicitHeight: shown ? 68 : 0
    height: implicitHeight
    visible: shown

    Item {
        id: first
        objectName: "liveHeaderPlaylists"
        anchors.left: parent.left
        width: header.unit
        height: header.height

        PlaylistSwitcher {
            id: switcherBox
            objectName: "livePlaylistBox"
            x: 0
            y: 8
            width: parent.width
            height: parent.height - 8 - 4
            visible: header.controller.hasPlaylists
            name: header.controller.activePlaylistName
            count: header.controller.playlistCount
            colour: header.controller.activePlaylistColour
            icon: header.controller.activePlaylistIcon
            onTap: header.pickerRequested()
        }
    }

    Item {
        id: second
        anchors.left: first.right
        width: header.unit
        height: header.height

        LiveHeaderButton {
            id: allChannels
            objectName: "liveChip0"
            readonly property int mode: LiveScreenController.AllChannels
            x: 4
            y: 8
            width: parent.width - 8
            height: parent.height - 8 - 4
            label: AppStringsX.tr("all_channels")
            icon: "live_tv"
            onTap: header.controller.selectMode(LiveScreenController.AllChannels)
        }
    }

    // Placed by hand: a Row of a stated width does not run from its right when mirrored.
    Item {
        id: third
        objectName: "liveHeaderChips"
        readonly property real spacing: 8
        anchors.left: second.right
        anchors.leftMargin: 4
        y: 8
        width: 2 * header.unit - 4 - 8
        height: header.height - 8 - 4

        Repeater {
            id: chips
            model: header.controller.modeChips
            delegate: LiveHeaderButton {
                required property var modelData
                required property int index
                readonly property int mode: modelData.mode
                readonly property real step: (width + third.spacing) * index
                objectName: "liveChip" + modelData.mode
                x: third.LayoutMirroring.enabled ? third.width - width - step : step
                width: chips.count > 0 ? (third.width - (chips.count - 1) * third.spacing) / chips.count : 0
                height: third.height
                label: AppStringsX.tr(modelData.labelKey)
                icon: modelData.icon
                iconColour: modelData.iconColour ? modelData.iconColour : "transparent"
                badge: modelData.badge
                onTap: header.controller.selectMode(mode)
            }
        }
    }
}
