#include "state/sharing_placeholder.h"

#include "core/navigation/not_available_page.h"

namespace zv {

namespace {

template<typename T>
QCoro::Task<T> answer(T value)
{
    co_return value;
}

} // namespace

const AsyncProvider<FriendList> friendsListProvider =
    AsyncProvider<FriendList>([](Ref) { return answer(FriendList()); }).named("friendsListProvider");
const AsyncProvider<ShareInbox> shareInboxProvider =
    AsyncProvider<ShareInbox>([](Ref) { return answer(ShareInbox()); }).named("shareInboxProvider");
const AsyncProvider<QList<SharedItem>> sharedMoviesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return answer(QList<SharedItem>()); }).named("sharedMoviesProvider");
const AsyncProvider<QList<SharedItem>> sharedSeriesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return answer(QList<SharedItem>()); }).named("sharedSeriesProvider");
const AsyncProvider<QList<SentShare>> sentMoviesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return answer(QList<SentShare>()); }).named("sentMoviesProvider");
const AsyncProvider<QList<SentShare>> sentSeriesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return answer(QList<SentShare>()); }).named("sentSeriesProvider");
const Provider<int> unseenSharedMoviesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedMoviesProvider");
const Provider<int> unseenSharedSeriesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedSeriesProvider");
const Family<QString, AsyncProvider<QList<SharedItem>>> newSharesOfKindProvider =
    Family<QString, AsyncProvider<QList<SharedItem>>>([](Ref, QString) { return answer(QList<SharedItem>()); })
        .named("newSharesOfKindProvider");
const Provider<NewSharesPresenter> newSharesPopupProvider =
    Provider<NewSharesPresenter>([](Ref &) -> NewSharesPresenter {
        return [](QObject *, QString, QList<SharedItem>) -> QCoro::Task<void> { co_return; };
    }).named("newSharesPopupProvider");

QCoro::Task<void> openSharedItem(QObject *, ProviderContainer &, SharedItem)
{
    co_return;
}

QCoro::Task<void> openSentShare(QObject *, ProviderContainer &, SentShare)
{
    co_return;
}

QCoro::Task<void> openSharedWithMeScreen(QObject *context)
{
    auto opening = openNotAvailablePage(context, QStringLiteral("shared_with_me"));
    co_await std::move(opening);
}

QCoro::Task<void> openSharedByMeScreen(QObject *context)
{
    auto opening = openNotAvailablePage(context, QStringLiteral("shared_by_me"));
    co_await std::move(opening);
}

bool shareToFriendAvailable()
{
    return false;
}

QCoro::Task<void> showShareToFriendSheet(QObject *, LiveChannel)
{
    co_return;
}

} // namespace zv
