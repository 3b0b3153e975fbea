pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// My List: a rail of films and one of series, each only when it has titles, or the empty state
// once both lists are known to be empty. Pushed on the root navigator (openWatchlistScreen).
FocusScope {
    id: root

    readonly property WatchlistScreenState listState: lists

    focus: true

    WatchlistScreenState { id: lists }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    ZelvoText {
        id: heading
        objectName: "watchlistTitle"
        x: 16
        y: 16
        width: parent.width - 32
        textStyle: ZelvoTheme.displayLarge
        elide: Text.ElideRight
        text: AppStringsX.tr("my_list")
    }

    Item {
        id: body
        anchors.top: heading.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "watchlistLoading"
            anchors.centerIn: parent
            visible: lists.status === WatchlistScreenState.Loading
            running: visible
        }

        EmptyState {
            objectName: "watchlistEmpty"
            anchors.fill: parent
            visible: lists.status === WatchlistScreenState.Empty
            icon: "playlist_add"
            title: AppStringsX.tr("list_empty")
            message: AppStringsX.tr("watchlist_empty_message")
        }

        // Two rails at most: they scroll only on a short window.
        Flickable {
            id: rails
            objectName: "watchlistRails"
            anchors.fill: parent
            visible: lists.status === WatchlistScreenState.Lists
            focus: visible
            contentWidth: width
            contentHeight: railColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: railColumn
                width: rails.width
                topPadding: 16
                bottomPadding: 16
                spacing: 16

                Belt {
                    id: movieRail
                    objectName: "watchlistMovies"
                    width: parent.width
                    visible: lists.movies.length > 0
                    focus: visible
                    title: AppStringsX.tr("movies")
                    itemCount: lists.movies.length
                    itemHeight: 250
                    itemSpacing: 12
                    sideInset: 16
                    itemBuilder: Component {
                        WatchlistPoster {
                            required property int index
                            poster: lists.movies[index]
                            onTap: lists.openMovie(index)
                        }
                    }
                }

                Belt {
                    objectName: "watchlistSeries"
                    width: parent.width
                    visible: lists.series.length > 0
                    focus: visible && !movieRail.visible
                    title: AppStringsX.tr("series")
                    itemCount: lists.series.length
                    itemHeight: 250
                    itemSpacing: 12
                    sideInset: 16
                    itemBuilder: Component {
                        WatchlistPoster {
                            required property int index
                            poster: lists.series[index]
                            onTap: lists.openSeries(index)
                        }
                    }
                }
            }
        }
    }
}
