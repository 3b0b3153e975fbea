pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The options sheet of a live category (see CategoryContextSheetState).
LiveContextSheet {
    id: categorySheet
    objectName: "categoryContextSheet"

    // The opaque category value.
    required property var category
    // Where the follow-ups open.
    property QtObject caller

    sheetState: CategoryContextSheetState {
        category: categorySheet.category
        context: categorySheet.caller
    }
}
