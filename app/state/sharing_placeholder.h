#pragma once

#include "core/reactive/provider.h"
#include "data/models/friend.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// The sharing screens, until they are built: the new-shares popup shows nothing, the share
// screens are a "not available yet" page and nothing offers sending a channel.

// Shows the popup of new shares of a kind and completes when it closes. There are never new
// shares yet, so the stand-in shows nothing; tests put their own.
using NewSharesPresenter = std::function<QCoro::Task<void>(QObject *context, QString kind, QList<SharedItem> shares)>;
extern const Provider<NewSharesPresenter> newSharesPopupProvider;
// The full share screens: a "not available yet" page; completes when it closes.
QCoro::Task<void> openSharedWithMeScreen(QObject *context);
QCoro::Task<void> openSharedByMeScreen(QObject *context);

// Sharing a channel with a friend (friends and sharing); not available yet, so no screen
// offers it.
bool shareToFriendAvailable();
QCoro::Task<void> showShareToFriendSheet(QObject *context, LiveChannel channel);

} // namespace zv
