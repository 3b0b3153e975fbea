pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Posters, backdrops and channel pictures from the network, with a drawn fallback instead of
// a broken image: ArtworkBase with the same inputs, never adult.
Item {
    id: root

    property alias url: base.url
    property alias fallbackIcon: base.fallbackIcon
    property alias fallbackColor: base.fallbackColor
    property alias fit: base.fit
    property alias alignment: base.alignment
    property alias logoFallback: base.logoFallback
    property alias decodeWidth: base.decodeWidth
    property alias keepFullWidth: base.keepFullWidth
    readonly property alias pictureShown: base.pictureShown
    readonly property alias controller: base.controller

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    ArtworkBase {
        id: base
        anchors.fill: parent
        adult: false
    }
}
