import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): made by the home screen's Loaders.
// The profile's watch list, films first; view-all opens My List. Never a skeleton: an empty
// row until the lists are known.
HomePosterBelt {
    objectName: "myListBelt"
    source: HomePosterBeltState.MyList
    skeletonWhileLoading: false
}
