#pragma once

#include "core/reactive/family.h"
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

// Friends and sharing, until their screens are built: the holders answer empty in the real
// shapes (data/models/friend.h), nothing is ever received or sent, and the share screens are a
// "not available yet" page.

// The friends list (friends and sharing): three empty lists until friends exist. The shell
// reloads it every minute.
extern const AsyncProvider<FriendList> friendsListProvider;

// The received shares, at most 60 and no adult ones, with how many are not seen yet. Nothing is
// ever received yet: an empty inbox. The shell reloads it every minute.
extern const AsyncProvider<ShareInbox> shareInboxProvider;

// The received and sent shares of one kind: empty lists.
extern const AsyncProvider<QList<SharedItem>> sharedMoviesProvider;
extern const AsyncProvider<QList<SharedItem>> sharedSeriesProvider;
extern const AsyncProvider<QList<SentShare>> sentMoviesProvider;
extern const AsyncProvider<QList<SentShare>> sentSeriesProvider;
// Received shares of a kind not seen yet: 0.
extern const Provider<int> unseenSharedMoviesProvider;
extern const Provider<int> unseenSharedSeriesProvider;
// The unseen received shares of a kind ("movie", "series"), newest first: none.
extern const Family<QString, AsyncProvider<QList<SharedItem>>> newSharesOfKindProvider;
// Shows the popup of new shares of a kind and completes when it closes. There are never new
// shares yet, so the stand-in shows nothing; tests put their own.
using NewSharesPresenter = std::function<QCoro::Task<void>(QObject *context, QString kind, QList<SharedItem> shares)>;
extern const Provider<NewSharesPresenter> newSharesPopupProvider;
// Opening a share does nothing until sharing exists.
QCoro::Task<void> openSharedItem(QObject *context, ProviderContainer &container, SharedItem share);
QCoro::Task<void> openSentShare(QObject *context, ProviderContainer &container, SentShare share);
// The full share screens: a "not available yet" page; completes when it closes.
QCoro::Task<void> openSharedWithMeScreen(QObject *context);
QCoro::Task<void> openSharedByMeScreen(QObject *context);

// Sharing a channel with a friend (friends and sharing); not available yet, so no screen
// offers it.
bool shareToFriendAvailable();
QCoro::Task<void> showShareToFriendSheet(QObject *context, LiveChannel channel);

} // namespace zv
