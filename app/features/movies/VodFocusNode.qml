import QtQuick

// Registers `target` with the tab screen under `name` while this object exists.
QtObject {
    required property var screen
    property string name
    property Item target
    Component.onCompleted: screen.register(name, target)
    Component.onDestruction: screen.unregister(name, target)
}
