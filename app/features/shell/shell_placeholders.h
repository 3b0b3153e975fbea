#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// What the navigation shell needs of subsystems that are not built yet, answered neutrally.
// Each holder or function here is replaced by the work that brings its subsystem.

// Which live hero preview owns the preview player (home screen); the shell empties it off Home.
extern const SettableProvider<std::optional<QString>> heroPreviewSlotProvider;

// The Cast receiver a session is connected to; no receiver is ever connected yet.
struct CastDevice
{
    QString name;
    bool operator==(const CastDevice &) const = default;
};
extern const SettableProvider<std::optional<CastDevice>> castConnectedDeviceProvider;

struct CastMediaRequest
{
    bool live = false;
    std::chrono::microseconds startAt{0};
    std::optional<QString> subtitle;
    QString title;
    QString url;
};
// Hands an item to the connected receiver; true when it started there.
QCoro::Task<bool> castMedia(ProviderContainer &container, CastMediaRequest request);

// A share a friend sent (friends and sharing). Nothing is ever received yet.
struct SharedItem
{
    qint64 id = 0;
    QString kind; // "channel", "movie", "series"
    QString refId;
    QString title;
    std::optional<QString> logoUrl;
    QVariantMap extra;
    QString senderName = QStringLiteral("A friend");
    bool seen = false;
    qint64 atMs = 0;
    bool operator==(const SharedItem &) const = default;
};
// A friend, or someone asking to be one.
struct Friend
{
    QString name;
    QString code; // the friend code, unique
    QString alias;
    QString nickname;
    bool operator==(const Friend &) const = default;
};
struct FriendList
{
    QList<Friend> friends;
    QList<Friend> incoming; // requests to this user
    QList<Friend> outgoing; // requests this user sent
    bool operator==(const FriendList &) const = default;
};
// The friends list (friends and sharing): three empty lists until friends exist. The shell
// reloads it every minute.
extern const AsyncProvider<FriendList> friendsListProvider;

// The received shares, at most 60 and no adult ones, with how many are not seen yet.
struct ShareInbox
{
    QList<SharedItem> shares;
    int unseenCount = 0;
    bool operator==(const ShareInbox &) const = default;
};
// Nothing is ever received yet: an empty inbox. The shell reloads it every minute.
extern const AsyncProvider<ShareInbox> shareInboxProvider;

// A share the user sent; nothing is ever sent yet.
struct SentShare
{
    QString kind;
    QString refId;
    QString title;
    std::optional<QString> logoUrl;
    QVariantMap extra;
    QString recipientName;
    bool operator==(const SentShare &) const = default;
};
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

// One continue-watching entry (home screen), made from the local history only: a film or a
// series with the stored title and artwork. No position comes from another device yet, so
// otherDevice is never set.
struct ContinueItem
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    std::optional<double> progress; // 0 to 1
    std::optional<QString> otherDevice;
    qint64 positionSeconds = 0;
    QString playlistId;
    qint64 watchedAtMs = 0;
    QString episodeLabel;
    QString episodeId;

    // The card's second line: the episode label of a series, else the year of a film.
    QString subtitle() const;
};
// Films and series of the local history in progress, newest first, at most 25.
extern const AsyncProvider<QList<ContinueItem>> continueWatchingProvider;
// The films and series of the active playlist watched lately, newest first, at most 25.
extern const AsyncProvider<QList<ContinueItem>> recentlyWatchedVodProvider;
// Builds the entries of history rows: films from "movie" rows, a series once from its newest
// "episode" row; channels and rows of neither kind are left out. At most `limit`. Pure.
QList<ContinueItem> continueItemsOf(const QList<WatchHistoryData> &rows, int limit);

// Sharing a channel with a friend (friends and sharing); not available yet, so no screen
// offers it.
bool shareToFriendAvailable();
QCoro::Task<void> showShareToFriendSheet(QObject *context, LiveChannel channel);

// The update check's answer; on this platform no update is ever available.
struct UpdateInfo
{
    bool available = false;
    QString version;
    bool operator==(const UpdateInfo &) const = default;
};
extern const AsyncProvider<UpdateInfo> updateCheckProvider;

// Warns of recordings about to start (PC recorder); none are scheduled yet.
void armRecordingSoonWarning(ProviderContainer &container);
void cancelRecordingSoonWarning(ProviderContainer &container);
// Lets the recorder's standby test evaluate a pending run; there is none yet.
void evaluatePendingStandbyTest(ProviderContainer &container);

} // namespace zv
