pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The category screen's banner: the category's picture, or while none ships a gradient from
// its tint with its icon at 72 px near the leading edge, under the title and blurb.
Rectangle {
    id: root

    property string title
    property string blurb
    property string icon: "widgets"
    property color tint: "#3B82F6"
    // Asset path; "" or a picture that does not ship draws the fallback.
    property string picture

    readonly property url pictureUrl: picture !== "" ? KitAssets.url(picture) : ""
    readonly property bool mirrored: LayoutMirroring.enabled

    objectName: "hubCategoryBanner"
    radius: 16
    clip: true
    color: ZelvoTheme.bgSecondary

    Rectangle {
        objectName: "hubBannerFallback"
        visible: bannerPicture.status !== Image.Ready
        anchors.fill: parent
        radius: root.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            // The tint at 34 % over the card colour, reaching the plain colour at 72 %, from
            // the leading edge.
            GradientStop { position: root.mirrored ? 1.0 : 0.0; color: Qt.tint(ZelvoTheme.bgSecondary, Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.34)) }
            GradientStop { position: root.mirrored ? 0.28 : 0.72; color: ZelvoTheme.bgSecondary }
        }
        ZelvoIcon {
            objectName: "hubBannerIcon"
            name: root.icon
            size: 72
            color: root.tint
            anchors.verticalCenter: parent.verticalCenter
            // Alignment -0.86 of the banner's width, from the leading edge.
            x: {
                const left = (parent.width - width) * (1 - 0.86) / 2
                return root.mirrored ? parent.width - width - left : left
            }
        }
    }
    Image {
        id: bannerPicture
        anchors.fill: parent
        source: root.pictureUrl
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }

    Column {
        id: texts
        width: parent.width * 0.44
        anchors.verticalCenter: parent.verticalCenter
        // Alignment -0.28: the column's leading edge at about a fifth of the banner.
        x: {
            const left = (parent.width - width) * (1 - 0.28) / 2
            return root.mirrored ? parent.width - width - left : left
        }
        spacing: 6

        ZelvoText {
            objectName: "hubBannerTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displayLarge
            color: "white"
            font.weight: Font.ExtraBold
            lineHeight: Math.round(font.pixelSize * 1.1)
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            text: root.title
        }
        ZelvoText {
            objectName: "hubBannerBlurb"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            maximumLineCount: 3
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            text: root.blurb
        }
    }
}
