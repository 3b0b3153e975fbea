#pragma once

#include "player/playable.h"

namespace zv::test {

// The items the player's tests and benchmarks play: a panel's live channel and a film.
inline Playable liveItem(const QString &url = QStringLiteral("https://panel.example/live/u/p/7.ts"))
{
    Playable item;
    item.url = url;
    item.title = QStringLiteral("News 24");
    item.kind = PlayKind::live;
    item.contentId = QStringLiteral("7");
    item.playlistId = QStringLiteral("p");
    return item;
}

inline Playable filmItem(qint64 catalogued = 7200)
{
    Playable item;
    item.url = QStringLiteral("https://panel.example/movie/u/p/55.mkv");
    item.title = QStringLiteral("The Long Film");
    item.kind = PlayKind::vod;
    item.subtitle = QStringLiteral("2021");
    item.contentId = QStringLiteral("55");
    item.playlistId = QStringLiteral("p");
    item.durationSeconds = catalogued;
    return item;
}

} // namespace zv::test
