#pragma once

#include "core/reactive/provider.h"
#include "data/models/friend.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// What other features open of the shell: a tab, the top bar's focus, and sharing content with a
// friend. UI thread only.

// Any screen asks the navigation shell for a tab (0 Home, 1 Live, 2 Movies, 3 Series, 4 Radio,
// 5 Hub, 6 Search) by setting it; the shell empties it at once and switches after the next
// frame, unless the tab is shut.
extern const SettableProvider<std::optional<int>> requestShellTabProvider;
// Any change puts the focus on the top bar's current tab after the next frame; writers add one.
extern const SettableProvider<int> requestNavFocusProvider;

ShareableContent shareableFromChannel(const LiveChannel &channel);
ShareableContent shareableFromMovie(const Movie &movie);
ShareableContent shareableFromSeries(const Series &series);

// Whether the content may not be sent: its "isAdult" flag, an adult filing tag in the title,
// or its "categoryId" among the active playlist's adult categories.
bool isAdultToSend(ProviderContainer &container, const ShareableContent &content);

// The share-to-friend sheet. Sharing is not there yet: adult content is refused with
// "share_adult_blocked", anything else gets the "not available yet" notice. Completes at once.
QCoro::Task<void> showShareToFriendSheet(QObject *context, ProviderContainer &container, ShareableContent content);

} // namespace zv
