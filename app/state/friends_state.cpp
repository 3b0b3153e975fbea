#include "state/friends_state.h"

namespace zv {

namespace {

template<typename T>
QCoro::Task<T> friendsStubAnswer(T value)
{
    co_return value;
}

} // namespace

const AsyncProvider<FriendList> friendsListProvider =
    AsyncProvider<FriendList>([](Ref) { return friendsStubAnswer(FriendList()); }).named("friendsListProvider");
const AsyncProvider<std::optional<FriendProfile>> myFriendProfileProvider =
    AsyncProvider<std::optional<FriendProfile>>([](Ref) { return friendsStubAnswer(std::optional<FriendProfile>()); })
        .named("myFriendProfileProvider");
const AsyncProvider<ShareInbox> shareInboxProvider =
    AsyncProvider<ShareInbox>([](Ref) { return friendsStubAnswer(ShareInbox()); }).named("shareInboxProvider");
const AsyncProvider<QList<SentShare>> sentSharesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return friendsStubAnswer(QList<SentShare>()); }).named("sentSharesProvider");
const AsyncProvider<std::optional<ShareInbox>> cachedShareInboxProvider =
    AsyncProvider<std::optional<ShareInbox>>([](Ref) { return friendsStubAnswer(std::optional<ShareInbox>()); })
        .named("cachedShareInboxProvider");
const AsyncProvider<QList<SharedItem>> sharedChannelsProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return friendsStubAnswer(QList<SharedItem>()); }).named("sharedChannelsProvider");
const AsyncProvider<QList<SharedItem>> sharedMoviesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return friendsStubAnswer(QList<SharedItem>()); }).named("sharedMoviesProvider");
const AsyncProvider<QList<SharedItem>> sharedSeriesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return friendsStubAnswer(QList<SharedItem>()); }).named("sharedSeriesProvider");
const AsyncProvider<QList<SentShare>> sentChannelsProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return friendsStubAnswer(QList<SentShare>()); }).named("sentChannelsProvider");
const AsyncProvider<QList<SentShare>> sentMoviesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return friendsStubAnswer(QList<SentShare>()); }).named("sentMoviesProvider");
const AsyncProvider<QList<SentShare>> sentSeriesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return friendsStubAnswer(QList<SentShare>()); }).named("sentSeriesProvider");
const Provider<int> unseenSharesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharesProvider");
const Provider<int> unseenSharedChannelsProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedChannelsProvider");
const Provider<int> unseenSharedMoviesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedMoviesProvider");
const Provider<int> unseenSharedSeriesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedSeriesProvider");
const Family<QString, AsyncProvider<QList<SharedItem>>> newSharesOfKindProvider =
    Family<QString, AsyncProvider<QList<SharedItem>>>([](Ref, QString) { return friendsStubAnswer(QList<SharedItem>()); })
        .named("newSharesOfKindProvider");
const AsyncProvider<QList<SharedItem>> newSharedChannelsProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return friendsStubAnswer(QList<SharedItem>()); }).named("newSharedChannelsProvider");
const Provider<int> incomingFriendRequestsProvider = Provider<int>([](Ref &) { return 0; }).named("incomingFriendRequestsProvider");

bool sharedItemIsAdult(const QString &, const std::optional<QJsonObject> &)
{
    return false;
}

bool isUnresolvedShareId(const QString &streamId)
{
    return streamId.startsWith(QLatin1String("unresolved:"));
}

LiveChannel unresolvedShareChannel(const QString &title)
{
    LiveChannelFields fields;
    fields.streamId = QStringLiteral("unresolved:") + title;
    fields.name = title;
    return LiveChannel(fields);
}

const AsyncProvider<QList<LiveChannel>> resolvedSharedChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref) { return friendsStubAnswer(QList<LiveChannel>()); })
        .named("resolvedSharedChannelsProvider");
const AsyncProvider<QList<LiveChannel>> resolvedSentChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref) { return friendsStubAnswer(QList<LiveChannel>()); })
        .named("resolvedSentChannelsProvider");
const Provider<QHash<QString, QString>> sharedChannelSendersProvider =
    Provider<QHash<QString, QString>>([](Ref &) { return QHash<QString, QString>(); }).named("sharedChannelSendersProvider");
const Provider<QHash<QString, QString>> sentChannelRecipientsProvider =
    Provider<QHash<QString, QString>>([](Ref &) { return QHash<QString, QString>(); }).named("sentChannelRecipientsProvider");
const Provider<int> shareResolveBatchProvider = Provider<int>([](Ref &) { return 4; }).named("shareResolveBatchProvider");

QCoro::Task<QList<ShareChannelPair>> resolveShareChannels(ProviderContainer &, QString, QList<ShareChannelRecord>)
{
    co_return QList<ShareChannelPair>();
}

} // namespace zv
