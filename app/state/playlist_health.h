#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/xtream_account.h"
#include "data/repositories/playlist_repository.h"
#include "state/maker_service.h"

#include <QString>

#include <optional>

namespace zv {

class Clock;

enum class PlaylistHealth { ok, expired, refused, unreachable };

inline const QString kLastExpiryPrefKey = QStringLiteral("playlist_expiry_");

// "Now" of the expiry test; tests put a fake clock here.
extern const Provider<Clock *> healthClockProvider;

extern const AsyncProvider<AccountProbe> activePlaylistProbeProvider;
extern const AsyncProvider<std::optional<XtreamAccount>> activePlaylistAccountProvider;
extern const Provider<bool> providerRefusedProvider;
// The last positive expiry the panel reported for the active playlist, kept across runs.
extern const AsyncProvider<std::optional<qint64>> rememberedExpiryProvider;
extern const Provider<bool> playlistExpiredProvider;
extern const AsyncProvider<bool> providerReachableProvider;
// Asked only while the provider does not answer.
extern const AsyncProvider<ServerPlaylistStatus> serverPlaylistStatusProvider;
extern const Provider<PlaylistHealth> playlistHealthProvider;
extern const Provider<bool> playlistUnusableProvider;
// Whether a playlist's line is a public URL line (no connection limit).
extern const Family<QString, AsyncProvider<bool>> playlistIsPublicProvider;

} // namespace zv
