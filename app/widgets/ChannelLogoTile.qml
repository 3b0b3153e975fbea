pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One live channel's logo on a dark tile of exactly the size it is given: the canonical logo
// when the caller has one (on a light plate when it asks for one), else the provider's logo
// once judged usable, cut down to its content when it sits in a large empty canvas, else the
// channel's initials. ChannelLogoTileState decides; this file lays the layers out.
Item {
    id: root

    required property string channelName
    // The channel's own logo field.
    property string logoUrl
    // What the channel logo state holds for this channel, and its light-plate flag.
    property string canonicalLogoUrl
    property bool canonicalLightPlate: false

    readonly property alias tileState: tileState

    implicitWidth: 196
    implicitHeight: 110

    // The initials' one line: 44 px at weight 800, shrunk to fit.
    component InitialsText: Text {
        textFormat: Text.PlainText
        font.family: ZelvoTheme.bodyMedium.family
        font.pixelSize: Math.round(44 * ZelvoTheme.textScale)
        font.weight: Font.ExtraBold
        font.letterSpacing: 1.5
        style: Text.Outline
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
    }

    ChannelLogoTileState {
        id: tileState
        channelName: root.channelName
        logoUrl: root.logoUrl
        canonicalLogoUrl: root.canonicalLogoUrl
    }

    // The shadow (40 % black, 6 px down, 18 px blur): stacked rings stand in for the blur.
    Repeater {
        model: 6
        Rectangle {
            objectName: "tileShadow"
            required property int index
            readonly property real spread: 1 + index * 3
            x: -spread
            y: 6 - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: 14 + spread
            color: "black"
            opacity: 0.07
        }
    }

    Rectangle {
        id: frame
        objectName: "tileFrame"
        anchors.fill: parent
        radius: 14
        color: "#CC0A1730"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        // The 18 px inset keeps every layer clear of the rounded corners.
        clip: true

        Item {
            id: inset
            anchors.fill: parent
            anchors.margins: 18

            Item {
                objectName: "canonicalLogo"
                anchors.fill: parent
                visible: tileState.layer === ChannelLogoTileState.Canonical
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }

                Rectangle {
                    objectName: "lightPlate"
                    anchors.fill: parent
                    visible: root.canonicalLightPlate
                    radius: 8
                    color: "#F2F4F6FA"
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: root.canonicalLightPlate ? 6 : 0
                    source: tileState.canonicalArtwork.source
                    // The loader keeps the one memory cache.
                    cache: false
                    asynchronous: true
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                    onStatusChanged: {
                        if (status === Image.Error)
                            tileState.canonicalArtwork.imageFailed(source)
                    }
                }
            }

            // The provider's logo whole: shrunk to fit, never enlarged.
            Image {
                id: providerLogo
                objectName: "providerLogo"
                readonly property rect box: tileState.placement(Qt.size(inset.width, inset.height),
                                                                Qt.size(implicitWidth, implicitHeight))
                x: box.x
                y: box.y
                width: box.width
                height: box.height
                visible: tileState.layer === ChannelLogoTileState.ProviderLogo
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                source: tileState.providerArtwork.source
                cache: false
                asynchronous: true
                smooth: true
                mipmap: true
                onStatusChanged: {
                    if (status === Image.Error)
                        tileState.providerArtwork.imageFailed(source)
                }
            }

            // The crop of the full-size picture: a clipping window of the crop's drawn size,
            // over the whole picture scaled and moved so that the crop fills the window. The
            // pixels are never copied, and the view only draws again when the picture or the
            // rectangle changes.
            Item {
                id: croppedLogo
                objectName: "croppedLogo"
                readonly property rect crop: tileState.cropRect
                readonly property rect box: tileState.placement(Qt.size(inset.width, inset.height),
                                                                Qt.size(crop.width, crop.height))
                readonly property real scaleFactor: crop.width > 0 ? box.width / crop.width : 0
                x: box.x
                y: box.y
                width: box.width
                height: box.height
                clip: true
                visible: tileState.layer === ChannelLogoTileState.Cropped
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }

                Image {
                    objectName: "croppedPicture"
                    x: -croppedLogo.crop.x * croppedLogo.scaleFactor
                    y: -croppedLogo.crop.y * croppedLogo.scaleFactor
                    width: tileState.cropImageSize.width * croppedLogo.scaleFactor
                    height: tileState.cropImageSize.height * croppedLogo.scaleFactor
                    source: tileState.cropArtwork.source
                    cache: false
                    asynchronous: true
                    smooth: true
                    mipmap: true
                    antialiasing: true
                    onStatusChanged: {
                        if (status === Image.Error)
                            tileState.cropArtwork.imageFailed(source)
                    }
                }
            }

            DiagonalGradientBox {
                objectName: "logoFallback"
                anchors.fill: parent
                visible: tileState.layer === ChannelLogoTileState.Fallback
                radius: 8
                startColor: "#1D4ED8"
                endColor: "#0B1E3F"

                // The blue glow behind the initials: outlined copies, each a little larger and
                // fainter, stand in for the blur.
                Repeater {
                    model: initials.visible ? 3 : 0
                    InitialsText {
                        required property int index
                        anchors.fill: initials
                        scale: 1.02 + index * 0.04
                        opacity: 0.3 - index * 0.08
                        text: initials.text
                        color: "#3B82F6"
                        styleColor: "#3B82F6"
                    }
                }
                InitialsText {
                    id: initials
                    objectName: "initials"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    visible: text !== ""
                    text: tileState.initials
                    color: "white"
                    styleColor: "#803B82F6"
                }
                ZelvoIcon {
                    objectName: "fallbackIcon"
                    anchors.centerIn: parent
                    visible: tileState.initials === ""
                    name: "play_circle_outline"
                    size: 40
                    color: "white"
                }
            }
        }
    }
}
