#include "features/friends/friends_routes.h"

namespace zv {

QCoro::Task<void> openSharedItem(QObject *, ProviderContainer &, SharedItem)
{
    co_return;
}

QCoro::Task<void> openSentShare(QObject *, ProviderContainer &, SentShare)
{
    co_return;
}

QCoro::Task<std::optional<ResolvedShare>> resolveSharedItemLocally(ProviderContainer &, SharedItem)
{
    co_return std::nullopt;
}

} // namespace zv
