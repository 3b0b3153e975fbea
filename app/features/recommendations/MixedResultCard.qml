pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One film or series of a list of similar titles, as a 2:3 poster card; `item` is a map with
// name, poster, isSeries, year, rating, id and playlistId. Activating it emits opened(); what
// opening means is the owner's.
//
//     MixedResultCard { width: HubSizes.posterWidth; item: title; onOpened: open(title) }
PosterCard {
    id: card

    required property var item

    signal opened()

    name: String(card.item.name ?? "")
    posterUrl: String(card.item.poster ?? "")
    isSeries: !!card.item.isSeries
    rating: card.item.rating === undefined || card.item.rating === null ? "" : String(card.item.rating)
    subtitle: card.item.year === undefined || card.item.year === null ? "" : String(card.item.year)
    contentId: String(card.item.id ?? "")
    playlistId: String(card.item.playlistId ?? "")
    onTap: card.opened()
}
