#pragma once

#include "data/models/category.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// The options sheets of a live channel and of a live category. UI thread only.

// Opens the channel's sheet; returns at once.
void showChannelContextMenu(QObject *context, LiveChannel channel);
// Opens the category's sheet; returns at once.
void showLiveCategoryContextMenu(QObject *context, Category category);

// The channel's playlist id when it has one and it is not the active playlist's; none
// otherwise.
std::optional<QString> liveHideOwnLine(const std::optional<QString> &channelPlaylistId, const QString &activePlaylistId);
// Hides a channel in the stored set of a playlist that is not the active one. Empty ids write
// nothing, and neither does an id that is hidden already.
QCoro::Task<void> hideOnOwnLine(ProviderContainer &container, QString playlistId, QString streamId);

} // namespace zv
