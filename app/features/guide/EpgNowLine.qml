import QtQuick

// The red 2 px line at the current minute, across the rows.
Rectangle {
    objectName: "nowLine"
    width: 2
    color: "#E53935"
}
