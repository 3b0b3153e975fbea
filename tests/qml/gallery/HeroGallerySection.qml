// No bound components here: Qt 6.4 cannot hand them to a Loader or a view.
import QtQuick
import ZelvoView

// The hero pieces: a wide billboard of five slides (a film with a poster, feature art, a live
// channel with three actions over its banner backdrop, a film to resume, a dead backdrop), a
// narrow portrait hero and the live badge.
Column {
    id: section

    // Pictures on the test's image host.
    required property string posterUrl
    required property string backdropUrl
    required property string deadUrl
    property real heroWidth: 1232

    readonly property alias wideHero: wideHero
    readonly property alias narrowHero: narrowHero

    spacing: 14

    HeroItem {
        id: withPoster
        key: "film:arrival"
        title: "Arrival"
        tag: "New"
        secondTag: "4K"
        meta: "2016 · Science fiction · 1h 56m"
        rating: "7.9"
        description: "When twelve mysterious spacecraft appear around the world, a linguist is asked to find out whether they come in peace."
        facts: "2016"
        backdropUrl: section.backdropUrl
        posterUrl: section.posterUrl
        onWatch: {}
        onMoreInfo: {}
        onMyList: {}
    }
    HeroItem {
        id: featureArt
        key: "hub:free"
        title: "Free films, all week"
        tag: "Free hub"
        meta: "Hand-picked classics"
        description: "A new film every day, no account needed."
        gradient: ["#7B2FF7", "#1A0B3D"]
        icon: "movie_outlined"
        onWatch: {}
    }
    HeroItem {
        id: live
        key: "live:news24"
        title: "News 24"
        tag: "Live"
        tagColor: "#E53935"
        isLive: true
        meta: "Now: Evening bulletin · 19:00–20:00"
        programmeTitle: "Evening bulletin"
        progress: 0.35
        background: Component {
            LiveBannerBackdrop { category: "news"; channelName: "News 24" }
        }
        actions: [
            HeroAction { icon: "play_arrow"; label: "Watch"; emphasised: true; onPressed: {} },
            HeroAction { icon: "fiber_manual_record"; label: "Record"; onPressed: {} },
            HeroAction { icon: "list"; label: "Guide" }
        ]
    }
    HeroItem {
        id: resume
        key: "film:heat"
        title: "Heat"
        tag: "Continue"
        meta: "1995 · Crime · 2h 50m"
        progress: 0.62
        progressLabel: "1h 05m left"
        watchLabel: "Resume"
        backdropUrl: section.backdropUrl
        description: "A group of professional bank robbers feel the heat from the police."
        onWatch: {}
        onMoreInfo: {}
    }
    HeroItem {
        id: dead
        key: "film:lost"
        title: "A backdrop that never loads"
        tag: "Film"
        meta: "2020"
        backdropUrl: section.deadUrl
        onWatch: {}
    }

    HeroCarousel {
        id: wideHero
        objectName: "galleryWideHero"
        width: section.heroWidth
        height: 420
        windowWidth: 1280
        windowHeight: 900
        items: [withPoster, featureArt, live, resume, dead]
    }

    Row {
        spacing: 24
        HeroCarousel {
            id: narrowHero
            objectName: "galleryNarrowHero"
            width: 360
            height: 300
            windowWidth: 400
            windowHeight: 760
            items: [withPoster, resume]
        }
        LiveBadge { label: "Live" }
    }
}
