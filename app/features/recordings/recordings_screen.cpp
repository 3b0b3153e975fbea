/*
 * Pushes the recordings page onto the root navigator and stays suspended until that page's route
 * has ended, so a caller can await the closing of the screen. Without a root navigator it logs a
 * warning and completes at once.
 */
#include "features/recordings/recordings_routes.h"

#include "core/navigation/navigator.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcRecordingsPage, "zv.recordings.page")

const QUrl kRecordingsPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/RecordingsScreenPage.qml"));

} // namespace

QCoro::Task<void> openRecordingsScreen(QObject *context)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcRecordingsPage) << "no root navigator to show the recordings on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kRecordingsPageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}});
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv
