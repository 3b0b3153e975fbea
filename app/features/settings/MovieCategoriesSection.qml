import QtQuick
import ZelvoView

// "Movie categories": which movie groups the Movies tab offers.
CategoryVisibilitySection {
    objectName: "movieCategoriesSection"
    kind: "movie"
}
