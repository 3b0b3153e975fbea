#include "features/player/player_routes.h"

#include "core/navigation/navigator.h"
#include "widgets/popup_stage.h"

namespace zv {

namespace {

const QUrl kLineLimitDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerLineLimitDialog.qml"));
const QUrl kSnackBarUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerSnackBar.qml"));

} // namespace

QCoro::Task<bool> showLineLimitDialog(QObject *context, QString title, QString body)
{
    auto asking = askPopup(context, kLineLimitDialogUrl,
                           withRootNavigator({{QStringLiteral("title"), title}, {QStringLiteral("body"), body}}));
    const bool proceed = co_await std::move(asking);
    co_return proceed;
}

void showPlayerSnack(QObject *context, QString text, std::chrono::milliseconds shownFor)
{
    const PopupStage stage = popupStageFor(context);
    if (!stage.window)
        return;
    QObject *snack = makePopup(stage, kSnackBarUrl,
                               {{QStringLiteral("text"), text}, {QStringLiteral("shownMs"), static_cast<int>(shownFor.count())}});
    if (!snack)
        return;
    QObject::connect(snack, SIGNAL(closed()), snack, SLOT(deleteLater()));
    QMetaObject::invokeMethod(snack, "open");
}

} // namespace zv
