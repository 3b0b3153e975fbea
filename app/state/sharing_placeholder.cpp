/*
 * The presenter and the sheet complete at once and ignore their arguments, while the two screen
 * functions stay suspended until the page they open has finished.
 */
#include "state/sharing_placeholder.h"

#include "core/navigation/not_available_page.h"

namespace zv {

const Provider<NewSharesPresenter> newSharesPopupProvider =
    Provider<NewSharesPresenter>([](Ref &) -> NewSharesPresenter {
        // The co_return makes this lambda a coroutine, so callers await it just as they would an
        // override.
        return [](QObject *, QString, QList<SharedItem>) -> QCoro::Task<void> { co_return; };
    }).named("newSharesPopupProvider");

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
