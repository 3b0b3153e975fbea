import QtQuick
import ZelvoView

// "Series categories": which series groups the Series tab offers.
CategoryVisibilitySection {
    objectName: "seriesCategoriesSection"
    kind: "series"
}
