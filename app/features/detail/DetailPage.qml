pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The frame of a detail screen: the page colour and, wide, the backdrop (else the poster)
// across the top 85 % under its scrims. `content` (normally the screen's list, filling the
// page) is drawn over it.
//
//     DetailPage {
//         backdrop: film.backdrop; poster: film.poster
//         ListView { anchors.fill: parent; … }
//     }
Item {
    id: page

    property string backdrop
    property string poster
    default property alias content: body.data
    property real screenWidth: Window.width > 0 ? Window.width : width
    property real screenHeight: Window.height > 0 ? Window.height : height
    readonly property bool wide: DetailMetrics.isWide(screenWidth)
    readonly property string heroImage: page.backdrop !== "" ? page.backdrop : page.poster

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Item {
        id: band
        objectName: "detailBackdropBand"
        visible: page.wide && page.heroImage !== ""
        width: page.width
        height: Math.round(page.screenHeight * 0.85)
        layer.enabled: visible

        Artwork {
            anchors.fill: parent
            url: band.visible ? page.heroImage : ""
            fallbackIcon: "movie_outlined"
            fallbackColor: "transparent"
            decodeWidth: 360
            fit: Image.PreserveAspectCrop
        }
        // Darkest behind the text, which starts on the right when mirrored.
        Rectangle {
            objectName: "detailSideScrim"
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.94) }
                GradientStop { position: 0.55; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.72) }
                GradientStop { position: 1; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.3) }
            }
            transform: Scale { origin.x: page.width / 2; xScale: page.LayoutMirroring.enabled ? -1 : 1 }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.2) }
                GradientStop { position: 0.45; color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0) }
                GradientStop { position: 1; color: ZelvoTheme.bgPrimary }
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
