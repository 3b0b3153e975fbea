#include "features/friends/friends_routes.h"

#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "widgets/snack_bar.h"

#include <chrono>

namespace zv {

QCoro::Task<void> showShareToFriendSheet(QObject *context, ProviderContainer &container, ShareableContent content)
{
    const QString key = isAdultToSend(container, content) ? QStringLiteral("share_adult_blocked") : QStringLiteral("not_available_yet");
    if (const PlayerSnack show = container.read(playerSnackProvider))
        show(context, uiText(key), std::chrono::seconds(3));
    co_return;
}

} // namespace zv
