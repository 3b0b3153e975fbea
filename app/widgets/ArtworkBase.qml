import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// Remote artwork that never shows a broken image: the picture once it has loaded, else the
// fallback (a diagonal gradient with the fallback icon, the product logo, or for adult
// artwork the placeholder picture). The tries and their waits are ArtworkController's, which
// hands the image a source only once the artwork loader has the picture, decoded at
// `decodeWidth`. Screens use Artwork; this
// element also takes the adult flag, whose artwork is never fetched.
Item {
    id: root

    property alias url: controller.url
    property string fallbackIcon: "movie_outlined"
    property color fallbackColor: ZelvoTheme.textTertiary
    // An Image.fillMode: cover is Image.PreserveAspectCrop, contain Image.PreserveAspectFit.
    property alias fit: picture.fillMode
    property int alignment: Qt.AlignCenter
    property bool logoFallback: false
    property alias adult: controller.adult
    property alias decodeWidth: controller.decodeWidth
    // Asks for the decode width even where a device would hold smaller pictures; this desktop
    // never shrinks them, so it changes nothing here.
    property bool keepFullWidth: false

    readonly property bool pictureShown: controller.stage === ArtworkController.Shown && picture.status === Image.Ready
    // The logo or icon marks artwork that is missing, not artwork on its way: while a try is
    // out the gradient alone stands in, and a grid scrolling through posters builds no marks.
    readonly property bool markShown: controller.missing
    readonly property alias controller: controller

    implicitWidth: 120
    implicitHeight: 180

    // The inputs it shares with the controller are the controller's own, aliased.
    ArtworkController {
        id: controller
    }

    Item {
        id: fallback
        objectName: "artworkFallback"
        anchors.fill: parent
        visible: !root.pictureShown

        DiagonalGradientBox {
            anchors.fill: parent
            startColor: ZelvoTheme.bgSecondary
            endColor: ZelvoTheme.bgTertiary
        }

        // Adult: the placeholder picture over the whole box (the plain gradient while none ships).
        Loader {
            anchors.fill: parent
            active: root.adult
            sourceComponent: Image {
                objectName: "adultPlaceholder"
                source: KitAssets.url("assets/adult_placeholder.jpg")
                fillMode: Image.PreserveAspectCrop
            }
        }

        // The logo and the icon are made only where they are drawn.
        Loader {
            anchors.centerIn: parent
            active: root.markShown && !root.adult && root.logoFallback
            sourceComponent: Item {
                objectName: "logoFallback"
                width: fallback.width * 0.62
                height: fallback.height
                opacity: 0.9

                Image {
                    id: logoPicture
                    anchors.fill: parent
                    source: parent.visible ? KitAssets.url("assets/logo.png") : ""
                    fillMode: Image.PreserveAspectFit
                    visible: source != ""
                }
                // While no logo picture ships: the product logo, scaled down to the same width.
                ZelvoLogo {
                    visible: !logoPicture.visible
                    anchors.centerIn: parent
                    height: 46
                    scale: implicitWidth > 0 ? Math.min(1, parent.width / implicitWidth) : 1
                }
            }
        }

        Loader {
            anchors.centerIn: parent
            active: root.markShown && !root.adult && !root.logoFallback
            sourceComponent: ZelvoIcon {
                objectName: "fallbackIcon"
                name: root.fallbackIcon
                size: 32
                color: root.fallbackColor
            }
        }
    }

    Image {
        id: picture
        objectName: "artworkPicture"
        anchors.fill: parent
        source: controller.source
        // The loader keeps the one memory cache; the engine's own would hold every picture twice.
        cache: false
        asynchronous: true
        smooth: true
        fillMode: Image.PreserveAspectCrop
        horizontalAlignment: (root.alignment & Qt.AlignHorizontal_Mask) || Image.AlignHCenter
        verticalAlignment: (root.alignment & Qt.AlignVertical_Mask) || Image.AlignVCenter
        visible: root.pictureShown
        onStatusChanged: {
            if (status === Image.Error)
                controller.imageFailed(source)
        }
    }
}
