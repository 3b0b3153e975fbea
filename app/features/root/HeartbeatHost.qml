import QtQuick
import ZelvoView

// The link of the root chain between the disclaimer gate and the root gate: while the chain
// below it lives, this device's presence goes to the maker's service.
FocusScope {
    objectName: "heartbeatHost"

    HeartbeatHostState {}
}
