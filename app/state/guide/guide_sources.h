#pragma once

#include "data/models/category.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// One row of a guide's category column: the whole playlist, the favourite channels, the
// recently watched ones or one live category. Its label also names the zap list it opens.
struct GuideSource
{
    QString label;
    std::optional<QString> categoryId; // none for the three fixed rows
    bool isFavourites = false;
    bool isRecents = false;
    bool operator==(const GuideSource &) const = default;
};

GuideSource allChannelsGuideSource();
GuideSource favouritesGuideSource();
GuideSource recentsGuideSource();

// "All Channels", "My Favourites", "Recently Watched", then one row per category in order.
QList<GuideSource> guideSourcesFrom(const QList<Category> &categories);

// The sources whose lower-cased label contains the trimmed, lower-cased query; all for an
// empty query.
QList<GuideSource> filterGuideSources(const QList<GuideSource> &sources, const QString &query);

QStringList guideSourceLabels(const QList<GuideSource> &sources);

} // namespace zv
