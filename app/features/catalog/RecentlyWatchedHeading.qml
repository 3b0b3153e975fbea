pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The heading the tabs place under an active RecentlyWatchedButton.
ZelvoText {
    objectName: "recentlyWatchedHeading"
    textStyle: ZelvoTheme.displaySmall
    text: AppStringsX.tr("recently_watched")
}
