import QtQuick

// The link of the root chain between the disclaimer gate and the root gate, where the presence
// heartbeat will run. For now it only holds the chain below it (which fills it).
FocusScope {
    objectName: "heartbeatHost"
}
