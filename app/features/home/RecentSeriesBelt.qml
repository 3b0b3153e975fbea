import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): made by the home screen's Loaders.
// The home belt of the newest series; view-all shows every series of the home.
HomePosterBelt {
    objectName: "recentSeriesBelt"
    source: HomePosterBeltState.RecentSeries
}
