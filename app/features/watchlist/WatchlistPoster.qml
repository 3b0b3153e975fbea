import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): the rails make it from their own components.
// One My List poster, 130 px wide, from a poster map of WatchlistScreenState.
PosterCard {
    required property var poster

    width: 130
    name: poster.name
    posterUrl: poster.posterUrl
    subtitle: poster.year
    rating: poster.rating
    contentId: poster.contentId
    isSeries: poster.isSeries
    playlistId: poster.playlistId
}
