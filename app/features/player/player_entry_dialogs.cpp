/*
 * Opens the line-limit popup through askPopup(), passing the title and body as properties, and
 * suspends until it answers; that bool is handed on unchanged to the caller.
 */
#include "features/player/player_routes.h"

#include "core/navigation/navigator.h"
#include "widgets/popup_stage.h"

namespace zv {

namespace {

const QUrl kLineLimitDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerLineLimitDialog.qml"));

} // namespace

QCoro::Task<bool> showLineLimitDialog(QObject *context, QString title, QString body)
{
    auto asking = askPopup(context, kLineLimitDialogUrl,
                           withRootNavigator({{QStringLiteral("title"), title}, {QStringLiteral("body"), body}}));
    const bool proceed = co_await std::move(asking);
    co_return proceed;
}

} // namespace zv
