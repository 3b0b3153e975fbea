#pragma once

#include "core/reactive/async_value.h"
#include "data/models/live_channel.h"

#include <QList>
#include <QString>

namespace zv {

class ViewRef;

// The Live tab's selection ids besides categories, pins ("pin:" …) and groups ("__group__" …),
// shared by the rail, the chip strip, the column, the preview pane and the screen.
inline const QString liveRecentSel = QStringLiteral("__recent__");
inline const QString liveFavouritesSel = QStringLiteral("__favourites__");
inline const QString liveCatchupSel = QStringLiteral("__catchup__");
inline const QString liveRemindersSel = QStringLiteral("__reminders__");
inline const QString liveSharedWithMeSel = QStringLiteral("__shared_with_me__");
inline const QString liveSharedByMeSel = QStringLiteral("__shared_by_me__");

// The channels of a Live selection: "" all channels, the ids above ("__reminders__" is always
// empty), a pin id, a group id, or a category id. Watched through `ref`.
AsyncValue<QList<LiveChannel>> watchLiveSelectionChannels(const ViewRef &ref, const QString &selectionId);

} // namespace zv
