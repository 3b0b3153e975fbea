#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zv {

// A live player parked for a screen that is about to show the same channel.
struct ParkedLive
{
    QString token;
    QString url;
    std::optional<QString> contentId;
    std::optional<QString> playlistId;
};

// The live hand-off between the preview and the full-screen player. Only the native-view
// engine of other platforms can park a player, so here nothing is ever parked: every
// operation finds the slot empty and no channel is touched. The callers stay the same on
// every platform.
class LiveHandoff
{
public:
    // The parked token for exactly this URL, taking it out of the slot; none here.
    static std::optional<QString> take(const QString &url);
    static bool isParkedFor(const QString &contentId, const std::optional<QString> &playlistId);
    // Releases `entry` only if that very entry is still parked.
    static void releaseIfStill(const ParkedLive *entry);
    static QCoro::Task<void> releaseParked();
    // A hand-off release was noted less than 1.5 s ago.
    static bool releasedRecently();
    // Asks the native side to release a parked player; true when it did.
    static QCoro::Task<bool> releaseHandoff(QString token);
    static const ParkedLive *parked();
};

} // namespace zv
