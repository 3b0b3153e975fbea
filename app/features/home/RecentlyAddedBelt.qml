import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): made by the home screen's Loaders.
// The home belt of the newest films and series, alternating; view-all shows every film.
HomePosterBelt {
    objectName: "recentlyAddedBelt"
    source: HomePosterBeltState.RecentlyAdded
}
