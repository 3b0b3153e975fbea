/*
 * Decides which watch-list titles the My List belt keeps and what a shared tile displays. The
 * functions work on their arguments alone; the caller supplies the category sets and the poster
 * lookup.
 */
#include "features/home/home_list_belts.h"

#include "core/i18n/text_placeholders.h"
#include "core/text/high_res_rules.h"
#include "core/text/title_match.h"
#include "state/parental/adult_filter.h"

namespace zv {

namespace {

template<typename T>
bool keptOnMyList(const T &title, const MyListInputs &inputs, const HiddenByPlaylist &hidden)
{
    if (looksHighRes(title.name()) || isAdultItemTitle(title.name()))
        return false;
    const QString category = title.categoryId().value_or(QString());
    // Unset and empty playlist ids both fall back to the active playlist, whose adult and hidden
    // sets then apply.
    const QString playlistId = title.playlistId().value_or(QString()).isEmpty() ? inputs.activePlaylistId : *title.playlistId();
    if (!category.isEmpty() && inputs.adultIdsByPlaylist.value(playlistId).contains(category))
        return false;
    // A title without a category has passed the name tests and stays.
    return category.isEmpty() || !hidden.hides(playlistId, category);
}

} // namespace

MyListTitles myListTitles(const MyListInputs &inputs)
{
    MyListTitles kept;
    for (const Movie &movie : inputs.movies)
        if (keptOnMyList(movie, inputs, inputs.hiddenVod))
            kept.movies.append(movie);
    // Films and series follow the same rules but have separate hidden sets; input order is kept.
    for (const Series &one : inputs.series)
        if (keptOnMyList(one, inputs, inputs.hiddenSeries))
            kept.series.append(one);
    return kept;
}

bool shareWantsPoster(const SharedItem &share)
{
    return share.logo.value_or(QString()).isEmpty() && !share.refId.value_or(QString()).isEmpty() && share.kind != QLatin1String("channel");
}

SharedTileView sharedTileView(const SharedItem &share, const QString &fromText, const SharePosterLookup &poster)
{
    SharedTileView view;
    // Channel names are shown as sent; other titles go through displayTitle.
    view.title = share.kind == QLatin1String("channel") ? share.title : displayTitle(share.title);
    // Filled once: a sender called "%s" stays as written.
    view.sender = fillPlaceholder(fromText, QStringLiteral("%s"), share.fromName, Occurrences::First);
    view.pictureUrl = share.logo.value_or(QString());
    // Overwrites nothing, since a share wants a poster only when its logo is empty. A lookup
    // without a result leaves the url empty.
    if (shareWantsPoster(share) && poster)
        view.pictureUrl = poster(share).value_or(QString());
    return view;
}

} // namespace zv
