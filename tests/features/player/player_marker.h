#pragma once

#include "core/reactive/provider_container.h"
#include "features/player/player_routes.h"
#include "features/sync/sync_routes.h"
#include "state/playlist_health.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QVariant>

#include <vector>

namespace zv::test {

inline QCoro::Task<bool> answerAtOnce(bool value)
{
    co_return value;
}

// The player as a screen's tests meet it: its page a plain name the tests find on the
// navigator, a line of one connection whose take-over and limit questions answer yes at once,
// and no Cast receiver.
inline std::vector<Override> playerMarkerOverrides()
{
    return {
        activePlaylistAccountProvider.overrideWithValue(
            std::optional<XtreamAccount>(XtreamAccount(QJsonObject{{QStringLiteral("max_connections"), 1}}))),
        playerPageProvider.overrideWithValue(QVariant(QStringLiteral("player page"))),
        takeOverConfirmerProvider.overrideWithValue(
            TakeOverConfirmer([](QString, std::optional<PendingLineCheck>) { return answerAtOnce(true); })),
        lineLimitDialogProvider.overrideWithValue(LineLimitDialog([](QObject *, QString, QString) { return answerAtOnce(true); })),
        playerCastProvider.overrideWithValue(PlayerCast([](ProviderContainer &, CastMediaRequest) { return answerAtOnce(false); })),
    };
}

} // namespace zv::test
