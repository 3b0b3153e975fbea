pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// "My Catalogue": how many live channels, films and series there are, and per category, from
// the background statistics. A settings page; it changes nothing.
FocusScope {
    id: root

    focus: true

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    ZelvoText {
        id: heading
        objectName: "catalogueTitle"
        x: 24
        y: 16
        width: parent.width - 48
        // Stated, so a right-to-left page mirrors it: an implicit one follows the text's own
        // direction, and the English fallbacks would stay at the left.
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.displayMedium
        text: AppStringsX.tr("my_catalogue")
    }

    Flickable {
        id: page
        anchors.top: heading.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: sections.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: sections
            x: 24
            width: page.width - 48
            spacing: 16

            ZelvoText {
                objectName: "catalogueIntro"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.WordWrap
                color: ZelvoTheme.textSecondary
                lineHeight: Math.round(font.pixelSize * 1.35)
                text: AppStringsX.tr("catalogue_intro")
            }
            CatalogueSection {
                objectName: "catalogueLive"
                width: parent.width
                kind: CatalogueSectionState.Live
            }
            CatalogueSection {
                objectName: "catalogueMovies"
                width: parent.width
                kind: CatalogueSectionState.Movies
            }
            CatalogueSection {
                objectName: "catalogueSeries"
                width: parent.width
                kind: CatalogueSectionState.Series
            }
        }
    }
}
