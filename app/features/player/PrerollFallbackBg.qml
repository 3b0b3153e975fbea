pragma ComponentBehavior: Bound
import QtQuick

// The app's own backdrop for a start without artwork, full-bleed.
Image {
    objectName: "prerollFallbackBg"
    source: "qrc:/assets/heroes/preroll_bg.jpg"
    sourceSize.width: 1280
    fillMode: Image.PreserveAspectCrop
    smooth: true
    asynchronous: false
}
