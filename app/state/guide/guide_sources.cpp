/*
 * Builds the rows of the category column and narrows them by a typed query. The three fixed rows
 * carry no category id; favourites and recents are told apart by their flags, and all channels by
 * having neither.
 */
#include "state/guide/guide_sources.h"

namespace zv {

GuideSource allChannelsGuideSource()
{
    return GuideSource{QStringLiteral("All Channels"), std::nullopt, false, false};
}

GuideSource favouritesGuideSource()
{
    return GuideSource{QStringLiteral("My Favourites"), std::nullopt, true, false};
}

GuideSource recentsGuideSource()
{
    return GuideSource{QStringLiteral("Recently Watched"), std::nullopt, false, true};
}

QList<GuideSource> guideSourcesFrom(const QList<Category> &categories)
{
    QList<GuideSource> sources{allChannelsGuideSource(), favouritesGuideSource(), recentsGuideSource()};
    // The 3 stands for the fixed rows already in the list, so it changes if another fixed row is
    // added.
    sources.reserve(categories.size() + 3);
    for (const Category &category : categories)
        sources.append(GuideSource{category.categoryName(), category.categoryId(), false, false});
    return sources;
}

QList<GuideSource> filterGuideSources(const QList<GuideSource> &sources, const QString &query)
{
    // Both sides are lower-cased, so " SPO " finds "Sports"; a query of spaces alone trims to
    // empty and keeps every source.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return sources;
    QList<GuideSource> kept;
    for (const GuideSource &source : sources)
        if (source.label.toLower().contains(q))
            kept.append(source);
    return kept;
}

QStringList guideSourceLabels(const QList<GuideSource> &sources)
{
    QStringList labels;
    labels.reserve(sources.size());
    for (const GuideSource &source : sources)
        labels.append(source.label);
    return labels;
}

} // namespace zv
