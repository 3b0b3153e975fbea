import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): the belts make it from their own components.
// One poster of a home belt, from a card map of the home's belt states.
PosterCard {
    required property var poster

    name: poster.name
    titleOverride: poster.titleOverride
    posterUrl: poster.posterUrl
    subtitle: poster.year
    rating: poster.rating
    contentId: poster.contentId
    isSeries: poster.isSeries
    playlistId: poster.playlistId
}
