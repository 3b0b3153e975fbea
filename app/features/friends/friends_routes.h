#pragma once

#include "data/models/epg_entry.h"
#include "data/models/friend.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <variant>

class QObject;

namespace zv {

class ProviderContainer;

// What other features open of sharing: describing an item as a share, and opening a share
// received or sent on the user's own playlists. UI thread only.

// The programme on air goes with a channel share, so the friend sees what was on.
ShareableContent shareableFromChannel(const LiveChannel &channel, const std::optional<EpgProgramme> &nowOn = std::nullopt);
ShareableContent shareableFromMovie(const Movie &movie);
ShareableContent shareableFromSeries(const Series &series);
// "progTitle", "progStart", "progEnd" of a programme; empty without one or with a blank title.
QVariantMap epgSnapshot(const std::optional<EpgProgramme> &programme);

// Whether the content may not be sent: its "isAdult" flag, an adult title, or its
// "categoryId" among the active playlist's adult categories.
bool isAdultToSend(ProviderContainer &container, const ShareableContent &content);

// The share-to-friend sheet. Not there yet: adult content is refused with
// "share_adult_blocked", anything else gets the "not available yet" notice. Completes at once.
QCoro::Task<void> showShareToFriendSheet(QObject *context, ProviderContainer &container, ShareableContent content);

// Finds the user's own item for a received share and opens it (a channel on its shared page, a
// film or series on its detail page with the friend's name), with a picker when several match
// and a notice when none does. Tells the service the share was opened. Completes when the
// opened page closes, the notice is up or a picker was cancelled.
QCoro::Task<void> openSharedItem(QObject *context, ProviderContainer &container, SharedItem share);
// The same for a share the user sent, without the report and without a friend's name.
QCoro::Task<void> openSentShare(QObject *context, ProviderContainer &container, SentShare share);

using ResolvedShare = std::variant<LiveChannel, Movie, Series>;
// The same matching without any screen: the best match, or none.
QCoro::Task<std::optional<ResolvedShare>> resolveSharedItemLocally(ProviderContainer &container, SharedItem share);

} // namespace zv
