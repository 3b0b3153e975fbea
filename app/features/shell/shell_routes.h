#pragma once

#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "features/shell/shell_requests.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

class QObject;

namespace zv {

class ProviderContainer;

// What other features open of the shell: a tab (shell_requests.h) and sharing content with a
// friend. UI thread only.

// One channel, film or series as a share describes it; `extra` holds the per-kind details.
struct ShareableContent
{
    QString kind; // "channel", "movie" or "series"
    QString refId;
    QString title;
    QString logo;
    QVariantMap extra;
};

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
