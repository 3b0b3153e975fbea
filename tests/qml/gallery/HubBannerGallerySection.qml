pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The hub's feature banner as the podcast and audiobook screens show it at their top. No
// picture ships, so both take their tinted gradient with the icon.
Column {
    id: section

    property real bannerWidth: 1232

    readonly property alias podcasts: podcasts
    readonly property alias audiobooks: audiobooks

    spacing: 8

    HubFeatureBanner {
        id: podcasts
        width: section.bannerWidth
        title: "Podcasts"
        subtitle: "Stories, talk shows and interviews — new episodes as they land."
        icon: "mic"
        tint: "#A855F7"
        picture: "assets/hub/hero_podcasts.webp"
    }
    HubFeatureBanner {
        id: audiobooks
        width: section.bannerWidth
        title: "Audiobooks"
        subtitle: "Classic books read aloud, free — from the public-domain LibriVox library."
        icon: "headphones"
        tint: "#F59E0B"
        picture: "assets/hub/hero_audiobooks.webp"
    }
}
