pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The options sheet of a live channel (see ChannelContextSheetState).
LiveContextSheet {
    id: channelSheet
    objectName: "channelContextSheet"

    // The opaque channel value.
    required property var channel
    // Where the follow-ups open.
    property QtObject caller

    sheetState: ChannelContextSheetState {
        channel: channelSheet.channel
        context: channelSheet.caller
    }
}
