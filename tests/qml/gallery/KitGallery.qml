pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Every browsing piece of the kit on one page, over the test's loopback image host: a picture
// to look at after a change, and a page that must load without a single QML warning.
Rectangle {
    id: gallery

    // Addresses on the image host, handed in by the test.
    required property string posterUrl
    required property string missingPosterUrl
    required property string croppedLogoUrl
    required property string blankLogoUrl
    required property string canonicalLogoUrl

    readonly property alias selector: selector

    width: 1280
    height: 1000
    color: ZelvoTheme.bgPrimary

    component Caption: ZelvoText {
        textStyle: ZelvoTheme.labelSmall
        color: ZelvoTheme.textTertiary
    }

    Column {
        x: 24
        y: 16
        spacing: 14

        Row {
            spacing: 24
            SectionChip { label: "Films"; selected: true; count: 3 }
            SectionChip { label: "Series"; count: 12 }
            SectionChip { label: ""; icon: "search" }
            SectionChip { label: "Compact chip"; compact: true; width: 90 }
            PlaylistMark { playlistId: "gallery-a"; size: 14; anchors.verticalCenter: parent.verticalCenter }
            ScrollingText {
                width: 220
                anchors.verticalCenter: parent.verticalCenter
                text: "A title far too long to fit in its line scrolls to its end and back"
                color: "white"
            }
            PlaylistSelector {
                id: selector
                objectName: "gallerySelector"
                scope: PlaylistSelectorState.VodScope
                showAll: true
                scopeOnly: true
            }
        }

        Caption { text: "Posters: good, 404, adult" }
        Row {
            spacing: 16
            Repeater {
                model: [
                    { name: "Good poster", url: gallery.posterUrl, adult: false, rating: "7.4", progress: 0.4 },
                    { name: "Missing poster", url: gallery.missingPosterUrl, adult: false, rating: "", progress: -1 },
                    { name: "Adult title", url: gallery.posterUrl, adult: true, rating: "PG", progress: -1 },
                ]
                delegate: PosterCard {
                    required property var modelData
                    width: 150
                    name: modelData.name
                    posterUrl: modelData.url
                    adult: modelData.adult
                    rating: modelData.rating
                    progress: modelData.progress
                    subtitle: "2021"
                }
            }
            Column {
                spacing: 6
                Caption { text: "Artwork: good, 404, adult, logo fallback" }
                Row {
                    spacing: 10
                    Artwork { width: 80; height: 120; url: gallery.posterUrl }
                    Artwork { width: 80; height: 120; url: gallery.missingPosterUrl }
                    ArtworkBase { width: 80; height: 120; url: gallery.posterUrl; adult: true }
                    Artwork { width: 80; height: 120; url: ""; logoFallback: true }
                }
            }
        }

        Caption { text: "Channel logos: cropped, blank (initials), canonical on a light plate; avatars" }
        Row {
            spacing: 16
            ChannelLogoTile { width: 196; height: 110; channelName: "Cropped One"; logoUrl: gallery.croppedLogoUrl }
            ChannelLogoTile { width: 196; height: 110; channelName: "Blank Two"; logoUrl: gallery.blankLogoUrl }
            ChannelLogoTile {
                width: 196; height: 110; channelName: "Canonical Three"
                canonicalLogoUrl: gallery.canonicalLogoUrl; canonicalLightPlate: true
            }
            ChannelLogoTile { width: 196; height: 110; channelName: "★ ☆"; logoUrl: "" }
            ChannelAvatar { width: 64; height: 64; channelName: "UK| News One" }
            ChannelAvatar { width: 64; height: 64; channelName: "Film 4 HD"; logoUrl: gallery.croppedLogoUrl; showLogo: true }
        }

        Caption { text: "Live TV tiles and a TV frame" }
        Row {
            spacing: 16
            LiveTvTile { width: 118; channel: ({ name: "UK: Sky Sports Football" }) }
            LiveTvTile { width: 118; channel: ({ name: "CNN International" }) }
            LiveTvTile { width: 160; channel: ({ name: "Cartoon Kids" }) }
            TvFrame {
                width: 112
                focused: true
                Artwork { anchors.fill: parent; url: gallery.posterUrl }
            }
        }

        Belt {
            width: 1100
            title: "A rail with a view-all tile"
            itemCount: 5
            itemHeight: 120
            viewAllLabel: AppStringsX.tr("view_all")
            onViewAll: {}
            itemBuilder: Component {
                ZelvoFocusable {
                    required property int index
                    width: 80
                    height: 120
                    Artwork { anchors.fill: parent; url: gallery.posterUrl }
                }
            }
        }

        Caption { text: "Poster grid" }
        PosterGrid {
            width: 900
            height: 260
            itemCount: 12
            upHandler: function() { return false }
            itemBuilder: Component {
                PosterCard {
                    required property int index
                    name: "Poster " + index
                    posterUrl: index % 4 === 3 ? gallery.missingPosterUrl : gallery.posterUrl
                }
            }
        }
        HeroGallerySection { posterUrl: gallery.posterUrl; backdropUrl: gallery.posterUrl; deadUrl: gallery.missingPosterUrl }
        TickerGallerySection {}
        HubBannerGallerySection { bannerWidth: 1100 }
    }
}
