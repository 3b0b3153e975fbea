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

// A channel list of `count` entries "Channel <i>" on playlist "p", playing `index`.
inline LiveZapContext liveChannelList(int count, int index = 0)
{
    LiveZapContext zap;
    for (int i = 0; i < count; ++i) {
        Playable channel = liveItem(QStringLiteral("https://panel.example/live/u/p/%1.ts").arg(i));
        channel.contentId = QString::number(i);
        channel.title = QStringLiteral("Channel %1").arg(i);
        zap.entries.append(channel);
    }
    zap.index = index;
    return zap;
}

} // namespace zv::test
