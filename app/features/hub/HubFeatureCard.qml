pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A free feature's card: the category card's frame and badge with the feature's blurb; its
// picture under black at 62 %, or without one the tinted gradient with the icon at the top end.
//
//     HubFeatureCard { feature: hub.features[0]; onTap: hub.openFeature("radio") }
HubCategoryCard {
    id: root

    // A map of key, title, blurb, icon, tint and art.
    required property var feature
    readonly property string featureKey: String(feature.key ?? "")

    objectName: "hubFeature-" + featureKey
    title: String(feature.title ?? "")
    line: String(feature.blurb ?? "")
    icon: String(feature.icon ?? "widgets")
    tint: feature.tint ?? ZelvoTheme.accent
    art: String(feature.art ?? "")
    gradientFallback: true
    pictureDim: 0.62
}
