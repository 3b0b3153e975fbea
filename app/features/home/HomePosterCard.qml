import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): the belts make it from their own components.
// One poster of a home belt, from a card map of the home's belt states.
PosterCard {
    required property var poster

    // A belt whose list just shrank can still hold a cell past its end, given an empty map.
    name: poster.name ?? ""
    titleOverride: poster.titleOverride ?? ""
    posterUrl: poster.posterUrl ?? ""
    subtitle: poster.year ?? ""
    rating: poster.rating ?? ""
    contentId: poster.contentId ?? ""
    isSeries: poster.isSeries ?? false
    playlistId: poster.playlistId ?? ""
}
