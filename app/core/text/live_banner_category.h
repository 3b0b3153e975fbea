#pragma once

#include <QString>

namespace zv {

// The kind of programme a live banner shows a backdrop picture for.
enum class LiveBannerCategory {
    general,
    sport,
    news,
    moviesDrama,
    kidsFamily,
    documentaryNature,
    musicEntertainment,
    lifestyleFoodTravel,
};

// The kind from what is on air first (title, then description), then the channel's name
// unless it is a general broadcaster that carries every kind, then its category, else
// general. A null or empty text says nothing. Safe to call from any thread.
LiveBannerCategory classifyLiveBanner(const QString &channelName, const QString &category,
                                      const QString &programmeDescription, const QString &programmeTitle);

// The name of a kind as the live banner's pictures are keyed: "general", "sport", "moviesDrama"…
QString liveBannerCategoryName(LiveBannerCategory category);

// The short upper-case initials of a channel without a logo ("BBC One HD" gives "BBC",
// "TVNZ 1" gives "TVNZ1", "Channel 9" gives "9"); empty when the name gives none.
QString channelInitials(const QString &channelName);

} // namespace zv
